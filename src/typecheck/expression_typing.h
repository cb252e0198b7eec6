// The typing rules behind TypeChecker::annotateExpression.
//
// annotateExpression (expression_typing.cpp) types the operands of a node
// first; only when all of them are well typed does it ask ExpressionTyping
// for the rule of the node's kind. A rule reads the stored types of the
// operands through the class predicates (type_classes.h), may report its own
// errors through the checker, and leaves in one of four ways:
//   typed    a result type was found; annotateExpression stores it;
//   untyped  no row applied; annotateExpression reports "$Type_error";
//   refused  the rule reported its own error; nothing more is said;
//   kept     the node keeps the type the builders gave it (kinds without a
//            rule, and calls whose arguments all fit).
// The rules are split by family: values, comparisons and connectives
// (expression_typing.cpp), assignments, subscripts, calls and dynamic
// templates (expression_typing_updates.cpp), and query expressions
// (expression_typing_queries.cpp). An ExpressionTyping is a short-lived
// view on one checker and keeps no state of its own.
#pragma once

#include "model/expression.h"
#include "model/type.h"

namespace VESK {

class TypeChecker;

class ExpressionTyping {
public:
    enum class Exit { typed, untyped, refused, kept };
    struct Outcome {
        Exit exit;
        type_t type;  // the result when typed
    };

    explicit ExpressionTyping(TypeChecker& checker) : checker_(checker) {}

    // Pre: e is not null and every operand of e is well typed.
    Outcome apply(const expression_t& e);

    static Outcome typed(const type_t& type) { return {Exit::typed, type}; }
    static Outcome typedAs(nodekind_t kind) { return {Exit::typed, type_t::makePrimitive(kind)}; }
    static Outcome untyped() { return {Exit::untyped, type_t()}; }
    static Outcome refused() { return {Exit::refused, type_t()}; }
    static Outcome kept() { return {Exit::kept, type_t()}; }
    // The type stored in e; the null type for a null expression.
    static type_t typeOf(const expression_t& e) { return e.isNull() ? type_t() : e.typeOf(); }

private:
    // Values, comparisons and connectives.
    Outcome binaryTable(const expression_t& e);
    Outcome unaryTable(const expression_t& e);
    Outcome equality(const expression_t& e);
    Outcome mathFunction(const expression_t& e);
    Outcome quantifier(const expression_t& e);

    // Assignments, subscripts, calls and dynamic templates.
    Outcome assignment(const expression_t& e);
    Outcome addAssignment(const expression_t& e);
    Outcome compoundAssignment(const expression_t& e);
    Outcome increment(const expression_t& e);
    Outcome subscript(const expression_t& e);
    Outcome inlineIf(const expression_t& e);
    Outcome comma(const expression_t& e);
    Outcome call(const expression_t& e);
    Outcome spawn(const expression_t& e);
    Outcome exitRule(const expression_t& e);
    Outcome numOf(const expression_t& e);
    Outcome dynamicSum(const expression_t& e);

    // Query expressions.
    Outcome pathFormula(const expression_t& e);
    Outcome probabilityTest(const expression_t& e);
    Outcome probabilityEstimate(const expression_t& e);
    Outcome probabilityComparison(const expression_t& e);
    Outcome expectation(const expression_t& e);
    Outcome simulation(const expression_t& e);
    Outcome boundedControl(const expression_t& e);
    Outcome supremum(const expression_t& e);
    Outcome composition(const expression_t& e);
    bool checkBoundSubject(const expression_t& e);
    bool checkComputable(const expression_t& e);
    bool checkStateCondition(const expression_t& e);
    bool checkObserved(const expression_t& e);

    TypeChecker& checker_;
};

}  // namespace VESK

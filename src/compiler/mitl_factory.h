// MitlFactory: the constructors of the run-time formula nodes of metric
// interval temporal logic, as Compiler::compileMitl calls them.
//
// The formula classes belong to the statistical checker, a layer above the
// compiler; the compiler builds a formula tree through this interface, which
// that layer implements (smc/mitl_formula_factory.h). Every operation answers
// a counted handle to a new node that holds references to its operands; the
// operands are handles that an earlier call of the same factory answered.
//
// Owner: the caller of compileMitl; a factory keeps no state between calls
// that the compiler relies on.
#pragma once

#include "model/expression.h"
#include "runtime/expression.h"

#include <cstdint>

class Variable;

class MitlFactory {
public:
    // left until right, right within [lower, upper] from where it is evaluated.
    virtual ExpressionRef makeUntil(const ExpressionRef& left, const ExpressionRef& right, double lower, double upper,
                                    int32_t marker) = 0;
    // right throughout [lower, upper] unless released by left.
    virtual ExpressionRef makeRelease(const ExpressionRef& left, const ExpressionRef& right, double lower, double upper,
                                      int32_t marker) = 0;
    virtual ExpressionRef makeConjunction(const ExpressionRef& left, const ExpressionRef& right) = 0;
    virtual ExpressionRef makeDisjunction(const ExpressionRef& left, const ExpressionRef& right) = 0;
    virtual ExpressionRef makeNext(const ExpressionRef& sub) = 0;
    // predicate: the compiled state formula; source: the parsed one.
    virtual ExpressionRef makeAtom(const ExpressionRef& predicate, const VESK::expression_t& source) = 0;
    // iterator: the variable that holds the instance the body is evaluated
    // for; templateIndex: the dynamic template whose live instances count.
    virtual ExpressionRef makeExists(Variable* iterator, const ExpressionRef& body, int32_t templateIndex) = 0;
    virtual ExpressionRef makeForall(Variable* iterator, const ExpressionRef& body, int32_t templateIndex) = 0;

protected:
    ~MitlFactory() = default;
};

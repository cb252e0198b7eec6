// MitlFormulaFactory: makes the run-time formula nodes of metric interval
// temporal logic for the compiler's translation of a parsed formula, which
// hands the operands back as the expression handles this factory answered.
// The operations are those of the compiler's formula-factory interface
// (makeUntil ... makeForall); the compiler layer calls them through it.
//
// Every operation answers a new node holding references to its operands.
// An operand that is no formula node is an internal fault (Bug).
// Owner: the caller of the compilation; the factory keeps no state.
#pragma once

#include "model/expression.h"
#include "runtime/expression.h"

#include <cstdint>

class Variable;

namespace smc {

class MitlFormulaFactory {
public:
    virtual ~MitlFormulaFactory() = default;

    // left until right, right within [lower, upper] from where it is evaluated.
    virtual ExpressionRef makeUntil(const ExpressionRef& left, const ExpressionRef& right, double lower, double upper,
                                    int32_t marker);
    // right throughout [lower, upper] unless released by left.
    virtual ExpressionRef makeRelease(const ExpressionRef& left, const ExpressionRef& right, double lower, double upper,
                                      int32_t marker);
    virtual ExpressionRef makeConjunction(const ExpressionRef& left, const ExpressionRef& right);
    virtual ExpressionRef makeDisjunction(const ExpressionRef& left, const ExpressionRef& right);
    virtual ExpressionRef makeNext(const ExpressionRef& sub);
    // predicate: the compiled state formula (not null); source: the parsed one.
    virtual ExpressionRef makeAtom(const ExpressionRef& predicate, const VESK::expression_t& source);
    // iterator: the variable holding the instance the body is evaluated for;
    // templateIndex: the dynamic template whose live instances count.
    virtual ExpressionRef makeExists(Variable* iterator, const ExpressionRef& body, int32_t templateIndex);
    virtual ExpressionRef makeForall(Variable* iterator, const ExpressionRef& body, int32_t templateIndex);
};

}  // namespace smc

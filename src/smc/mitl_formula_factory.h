// MitlFormulaFactory: the compiler's MitlFactory over the formula classes of
// this layer (mitl_nodes.h), and compileMitlFormula, the entry that the query
// side calls for the formula of an MITL query.
//
// The factory holds one setting, the syntax in which atoms print their parsed
// source; nodes it answers are new and counted (reference count zero until
// the caller holds them).
#pragma once

#include "compiler/mitl_factory.h"
#include "smc/mitl_expr.h"

class Compiler;

namespace smc {

class MitlFormulaFactory final : public MitlFactory {
public:
    explicit MitlFormulaFactory(bool oldSyntax = false) : oldSyntax_(oldSyntax) {}

    ExpressionRef makeUntil(const ExpressionRef& left, const ExpressionRef& right, double lower, double upper,
                            int32_t marker) override;
    ExpressionRef makeRelease(const ExpressionRef& left, const ExpressionRef& right, double lower, double upper,
                              int32_t marker) override;
    ExpressionRef makeConjunction(const ExpressionRef& left, const ExpressionRef& right) override;
    ExpressionRef makeDisjunction(const ExpressionRef& left, const ExpressionRef& right) override;
    ExpressionRef makeNext(const ExpressionRef& sub) override;
    ExpressionRef makeAtom(const ExpressionRef& predicate, const VESK::expression_t& source) override;
    ExpressionRef makeExists(Variable* iterator, const ExpressionRef& body, int32_t templateIndex) override;
    ExpressionRef makeForall(Variable* iterator, const ExpressionRef& body, int32_t templateIndex) override;

private:
    bool oldSyntax_;
};

// The formula tree of a parsed MITL formula (the operand of the query's
// property node), compiled by the compiler of the loaded model.
MitlRef compileMitlFormula(Compiler& compiler, const VESK::expression_t& formula, bool oldSyntax = false);

}  // namespace smc

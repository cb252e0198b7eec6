#include "smc/mitl_formula_factory.h"

#include "compiler/compiler.h"
#include "runtime/runtime_errors.h"
#include "smc/mitl_nodes.h"

namespace smc {

namespace {

// Operands are nodes this factory made; anything else is an internal fault.
MitlRef formulaOf(const ExpressionRef& e) {
    auto* formula = dynamic_cast<MitlExpr*>(e.get());
    if (formula == nullptr) throw Bug("An MITL operand is no formula");
    return MitlRef(formula);
}

}  // namespace

ExpressionRef MitlFormulaFactory::makeUntil(const ExpressionRef& left, const ExpressionRef& right, double lower,
                                            double upper, int32_t marker) {
    return ExpressionRef(new MitlUntil(formulaOf(left), formulaOf(right), lower, upper, marker));
}

ExpressionRef MitlFormulaFactory::makeRelease(const ExpressionRef& left, const ExpressionRef& right, double lower,
                                              double upper, int32_t marker) {
    return ExpressionRef(new MitlRelease(formulaOf(left), formulaOf(right), lower, upper, marker));
}

ExpressionRef MitlFormulaFactory::makeConjunction(const ExpressionRef& left, const ExpressionRef& right) {
    return ExpressionRef(new MitlConj(formulaOf(left), formulaOf(right)));
}

ExpressionRef MitlFormulaFactory::makeDisjunction(const ExpressionRef& left, const ExpressionRef& right) {
    return ExpressionRef(new MitlDisj(formulaOf(left), formulaOf(right)));
}

ExpressionRef MitlFormulaFactory::makeNext(const ExpressionRef& sub) {
    return ExpressionRef(new MitlNext(formulaOf(sub)));
}

ExpressionRef MitlFormulaFactory::makeAtom(const ExpressionRef& predicate, const VESK::expression_t& source) {
    return ExpressionRef(new MitlAtom(predicate, source, oldSyntax_));
}

ExpressionRef MitlFormulaFactory::makeExists(Variable* iterator, const ExpressionRef& body, int32_t templateIndex) {
    return ExpressionRef(new MitlExists(base::ObjectRef<Variable>(iterator), formulaOf(body), templateIndex));
}

ExpressionRef MitlFormulaFactory::makeForall(Variable* iterator, const ExpressionRef& body, int32_t templateIndex) {
    return ExpressionRef(new MitlForall(base::ObjectRef<Variable>(iterator), formulaOf(body), templateIndex));
}

MitlRef compileMitlFormula(Compiler& compiler, const VESK::expression_t& formula, bool oldSyntax) {
    MitlFormulaFactory factory(oldSyntax);
    return formulaOf(compiler.compileMitl(formula, factory));
}

}  // namespace smc

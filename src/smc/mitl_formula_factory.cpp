/*
 * Builds MITL formula nodes from expression handles, checking each operand before a node takes a
 * reference to it. Each operation wraps its new node in an ExpressionRef, which the compiler later
 * passes back as an operand. Atoms hold the compiled predicate and its parsed source. Quantifiers
 * hold the iterator variable and their template index.
 */
#include "smc/mitl_formula_factory.h"

#include "runtime/runtime_errors.h"
#include "runtime/variable.h"
#include "smc/mitl_nodes.h"

namespace smc {

namespace {

// Downcasts an operand handle to a formula; any expression that is not an MitlExpr node throws Bug
// rather than being wrapped.
MitlRef formula(const ExpressionRef& e) {
    MitlRef f(dynamic_cast<MitlExpr*>(e.get()));
    if (!f) throw Bug("An MITL operand is no formula");
    return f;
}

}  // namespace

ExpressionRef MitlFormulaFactory::makeUntil(const ExpressionRef& left, const ExpressionRef& right, double lower,
                                            double upper, int32_t marker) {
    return ExpressionRef(new MitlUntil(formula(left), formula(right), lower, upper, marker));
}

ExpressionRef MitlFormulaFactory::makeRelease(const ExpressionRef& left, const ExpressionRef& right, double lower,
                                              double upper, int32_t marker) {
    return ExpressionRef(new MitlRelease(formula(left), formula(right), lower, upper, marker));
}

ExpressionRef MitlFormulaFactory::makeConjunction(const ExpressionRef& left, const ExpressionRef& right) {
    return ExpressionRef(new MitlConj(formula(left), formula(right)));
}

ExpressionRef MitlFormulaFactory::makeDisjunction(const ExpressionRef& left, const ExpressionRef& right) {
    return ExpressionRef(new MitlDisj(formula(left), formula(right)));
}

ExpressionRef MitlFormulaFactory::makeNext(const ExpressionRef& sub) {
    return ExpressionRef(new MitlNext(formula(sub)));
}

ExpressionRef MitlFormulaFactory::makeAtom(const ExpressionRef& predicate, const VESK::expression_t& source) {
    // The predicate is checked here because an atom's predicate is a plain compiled expression,
    // not passed through formula.
    if (!predicate) throw Bug("An MITL atom without a predicate");
    return ExpressionRef(new MitlAtom(predicate, source));
}

ExpressionRef MitlFormulaFactory::makeExists(Variable* iterator, const ExpressionRef& body, int32_t templateIndex) {
    // The raw iterator pointer is wrapped in a handle so the node holds a reference to the
    // variable it writes during rewriting.
    return ExpressionRef(new MitlExists(base::ObjectRef<Variable>(iterator), formula(body), templateIndex));
}

ExpressionRef MitlFormulaFactory::makeForall(Variable* iterator, const ExpressionRef& body, int32_t templateIndex) {
    return ExpressionRef(new MitlForall(base::ObjectRef<Variable>(iterator), formula(body), templateIndex));
}

}  // namespace smc

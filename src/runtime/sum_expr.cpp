/*
 * Sums its terms with 32-bit wraparound, tracking as terms arrive whether the sum stays trivial
 * and convex and which variables it reads.
 */
#include "runtime/sum_expr.h"

#include "runtime/expression_visitor.h"
#include "runtime/int_arithmetic.h"
#include "runtime/runtime_errors.h"

SumExpr::SumExpr() {
    trivial = true;
    convex = true;
}

void SumExpr::add(const ExpressionRef& term) {
    // Reads trivial before this term updates it: after a non-trivial term, each later add sets
    // convex to false.
    convex = trivial ? term->convex : false;
    trivial = trivial && term->trivial;
    addVariablesOf(*term);
    terms_.push_front(term);
}

void SumExpr::accept(ExpressionVisitor& visitor) {
    for (const ExpressionRef& term : terms_) term->accept(visitor);
    visitor.visitSumExpr(this);
}

ExpressionRef SumExpr::negate() { throw Bug("SumExpr cannot be negated."); }

int32_t SumExpr::evaluate(PublicState& state) {
    int32_t sum = 0;
    for (const ExpressionRef& term : terms_) sum = wrappingAdd(sum, term->evaluate(state));
    return sum;
}

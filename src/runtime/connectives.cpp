/*
 * Combines expressions with and and or. AndExpr evaluates left, then right, so on a symbolic state
 * right sees the federation that left has already narrowed. OrExpr tries the trivial operand
 * first. When both operands are non-trivial and a federation exists, it evaluates each on a copy
 * of the same zones and keeps their union. makeConjunction merges two ClockExprs into one.
 */
#include "runtime/connectives.h"

#include "runtime/clock_expr.h"
#include "runtime/expression_visitor.h"
#include "runtime/public_state.h"

#include "dbm/fed.h"

AndExpr::AndExpr(const ExpressionRef& left, const ExpressionRef& right) : left_(left), right_(right) {
    trivial = left->trivial && right->trivial;
    convex = left->convex && right->convex;
    reads = left->reads;
    reads.insert(right->reads.begin(), right->reads.end());
}

void AndExpr::accept(ExpressionVisitor& visitor) {
    left_->accept(visitor);
    right_->accept(visitor);
    visitor.visitAndExpr(this);
}

ExpressionRef AndExpr::negate() {
    ExpressionRef left = left_->negate();
    return ExpressionRef(new OrExpr(left, right_->negate()));
}

int32_t AndExpr::evaluate(PublicState& state) {
    if (left_->evaluate(state) == 0) return 0;
    return right_->evaluate(state) != 0 ? 1 : 0;
}

OrExpr::OrExpr(const ExpressionRef& left, const ExpressionRef& right) : left_(left), right_(right) {
    trivial = left->trivial && right->trivial;
    convex = left->trivial && right->convex;
    reads = left->reads;
    reads.insert(right->reads.begin(), right->reads.end());
}

void OrExpr::accept(ExpressionVisitor& visitor) {
    left_->accept(visitor);
    right_->accept(visitor);
    visitor.visitOrExpr(this);
}

ExpressionRef OrExpr::negate() {
    ExpressionRef right = right_->negate();
    return makeConjunction(left_->negate(), right);
}

int32_t OrExpr::evaluate(PublicState& state) {
    Expression* first = left_.get();
    Expression* second = right_.get();
    // After this swap, first is non-trivial only when both operands are, which is exactly when the
    // zone path is needed.
    if (!left_->trivial && right_->trivial) std::swap(first, second);
    if (!first->trivial && state.getFederation() != nullptr) return evaluateOnZones(state);
    if (first->evaluate(state) != 0) return 1;
    return second->evaluate(state) != 0 ? 1 : 0;
}

// Left and right are evaluated on the same zones Z; the state keeps the union
// of what each left of Z (or right's part alone when left leaves nothing).
int32_t OrExpr::evaluateOnZones(PublicState& state) {
    // The original zones Z are copied because left's evaluation narrows the federation in place.
    const dbm::fed_t zones = *state.getFederation();
    if (left_->evaluate(state) == 0) {
        *state.getFederation() = zones;
        return right_->evaluate(state);
    }
    const dbm::fed_t leftPart = *state.getFederation();
    *state.getFederation() = zones;
    if (right_->evaluate(state) != 0) {
        // The federation now holds right's part of Z; adding left's part yields the union.
        state.getFederation()->addAll(leftPart);
    } else {
        *state.getFederation() = leftPart;
    }
    // Left's part is non-empty here, so the answer is 1 even when right fails.
    return 1;
}

ExpressionRef makeConjunction(const ExpressionRef& a, const ExpressionRef& b) {
    if (!a) return b;
    if (!b) return a;
    auto* clockA = dynamic_cast<ClockExpr*>(a.get());
    auto* clockB = dynamic_cast<ClockExpr*>(b.get());
    // Two ClockExprs become one flat conjunction, so negate and evaluate handle them as a single
    // constraint list.
    if (clockA != nullptr && clockB != nullptr) return ExpressionRef(new ClockExpr(*clockA, *clockB));
    return ExpressionRef(new AndExpr(a, b));
}

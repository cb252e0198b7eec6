/*
 * Answers the bound on one clock for sup and inf queries. ClockSupExpr::evaluate turns the clock
 * expression into an index, then calls the virtual boundOnZones when the state carries a
 * federation, or boundOnValue when the state is concrete. ClockInfExpr overrides only those two
 * hooks. Concrete values are rounded, then encoded as non-strict bounds by nonStrictBound.
 */
#include "runtime/clock_bound_expr.h"

#include "runtime/expression_visitor.h"
#include "runtime/public_state.h"
#include "runtime/runtime_errors.h"

#include "dbm/fed.h"

#include <climits>
#include <cmath>

namespace {

// "<= c" for a whole number c, saturating to "no bound" above the clock
// constants (and to the least constant below them).
int32_t nonStrictBound(double c) {
    // The test is written in negated form so that a NaN or +infinity value also yields kInfinity.
    if (!(c <= dbm::kMaxConstant)) return dbm::kInfinity;
    if (c < dbm::kMinConstant) return dbm::boundLe(dbm::kMinConstant);
    return dbm::boundLe(static_cast<int32_t>(c));
}

}  // namespace

ClockSupExpr::ClockSupExpr(const ExpressionRef& clock, ClockSet clocks) : clock_(clock), clocks_(std::move(clocks)) {
    convex = true;
    reads = clock->reads;
}

void ClockSupExpr::accept(ExpressionVisitor& visitor) { visitor.visitClockSupExpr(this); }

ExpressionRef ClockSupExpr::negate() { throw Bug("ClockSupExpr cannot be negated."); }

int32_t ClockSupExpr::evaluate(PublicState& state) {
    const int32_t k = clock_->evaluate(state);
    if (const dbm::fed_t* zones = state.getFederation()) {
        return boundOnZones(*zones, static_cast<uint32_t>(k));
    }
    if (state.asConcrete() != nullptr) {
        double value = 0.0;
        state.getClockValue(k, value);
        return boundOnValue(value);
    }
    throw Bug("ClockIndexExp cannot be evaluated");
}

int32_t ClockSupExpr::boundOnZones(const dbm::fed_t& zones, uint32_t clock) const {
    return zones.loosestUpperBound(clock);
}

int32_t ClockSupExpr::boundOnValue(double value) const { return nonStrictBound(std::ceil(value)); }

// From the bound b on x_0 - x_k: the value -(b >> 1) with b's strictness.
int32_t ClockInfExpr::boundOnZones(const dbm::fed_t& zones, uint32_t clock) const {
    const int32_t b = zones.loosestLowerBound(clock);
    // The empty-federation marker passes through unchanged.
    if (b == INT_MIN) return INT_MIN;
    const uint32_t strictness = static_cast<uint32_t>(b) & 1u;
    // For x_k >= 3, b = boundLe(-3) = -5. Clearing the strictness bit gives -6, negating gives 6,
    // and restoring bit 1 yields 7, which is boundLe(3).
    return static_cast<int32_t>((0u - (static_cast<uint32_t>(b) & ~1u)) | strictness);
}

int32_t ClockInfExpr::boundOnValue(double value) const { return nonStrictBound(std::floor(value)); }

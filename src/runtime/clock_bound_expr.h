// The supremum and infimum of one clock, as sup and inf queries read them.
//
// Both evaluate the clock expression to an index k and answer an encoded bound
// (dbm::EncodedBound) on x_k:
//   ClockSupExpr  symbolic: the loosest upper bound of x_k over the zones
//                 (0x7ffffffe when unbounded); concrete: <= ceil(value)
//   ClockInfExpr  symbolic: the loosest lower bound of x_k, as the bound with
//                 the same strictness on x_k's value (x_k >= 3 gives <= 3,
//                 x_k > 3 gives < 3); concrete: <= floor(value)
// An empty federation answers the least 32-bit integer. A concrete value
// beyond the clock constants answers 0x7ffffffe. Neither can be negated;
// ClockInfExpr is visited as a ClockSupExpr.
#pragma once

#include "runtime/constraint.h"

namespace dbm {
class fed_t;
}

class ClockSupExpr : public Expression {
public:
    ClockSupExpr(const ExpressionRef& clock, ClockSet clocks);
    void accept(ExpressionVisitor& visitor) override;
    ExpressionRef negate() override;
    // Throws Bug on a state that is neither symbolic nor concrete.
    int32_t evaluate(PublicState& state) override;
    virtual bool normalise() { return true; }
    const ClockSet& getClocks() const { return clocks_; }
    // The expression that evaluates to the observed clock's index.
    const ExpressionRef& getClockExpression() const { return clock_; }

protected:
    virtual int32_t boundOnZones(const dbm::fed_t& zones, uint32_t clock) const;
    virtual int32_t boundOnValue(double value) const;

private:
    ExpressionRef clock_;
    ClockSet clocks_;
};

class ClockInfExpr : public ClockSupExpr {
public:
    using ClockSupExpr::ClockSupExpr;

protected:
    int32_t boundOnZones(const dbm::fed_t& zones, uint32_t clock) const override;
    int32_t boundOnValue(double value) const override;
};

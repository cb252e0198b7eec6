// A conjunction of clock constraints in normal form (never empty).
//
// Evaluation hands the constraints, as dbm::DiffConstraint {i, j, 2c + 1 or
// 2c}, to PublicState::constrain and answers its result (0 or 1). Strategy:
// the first evaluation checks whether every i, j and bound is a Constant; if
// so the encoded list is built once and kept (cached strategy), otherwise every
// evaluation encodes the constraints anew into scratch storage allocated once
// (dynamic strategy). The strategy never changes after the first evaluation.
#pragma once

#include "runtime/constraint.h"

#include "dbm/bound.h"

#include <vector>

class ClockExpr : public Expression {
public:
    enum class Strategy { First, Cached, Dynamic };

    explicit ClockExpr(const Constraint& constraint);
    void accept(ExpressionVisitor& visitor) override;
    // A ClockExpr over the negated constraint when there is one; otherwise the
    // left-nested disjunction of the negated constraints, in list order.
    ExpressionRef negate() override;
    int32_t evaluate(PublicState& state) override;
    virtual bool normalise() { return true; }

    const std::vector<Constraint>& getConstraints() const { return constraints_; }
    Strategy getStrategy() const { return strategy_; }

    // The conjunction of two clock expressions: a's flags and variable sets, a's
    // constraints then b's, b's reads added; the inputs do not change.
    ClockExpr(const ClockExpr& a, const ClockExpr& b);

private:
    bool allConstant() const;
    // Encodes every constraint, evaluated on the state, into out.
    void encodeInto(PublicState& state, dbm::DiffConstraint* out);

    std::vector<Constraint> constraints_;
    std::vector<dbm::DiffConstraint> encoded_;  // the cache, or the scratch list
    Strategy strategy_ = Strategy::First;
};

// One clock constraint with fixed clocks and a fixed encoded bound, handed to
// PublicState::constrain as it is. Its negation is {j, i, 1 - bound}.
#pragma once

#include "runtime/expression.h"

#include "dbm/bound.h"

class SimpleConstraintExpr : public Expression {
public:
    explicit SimpleConstraintExpr(const dbm::DiffConstraint& constraint);
    void accept(ExpressionVisitor& visitor) override;
    ExpressionRef negate() override;
    int32_t evaluate(PublicState& state) override;
    virtual bool normalise() { return true; }
    const dbm::DiffConstraint& getConstraint() const { return constraint_; }

private:
    dbm::DiffConstraint constraint_;
};

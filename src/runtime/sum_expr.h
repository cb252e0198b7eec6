// The sum of a list of integer expressions (a cost or progress measure). Terms
// are kept most recently added first and evaluated in that order; the sum
// wraps around in 32 bits and is 0 for no term. It cannot be negated.
#pragma once

#include "runtime/expression.h"

#include <forward_list>

class SumExpr : public Expression {
public:
    SumExpr();
    // Puts the term in front and merges its flags and variable sets.
    void add(const ExpressionRef& term);
    void addTerm(const ExpressionRef& term) { add(term); }
    void accept(ExpressionVisitor& visitor) override;
    ExpressionRef negate() override;
    int32_t evaluate(PublicState& state) override;
    virtual bool normalise() { return true; }
    const std::forward_list<ExpressionRef>& getTerms() const { return terms_; }

private:
    std::forward_list<ExpressionRef> terms_;
};

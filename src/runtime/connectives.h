// Conjunction and disjunction of run-time expressions, and makeConjunction.
//
// On a symbolic state constraint evaluation narrows the state's federation:
// an AndExpr narrows it by both operands in turn; an OrExpr whose operands
// both constrain clocks leaves the union of the two restrictions (and answers
// whether it is non-empty). On other states they only test. Negation follows
// De Morgan.
#pragma once

#include "runtime/expression.h"

class AndExpr : public Expression {
public:
    AndExpr(const ExpressionRef& left, const ExpressionRef& right);
    void accept(ExpressionVisitor& visitor) override;
    ExpressionRef negate() override;
    // 0 when left is 0 (right is then not evaluated), else whether right holds.
    int32_t evaluate(PublicState& state) override;
    virtual bool normalise() { return true; }
    Expression* getLeft() const { return left_.get(); }
    Expression* getRight() const { return right_.get(); }

private:
    ExpressionRef left_;
    ExpressionRef right_;
};

class OrExpr : public Expression {
public:
    OrExpr(const ExpressionRef& left, const ExpressionRef& right);
    void accept(ExpressionVisitor& visitor) override;
    // makeConjunction of the negated operands (right negated first).
    ExpressionRef negate() override;
    int32_t evaluate(PublicState& state) override;
    virtual bool normalise() { return true; }
    Expression* getLeft() const { return left_.get(); }
    Expression* getRight() const { return right_.get(); }

private:
    // Both operands constrain clocks and the state holds a federation.
    int32_t evaluateOnZones(PublicState& state);

    ExpressionRef left_;
    ExpressionRef right_;
};

// a when b is null, b when a is null; one ClockExpr with the constraints of
// both when both are ClockExprs; otherwise a new AndExpr(a, b).
ExpressionRef makeConjunction(const ExpressionRef& a, const ExpressionRef& b);

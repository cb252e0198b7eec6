// Iteration over the live instances of a dynamic template, one series per
// instance: the caller binds the expression to an instance number with setVal,
// then evaluates it, then reads the state's doubleRet. Evaluation stores the
// number in the iterator variable, evaluates the body, unbinds (value -1) and
// answers 1. The current number lives in the shared object, so one caller's
// setVal and evaluate must not interleave with another's.
#pragma once

#include "runtime/expression.h"

#include <string>

class ForeachExpr : public Expression {
public:
    // range: position of the dynamic template among the dynamic templates.
    ForeachExpr(std::string name, Variable* iterator, int32_t range, const ExpressionRef& body);
    void accept(ExpressionVisitor&) override {}
    ExpressionRef negate() override { return ExpressionRef(this); }
    // Throws Bug "Evaluate called before setVal" when unbound.
    int32_t evaluate(PublicState& state) override;
    bool isForeach() const override { return true; }
    void setVal(int32_t value) override { value_ = value; }
    Variable* getVariable() override { return iterator_; }
    int32_t getRange() override { return range_; }
    std::string getName() const override { return name_; }
    // Always throws Bug: the reads of a foreach are those of its body.
    virtual const VariableSet& getReads();

private:
    std::string name_;
    int32_t value_ = -1;
    Variable* iterator_;  // belongs to the System
    int32_t range_;
    ExpressionRef body_;
};

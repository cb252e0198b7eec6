/*
 * Evaluation writes the bound instance number into the iterator variable, runs the body for its
 * effects only, then resets value_ so evaluating again needs a fresh setVal.
 */
#include "runtime/foreach_expr.h"

#include "runtime/runtime_errors.h"
#include "runtime/variable.h"

ForeachExpr::ForeachExpr(std::string name, Variable* iterator, int32_t range, const ExpressionRef& body)
    : name_(std::move(name)), iterator_(iterator), range_(range), body_(body) {}

int32_t ForeachExpr::evaluate(PublicState& state) {
    if (value_ < 0) throw Bug("Evaluate called before setVal");
    iterator_->setValue(state, value_);
    body_->evaluate(state);
    value_ = -1;
    return 1;
}

const VariableSet& ForeachExpr::getReads() { throw Bug("getReads should not be called on ForeachExpressions"); }

/*
 * Wraps one inner expression and copies its flags, except that the result is marked double.
 * Visiting and the dynamic-instance operations are forwarded to the inner expression.
 */
#include "runtime/value_clock_expr.h"

#include "runtime/public_state.h"
#include "runtime/runtime_errors.h"

ValueClockExpr::ValueClockExpr(const ExpressionRef& inner) : inner_(inner) {
    if (!inner_) throw Bug("ValueClockExpr without an inner expression");
    trivial = inner_->trivial;
    convex = inner_->convex;
    involvesClocks = inner_->involvesClocks;
    doubleResult = true;
    dynamic = inner_->dynamic;
    addVariablesOf(*inner_);
}

void ValueClockExpr::accept(ExpressionVisitor& visitor) { inner_->accept(visitor); }

// The negated inner expression is wrapped again, so the result stays a double-valued wrapper.
ExpressionRef ValueClockExpr::negate() { return ExpressionRef(new ValueClockExpr(inner_->negate())); }

int32_t ValueClockExpr::evaluate(PublicState& state) {
    state.beginEvaluation();
    int32_t value = 0;
    try {
        value = inner_->evaluate(state);
    } catch (...) {
        state.endEvaluation();
        throw;
    }
    state.endEvaluation();
    state.doubleRet = static_cast<double>(value);
    return value;
}

bool ValueClockExpr::isForeach() const { return inner_->isForeach(); }
void ValueClockExpr::setVal(int32_t value) { inner_->setVal(value); }
Variable* ValueClockExpr::getVariable() { return inner_->getVariable(); }
int32_t ValueClockExpr::getRange() { return inner_->getRange(); }
std::string ValueClockExpr::getName() const { return inner_->getName(); }

/*
 * Integer and real constants, both marked trivial and convex. The real one reports its value
 * through the state's doubleRet rather than through its return value.
 */
#include "runtime/constant.h"

#include "runtime/expression_visitor.h"
#include "runtime/public_state.h"

Constant::Constant(int32_t value) : value_(value) {
    trivial = true;
    convex = true;
}

void Constant::accept(ExpressionVisitor& visitor) { visitor.visitConstant(this); }

DoubleConstant::DoubleConstant(double value) : value_(value) {
    trivial = true;
    convex = true;
}

int32_t DoubleConstant::evaluate(PublicState& state) {
    state.doubleRet = value_;
    return 0;
}

// Numeric operand emission: which stack an operand lands on (integers and
// references on the integer stack, doubles on the double stack, clocks by
// their number), the integer or double form of a binary operation, and the
// operands of a clock-difference test.
#include "compiler/compiler.h"

#include "compiler/code_position.h"
#include "runtime/runtime_errors.h"

using namespace VESK;
using namespace bytecode;

void Compiler::emitDoubleValue(const expression_t& e, bool convertIntegers) {
    const CodePosition pos = positionOf(e);
    const type_t type = e.typeOf();
    if (e.nodeKind() == NK_CONSTANT) {
        program_->emitDoublePush(pos, type.hasKind(NK_DOUBLE) ? e.realValue() : static_cast<double>(e.intValue()));
    } else if (type.hasKind(NK_FRACTION)) {
        emitValue(e.operandAt(0));
        emitValue(e.operandAt(1));
        program_->emit(pos, kRational2Double);
    } else if (type.hasKind(NK_DIFF)) {
        emitDoubleValue(e.operandAt(0), true);
        emitDoubleValue(e.operandAt(1), true);
        program_->emit(pos, kDoubleMinus);
    } else if (designatesClock(e)) {
        emitValue(e);
        program_->emit(pos, kClockLoad);
    } else if (isDoubleValued(e)) {
        if (Symbol* s = emitExpression(e)) program_->emit(pos, kDoubleLoadN, s->getSize());
    } else if (convertIntegers && type.isIntLike()) {
        emitValue(e);
        program_->emit(pos, kInt2Double);
    } else {
        throw Bug("$Cannot_build_expression");
    }
}

void Compiler::emitOperation(const expression_t& e, CodePosition pos, int32_t intOp, int32_t doubleOp,
                             int32_t secondOp) {
    const expression_t& a = e.operandAt(0);
    const expression_t& b = e.operandAt(1);
    int32_t op = intOp;
    if (a.typeOf().isIntLike() && b.typeOf().isIntLike()) {
        emitValue(a);
        emitValue(b);
    } else {
        emitDoubleValue(a, true);
        emitDoubleValue(b, true);
        op = doubleOp;
    }
    program_->emit(pos, op);
    if (secondOp != kNop) program_->emit(pos, secondOp);
}

void Compiler::emitClockConstraint(const expression_t& x, const expression_t& y, bool negate, const expression_t& bound,
                                   bool strict) {
    const CodePosition none{0, kWholeText};
    if (x.isNull()) {
        program_->emit(none, kPush, 0);
    } else {
        emitValue(x);
    }
    if (y.isNull()) {
        program_->emit(none, kPush, 0);
    } else {
        emitValue(y);
    }
    if (bound.isNull()) {
        program_->emit(none, kPush, 0);
    } else {
        emitValue(bound);
        if (negate) program_->emit(none, kUminus);
    }
    program_->emit(none, kCexpr, strict ? 1 : 0);
}

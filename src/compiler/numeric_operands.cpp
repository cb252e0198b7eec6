// Numeric operand emission: which stack an operand lands on (integers and
// references on the integer stack, doubles on the double stack, clocks by
// their number), the integer or double form of a binary operation, and the
// clock tests: against an integer bound (cexpr, an encoded bound) or against a
// real one (clockCompare, the bound on the double stack), so that the state
// is asked about clocks rather than handing out their values.
#include "compiler/compiler.h"

#include "compiler/code_position.h"
#include "runtime/clock_comparison.h"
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

namespace {

// A side of a comparison that names clocks: a clock (i), its negation (-j),
// or the difference of two (i - j).
bool clockSide(const expression_t& e, expression_t& i, expression_t& j) {
    if (Compiler::designatesClock(e)) {
        i = e;
        return true;
    }
    if (e.nodeKind() == NK_NEGATE && Compiler::designatesClock(e.operandAt(0))) {
        j = e.operandAt(0);
        return true;
    }
    if (e.nodeKind() != NK_SUBTRACT) return false;
    if (!Compiler::designatesClock(e.operandAt(0)) || !Compiler::designatesClock(e.operandAt(1))) return false;
    i = e.operandAt(0);
    j = e.operandAt(1);
    return true;
}

bool numberSide(const expression_t& e) {
    const type_t type = e.typeOf();
    return (type.isIntLike() || type.hasKind(NK_DOUBLE)) && !e.involvesClock();
}

}  // namespace

// A clock, or the difference of two, against a number keeps the exact double
// comparison of its source; any other clock comparison is brought to the
// normal form x - y against the number its constant terms make.
bool Compiler::emitClockValueTest(const expression_t& e, CodePosition pos) {
    namespace cc = clock_comparison;
    expression_t i, j;
    bool clockFirst = clockSide(e.operandAt(0), i, j) && numberSide(e.operandAt(1));
    expression_t bound;
    if (clockFirst) {
        bound = e.operandAt(1);
    } else if (clockSide(e.operandAt(1), i, j) && numberSide(e.operandAt(0))) {
        bound = e.operandAt(0);
    } else if (isClockComparison(e)) {
        i = j = expression_t();
        splitClockComparison(i, j, bound, e.operandAt(0), true);
        splitClockComparison(i, j, bound, e.operandAt(1), false);
        clockFirst = true;
        if (bound.isNull()) bound = expression_t::makeInt(0, e.span());
    } else {
        return false;
    }
    const nodekind_t kind = e.nodeKind();
    // The double comparison each kind stands for: < and <= themselves, >= as
    // the negation of <, > as the negation of <=.
    int32_t relation = clockFirst ? 0 : cc::kBoundFirst;
    if (kind == NK_LESS || kind == NK_GREATER_EQUAL) relation |= cc::kStrict;
    if (kind == NK_GREATER || kind == NK_GREATER_EQUAL) relation |= cc::kNegated;
    for (const expression_t& clock : {i, j}) {
        if (clock.isNull()) {
            program_->emit(pos, kPush, 0);
        } else {
            emitValue(clock);
        }
    }
    emitDoubleValue(bound, true);
    program_->emit(pos, kClockCompare, relation);
    return true;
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
    if (!bound.isNull() && bound.typeOf().hasKind(NK_DOUBLE)) {
        // A real bound makes no encoded bound: the test is x - y < bound (or <=).
        emitDoubleValue(bound, true);
        if (negate) program_->emit(none, kDoubleNeg);
        program_->emit(none, kClockCompare, strict ? clock_comparison::kStrict : 0);
        return;
    }
    if (bound.isNull()) {
        program_->emit(none, kPush, 0);
    } else {
        emitValue(bound);
        if (negate) program_->emit(none, kUminus);
    }
    program_->emit(none, kCexpr, strict ? 1 : 0);
}

// The peephole constant folder. It looks at the last one to four instructions
// of the folding window (never across a block start or a mark), tries the
// rules on the longest window first, and fires the first that matches. A rule
// either rewrites in place and cuts the code back, or cuts the code back and
// emits the replacement through emit(), which folds again; the in-place rules
// that may enable further folds answer kAgain. Every rule shrinks the code.
//
// Folded arithmetic is the interpreter's (bytecode_arithmetic.h). Integer
// division, remainder and shifts are never folded, so their errors stay
// run-time errors with the instruction's position.
#include "compiler/bytecode_arithmetic.h"
#include "compiler/no_state.h"
#include "compiler/program.h"
#include "runtime/int_arithmetic.h"
#include "runtime/runtime_errors.h"
#include "runtime/variable.h"

#include <cmath>
#include <optional>

using namespace bytecode;

namespace {

// Raises a compile-time CannotEvaluateExpression at the span of the instruction being folded, so a
// fold error points at the same source text the interpreter's error would.
[[noreturn]] void foldError(const char* message, CodePosition pos) {
    throw CannotEvaluateExpression(message, pos.first, pos.second);
}

// For folds without an instruction position at hand, such as domain errors of double functions and
// pow or zero double divisors, the error carries the fixed span {0, kWholeText}.
[[noreturn]] void foldError(const char* message) { foldError(message, {0, kWholeText}); }

// Returns the value for the integer operations that are folded and nothing for every other opcode,
// so division, remainder, shifts and unlisted comparisons keep their instructions. Sums,
// differences and products go through the interpreter's addInt, subInt and mulInt. Example: push
// 7, push 2, min folds to push 2.
std::optional<int32_t> foldInteger(int32_t op, int32_t x, int32_t y) {
    switch (op) {
    case kPlus: return addInt(x, y);
    case kMinus: return subInt(x, y);
    case kMult: return mulInt(x, y);
    case kBand: return x & y;
    case kBor: return x | y;
    case kBxor: return x ^ y;
    case kAnd: return andInt(x, y);
    case kXor: return xorInt(x, y);
    case kLt: return x < y ? 1 : 0;
    case kLe: return x <= y ? 1 : 0;
    case kEq: return x == y ? 1 : 0;
    case kMin: return minInt(x, y);
    case kMax: return maxInt(x, y);
    default: return std::nullopt;
    }
}

// Selects the double operations that foldDoublePair may evaluate when both operands are pushed
// constants. It also keeps foldDouble's precondition.
bool isDoubleBinary(int32_t op) {
    switch (op) {
    case kDoublePlus:
    case kDoubleMinus:
    case kDoubleMul:
    case kDoubleDiv:
    case kDoublePow:
    case kDoubleMin:
    case kDoubleMax: return true;
    default: return false;
    }
}

// Pre: isDoubleBinary(op), the operation is defined for x and y.
double foldDouble(int32_t op, double x, double y) {
    // Only reached for opcodes that isDoubleBinary accepts, so the default case answers a Bug
    // rather than a user error.
    switch (op) {
    case kDoublePlus: return x + y;
    case kDoubleMinus: return x - y;
    case kDoubleMul: return x * y;
    case kDoubleDiv: return x / y;
    case kDoublePow: return std::pow(x, y);
    case kDoubleMin: return minDouble(x, y);
    case kDoubleMax: return maxDouble(x, y);
    default: throw Bug("Unexpected operator");
    }
}

// Opcodes whose result is always 0 or 1. After one of them, a double not cancels out, so foldThree
// may drop both nots.
bool isBooleanResult(int32_t op) {
    switch (op) {
    case kNot:
    case kAnd:
    case kXor:
    case kLt:
    case kLe:
    case kEq:
    case kDoubleEQ:
    case kDoubleLT:
    case kDoubleLE:
    case kClockCompare: return true;
    default: return false;
    }
}

// The folded value of f(v), or nothing when f is no foldable function.
std::optional<double> foldFunction(int32_t f, double v) {
    // Domain errors found here, such as ln of 0, sqrt of -1 or log of -5, become compile-time
    // errors instead of being folded into a value. Functions not listed return nothing and stay in
    // the code.
    switch (f) {
    case kDoubleCos: return std::cos(v);
    case kDoubleSin: return std::sin(v);
    case kDoubleExp: return std::exp(v);
    case kDoubleLn:
        if (v <= 0) foldError("ln of non-positive");
        return std::log(v);
    case kDoubleLog:
        if (v <= 0) foldError("log of non-positive");
        return log10Of(v);
    case kDoubleSqrt:
        if (v < 0) foldError("sqrt of negative");
        return std::sqrt(v);
    case kDoubleFAbs: return std::fabs(v);
    case kDoubleCeil: return std::ceil(v);
    case kDoubleFloor: return std::floor(v);
    default: return std::nullopt;
    }
}

}  // namespace

// Tries the longest window first and repeats only while a rule answers kAgain. In-place rewrites
// do not pass through emit(), so they would not fold again without this loop. Example: push 2,
// push 3, plus becomes push 5 (kAgain); a following uminus then becomes push -5.
void Program::foldConstants() {
    for (;;) {
        const size_t n = window_.size();
        Fold fold = Fold::kNone;
        if (n >= 4) fold = foldFour();
        if (fold == Fold::kNone && n >= 3) fold = foldThree();
        if (fold == Fold::kNone && n >= 2) fold = foldTwo();
        if (fold == Fold::kNone && n >= 1) fold = foldOne();
        if (fold != Fold::kAgain) return;
    }
}

// push i, push j, push c, cexpr s  ->  cexpri i j bound
Program::Fold Program::foldFour() {
    // Three constant pushes feeding cexpr collapse into one cexpri. The bound is encoded from the
    // third push's value and cexpr's own operand, and the new instruction takes the position of
    // the first push.
    const size_t n = window_.size();
    const int32_t a = window_[n - 4], b = window_[n - 3], c = window_[n - 2], d = window_[n - 1];
    if (opcodeAt(d) != kCexpr || opcodeAt(a) != kPush || opcodeAt(b) != kPush || opcodeAt(c) != kPush) {
        return Fold::kNone;
    }
    const CodePosition pos = positions_[a];
    const int32_t i = operand(a, 0), j = operand(b, 0);
    const int32_t bound = encodeBound(operand(c, 0), operand(d, 0));
    // Cuts the code back before emit() so the replacement is folded against the instructions that
    // now precede it.
    resetTo(a);
    emit(pos, kCexpri, i, j, bound);
    return Fold::kDone;
}

Program::Fold Program::foldThree() {
    const size_t n = window_.size();
    const int32_t a = window_[n - 3], b = window_[n - 2], c = window_[n - 1];
    const int32_t oa = opcodeAt(a), ob = opcodeAt(b), oc = opcodeAt(c);
    if (oa == kPush && ob == kPush) {
        const Fold fold = foldIntegerPair(a, b, c);
        if (fold != Fold::kNone) return fold;
    }
    // Two operand-less loads of constants or variable ids followed by swap are exchanged word for
    // word. Each takes a handler word and one operand word, which is why swapping the pairs at a
    // and b is enough. The swap is then dropped, and kAgain lets the reordered pair fold further.
    if ((oa == kPush || oa == kLid) && (ob == kPush || ob == kLid) && oc == kSwap) {
        std::swap(code_[a], code_[b]);
        std::swap(code_[a + 1], code_[b + 1]);
        resetTo(c);
        return Fold::kAgain;
    }
    if (isBooleanResult(oa) && ob == kNot && oc == kNot) {
        resetTo(b);
        return Fold::kDone;
    }
    // Two pushed double constants and a binary double operation are evaluated here. Any other
    // instruction before a pushed double falls through to the identity rules.
    if (oa == kDoublePush && ob == kDoublePush && isDoubleBinary(oc)) {
        const Fold fold = foldDoublePair(a, b, c);
        if (fold != Fold::kNone) return fold;
    }
    if (ob == kDoublePush) return foldDoubleIdentity(a, b, c);
    return Fold::kNone;
}

// push x, push y, then an integer operation, rational2Double or store.
Program::Fold Program::foldIntegerPair(int32_t a, int32_t b, int32_t c) {
    const int32_t oc = opcodeAt(c);
    const int32_t x = operand(a, 0), y = operand(b, 0);
    const CodePosition pos = positions_[a];
    // The result overwrites the first push's operand, and the second push and the operation are
    // cut off. The same rule can then fire on the new trailing push.
    if (const std::optional<int32_t> r = foldInteger(oc, x, y)) {
        code_[a + 1] = *r;
        resetTo(b);
        return Fold::kAgain;
    }
    // A rational made of two integer constants becomes one double constant. Example: push 1, push
    // 4, rational2Double gives doublePush 0.25, while a zero denominator is reported at the first
    // push's position.
    if (oc == kRational2Double) {
        if (y == 0) foldError("Division by zero", pos);
        resetTo(a);
        emitDoublePush(pos, static_cast<double>(x) / static_cast<double>(y));
        return Fold::kDone;
    }
    // A pushed value and a pushed target become one storeI carrying both as operands.
    if (oc == kStore) {
        resetTo(a);
        emit(pos, kStoreI, x, y);
        return Fold::kDone;
    }
    return Fold::kNone;
}

// doublePush x, doublePush y, a binary double operation. A divisor that the
// interpreter would refuse but that is not zero is left to run time, so that
// folding never turns a run-time error into a value.
Program::Fold Program::foldDoublePair(int32_t a, int32_t b, int32_t c) {
    const int32_t oc = opcodeAt(c);
    const double x = doubleOperand(a), y = doubleOperand(b);
    if (oc == kDoubleDiv && tinyDivisor(y)) {
        if (y == 0.0) foldError("Division by zero");
        return Fold::kNone;
    }
    // A pow that badPow rejects for the two constants fails at compile time rather than folding.
    if (oc == kDoublePow && badPow(x, y)) foldError("Bad value for pow");
    const CodePosition pos = positions_[a];
    const double r = foldDouble(oc, x, y);
    resetTo(a);
    emitDoublePush(pos, r);
    return Fold::kDone;
}

// any a, doublePush v, then pow by 1, 0.5 or an integer, or a neutral * / + -.
Program::Fold Program::foldDoubleIdentity(int32_t a, int32_t b, int32_t c) {
    const int32_t oc = opcodeAt(c);
    const double v = doubleOperand(b);
    const CodePosition pos = positions_[a];
    // The exponent is tested for 1.0 first, then 0.5, then integral values. An exponent of 1.0
    // drops the pow entirely, 0.5 becomes a sqrt, and an exponent that is exactly a 32-bit
    // integer, such as 3.0, becomes push 3 followed by doubleInt. Any other exponent, such as 2.5,
    // stays a pow.
    if (oc == kDoublePow) {
        const std::optional<int32_t> k = truncateToInt32(v);
        if (v == 1.0) {
            resetTo(b);
        } else if (v == 0.5) {
            resetTo(b);
            emit(pos, kDoubleSqrt);
        } else if (k && static_cast<double>(*k) == v) {
            resetTo(b);
            emit(pos, kPush, *k);
            emit(pos, kDoubleInt);
        } else {
            return Fold::kNone;
        }
        return Fold::kDone;
    }
    // Only a right-hand neutral constant is removed (x*1, x/1, x+0, x-0), because the constant is
    // the second operand. A left-hand constant, as in 0-x, is not matched.
    if ((oc == kDoubleMul || oc == kDoubleDiv) && v == 1.0) {
        resetTo(b);
        return Fold::kDone;
    }
    if ((oc == kDoublePlus || oc == kDoubleMinus) && v == 0.0) {
        resetTo(b);
        return Fold::kDone;
    }
    return Fold::kNone;
}

// Replaces b's handler word and turns c's single word into b's operand.
void Program::mergeInPlace(int32_t b, int32_t opcode, int32_t operandWord) {
    // Popping the window entry matters because c's handler word now holds b's operand and no
    // longer starts an instruction.
    code_[b] = handlerTable_[opcode];
    code_[b + 1] = operandWord;
    window_.pop_back();
}

Program::Fold Program::foldTwo() {
    const size_t n = window_.size();
    const int32_t b = window_[n - 2], c = window_[n - 1];
    const int32_t ob = opcodeAt(b), oc = opcodeAt(c);
    const CodePosition pos = positions_[b];
    switch (ob) {
    case kPush: {
        const int32_t x = operand(b, 0);
        switch (oc) {
        // push then load keeps the pushed id as the operand of a single lid.
        case kLoad:
            code_[b] = handlerTable_[kLid];
            resetTo(c);
            return Fold::kAgain;
        case kUminus:
            code_[b + 1] = negInt(x);
            resetTo(c);
            return Fold::kAgain;
        case kNot:
            code_[b + 1] = x == 0 ? 1 : 0;
            resetTo(c);
            return Fold::kAgain;
        case kPlus:
        case kMinus:
            if (x != 0) return Fold::kNone;
            resetTo(b);
            return Fold::kDone;
        case kMult:
            if (x != 1) return Fold::kNone;
            resetTo(b);
            return Fold::kDone;
        // A constant index within the array's length becomes an offset of index times element
        // size. Example: index 2, size 3 gives push 6, plus.
        case kArray: {
            const int32_t length = operand(c, 0), size = operand(c, 1);
            if (x < 0 || x >= length) return Fold::kDone;
            resetTo(b);
            emit(pos, kPush, mulInt(x, size));
            emit(pos, kPlus);
            return Fold::kDone;
        }
        // Duplicating a pushed constant becomes a second push of the same value, so each copy can
        // fold with what follows.
        case kCopy:
            resetTo(c);
            emit(pos, kPush, x);
            return Fold::kDone;
        case kInt2Double:
            resetTo(b);
            emitDoublePush(pos, static_cast<double>(x));
            return Fold::kDone;
        default: return Fold::kNone;
        }
    }
    // A one-cell load then store merge into assignN with a count of 1, and the clock pair becomes
    // one clockCopy.
    case kLoad:
        if (oc != kStore) return Fold::kNone;
        mergeInPlace(b, kAssignN, 1);
        return Fold::kDone;
    case kDoubleLoad:
        if (oc != kDoubleStore) return Fold::kNone;
        mergeInPlace(b, kDoubleAssignN, 1);
        return Fold::kDone;
    case kClockLoad:
        if (oc != kClockStore) return Fold::kNone;
        resetTo(b);
        emit(pos, kClockCopy);
        return Fold::kDone;
    case kLoadN:
    case kDoubleLoadN:
    // The counted load and store of the same kind merge only when their cell counts agree.
    case kClockLoadN: {
        const int32_t store = ob == kLoadN ? kStoreN : ob == kDoubleLoadN ? kDoubleStoreN : kClockStoreN;
        if (oc != store || operand(b, 0) != operand(c, 0)) return Fold::kNone;
        code_[b] = handlerTable_[ob == kLoadN ? kAssignN : ob == kDoubleLoadN ? kDoubleAssignN : kClockCopyN];
        resetTo(c);
        return Fold::kDone;
    }
    // A storeI whose result is popped straight away becomes storeIPop.
    case kStoreI:
        if (oc != kPop) return Fold::kNone;
        code_[b] = handlerTable_[kStoreIPop];
        resetTo(c);
        return Fold::kDone;
    case kDoublePush: return foldDoubleFunction(b, c);
    default: return Fold::kNone;
    }
}

// doublePush v, f  ->  doublePush f(v)
Program::Fold Program::foldDoubleFunction(int32_t b, int32_t c) {
    const std::optional<double> r = foldFunction(opcodeAt(c), doubleOperand(b));
    if (!r) return Fold::kNone;
    const CodePosition pos = positions_[b];
    resetTo(b);
    emitDoublePush(pos, *r);
    return Fold::kDone;
}

Program::Fold Program::foldOne() {
    const int32_t c = window_.back();
    const int32_t oc = opcodeAt(c);
    // A lid of a constant, non-dynamic variable in the static list becomes a push of its value,
    // evaluated without any state. Ids outside the static list are left alone.
    if (oc == kLid) {
        const int32_t id = operand(c, 0);
        const VariableLists vars = context_->variables();
        if (id < 0 || static_cast<size_t>(id) >= vars.statics.size()) return Fold::kNone;
        Variable* var = vars[id];
        if (var == nullptr || !var->isConstant() || var->isDynamic()) return Fold::kNone;
        NoState none;
        code_[c] = handlerTable_[kPush];
        code_[c + 1] = var->evaluate(none);
        return Fold::kAgain;
    }
    // Counted loads and stores with a count of 1 become the short form. Cutting at c+1 drops the
    // count word. Example: loadN 1 becomes load.
    int32_t shorter = -1;
    switch (oc) {
    case kLoadN: shorter = kLoad; break;
    case kDoubleLoadN: shorter = kDoubleLoad; break;
    case kClockLoadN: shorter = kClockLoad; break;
    case kStoreN: shorter = kStore; break;
    case kDoubleStoreN: shorter = kDoubleStore; break;
    case kClockStoreN: shorter = kClockStore; break;
    default: return Fold::kNone;
    }
    if (operand(c, 0) != 1) return Fold::kNone;
    code_[c] = handlerTable_[shorter];
    resetTo(c + 1);
    return Fold::kAgain;
}

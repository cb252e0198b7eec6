// The expression code generator: dispatch on the node kind, and the simple
// kinds (operators, constants, names, elements, members, increments).
//
// Result convention: a Symbol means the code left the id of the first cell of
// the object the Symbol describes on the integer stack (a reference); null
// means it left a value (one integer, or one double on the double stack).
// Every instruction carries the span of the node it was emitted for.
#include "compiler/compiler.h"

#include "compiler/code_position.h"
#include "runtime/runtime_errors.h"

using namespace VESK;
using namespace bytecode;

namespace {

// Integer opcode of the simple binary operators that have no double form.
int32_t bitOperation(nodekind_t kind) {
    // -1 signals "not a bit operation" to emitByKind.
    switch (kind) {
    case NK_REMAINDER: return kMod;
    case NK_BIT_AND: return kBand;
    case NK_BIT_OR: return kBor;
    case NK_BIT_XOR: return kBxor;
    case NK_SHIFT_LEFT: return kBlsh;
    case NK_SHIFT_RIGHT: return kBrsh;
    default: return -1;
    }
}

// Double opcode of the one-argument mathematical functions.
int32_t doubleFunction(nodekind_t kind) {
    // -1 signals "not a math function" to emitByKind.
    switch (kind) {
    case NK_COS: return kDoubleCos;
    case NK_SIN: return kDoubleSin;
    case NK_LOG: return kDoubleLog;
    case NK_EXP: return kDoubleExp;
    case NK_SQRT: return kDoubleSqrt;
    case NK_RANDOM: return kDoubleRandom;
    case NK_FABS: return kDoubleFAbs;
    case NK_LN: return kDoubleLn;
    case NK_CEIL: return kDoubleCeil;
    case NK_FLOOR: return kDoubleFloor;
    default: return -1;
    }
}

}  // namespace

bool Compiler::designatesClock(const expression_t& e) {
    const type_t type = e.typeOf();
    // Process members count as clocks by type alone.
    if (e.nodeKind() == NK_PROCESS_MEMBER) return type.hasKind(NK_CLOCK);
    if (!type.hasKind(NK_CLOCK)) return false;
    // A clock-typed expression designates a clock only as a name, element or member, not as a
    // computed value.
    return e.operandCount() == 0 || e.nodeKind() == NK_ARRAY || e.nodeKind() == NK_MEMBER;
}

bool Compiler::isDoubleValued(const expression_t& e) {
    const type_t type = e.typeOf();
    if (type.hasKind(NK_CLOCK)) {
        // Computed clock-typed expressions with two or more operands yield doubles; clock names,
        // elements and members do not.
        return e.operandCount() >= 2 && e.nodeKind() != NK_ARRAY && e.nodeKind() != NK_MEMBER;
    }
    return type.hasKind(NK_DOUBLE) || type.hasKind(NK_DIFF);
}

Symbol* Compiler::emitExpression(const expression_t& e) {
    // Logical, quantifier and dynamic kinds are dispatched before typeOf is consulted.
    if (e.isNull()) throw Bug("$Cannot_build_expression");
    const CodePosition pos = positionOf(e);
    switch (e.nodeKind()) {
    case NK_AND:
    case NK_OR:
    case NK_XOR: return emitLogical(e, pos);
    case NK_FORALL:
    case NK_EXISTS:
    case NK_SUM: emitQuantifier(e, pos); return nullptr;
    case NK_SPAWN:
    case NK_EXIT:
    case NK_NUMOF: emitDynamicProcessKind(e, pos); return nullptr;
    case NK_DYNAMIC_FORALL:
    case NK_DYNAMIC_EXISTS:
    case NK_DYNAMIC_SUM: emitDynamicQuantifier(e, pos); return nullptr;
    case NK_PROCESS_MEMBER: emitDynamicMember(e, pos); return nullptr;
    default: break;
    }
    const type_t type = e.typeOf();
    if (e.nodeKind() == NK_IDENTIFIER && type.kindCode() == NK_PROCESS_VARIABLE) {
        auto it = quantifierVariables_.find(e.binding().name());
        if (it == quantifierVariables_.end()) throw Bug("Unbound process variable " + e.binding().name());
        // A quantifier-bound process variable loads the value at its quantifier variable's id,
        // leaving a value.
        program_->emit(pos, kPush, it->second->getId());
        program_->emit(pos, kLoad);
        return nullptr;
    }
    // Guard-like types that are not integer-like are clock constraints and get their own code.
    if (type.isGuardLike() && !type.isIntLike()) {
        emitClockComparison(e, pos);
        return nullptr;
    }
    return emitByKind(e, pos);
}

void Compiler::emitValue(const expression_t& e) {
    // A reference is turned into a value by loading all size(s) cells it spans.
    if (Symbol* s = emitExpression(e)) program_->emit(positionOf(e), kLoadN, s->getSize());
}

Symbol* Compiler::emitReference(const expression_t& e) {
    Symbol* s = emitExpression(e);
    if (s == nullptr) throw Bug("Expression does not evaluate to a reference");
    return s;
}

Symbol* Compiler::emitLogical(const expression_t& e, CodePosition pos) {
    const expression_t& a = e.operandAt(0);
    const expression_t& b = e.operandAt(1);
    if (e.nodeKind() == NK_XOR) {
        // XOR evaluates both operands; there is no short-circuit.
        emitValue(a);
        emitValue(b);
        program_->emit(pos, kXor);
        return nullptr;
    }
    // || is built as !(!a && !b), so one short-circuit scheme serves both operators.
    const bool isOr = e.nodeKind() == NK_OR;
    emitValue(a);
    if (isOr) program_->emit(pos, kNot);
    // kCopy keeps the left value as the result when kJmpz skips the right operand. For &&, a zero
    // left value jumps straight out leaving 0. For ||, a true a becomes 0, jumps, and the final
    // kNot turns it into 1.
    program_->emit(pos, kCopy);
    program_->emit(pos, kJmpz, 0);
    // The jump operand is the last code word just emitted; it is patched to the block started
    // after kAnd.
    const int32_t jump = program_->codeSize() - 1;
    emitValue(b);
    if (isOr) program_->emit(pos, kNot);
    program_->emit(pos, kAnd);
    program_->patch(jump, program_->startBlock());
    if (isOr) program_->emit(pos, kNot);
    return nullptr;
}

Symbol* Compiler::emitByKind(const expression_t& e, CodePosition pos) {
    const nodekind_t kind = e.nodeKind();
    // These operators exist only for integers.
    if (const int32_t op = bitOperation(kind); op >= 0) {
        emitValue(e.operandAt(0));
        emitValue(e.operandAt(1));
        program_->emit(pos, op);
        return nullptr;
    }
    if (const int32_t op = doubleFunction(kind); op >= 0) {
        // Math functions take one double argument.
        emitDoubleValue(e.operandAt(0), true);
        program_->emit(pos, op);
        return nullptr;
    }
    switch (kind) {
    case NK_ADD: emitOperation(e, pos, kPlus, kDoublePlus, kNop); return nullptr;
    case NK_SUBTRACT: emitOperation(e, pos, kMinus, kDoubleMinus, kNop); return nullptr;
    case NK_MULTIPLY:
    case NK_DIVIDE:
    case NK_MINIMUM:
    case NK_MAXIMUM: {
        // Multiplication, division, min or max with neither operand integer-like marks the system
        // as non-linear.
        if (!e.operandAt(0).typeOf().isIntLike() && !e.operandAt(1).typeOf().isIntLike()) {
            system_->flags.nonLinear = true;
        }
        static constexpr int32_t kOps[][2] = {
            {kMult, kDoubleMul}, {kDiv, kDoubleDiv}, {kMin, kDoubleMin}, {kMax, kDoubleMax}};
        // Selects the integer and double opcodes for the operator from the table row.
        const int32_t row = kind == NK_MULTIPLY ? 0 : kind == NK_DIVIDE ? 1 : kind == NK_MINIMUM ? 2 : 3;
        emitOperation(e, pos, kOps[row][0], kOps[row][1], kNop);
        return nullptr;
    }
    case NK_LESS:
    case NK_LESS_EQUAL:
    case NK_GREATER_EQUAL:
    case NK_GREATER: {
        // Clock comparisons are handled first; only if none applies is the generic comparison
        // emitted.
        if (emitClockValueTest(e, pos)) return nullptr;
        // >= is the negation of <, > the negation of <=.
        const bool strict = kind == NK_LESS || kind == NK_GREATER_EQUAL;
        const bool negated = kind == NK_GREATER_EQUAL || kind == NK_GREATER;
        // a >= b emits kLt followed by kNot; a > b emits kLe followed by kNot.
        emitOperation(e, pos, strict ? kLt : kLe, strict ? kDoubleLT : kDoubleLE, negated ? kNot : kNop);
        return nullptr;
    }
    case NK_EQUAL:
    case NK_NOT_EQUAL: return emitComparison(e, pos);
    case NK_NOT:
        emitValue(e.operandAt(0));
        program_->emit(pos, kNot);
        return nullptr;
    case NK_NEGATE:
        if (e.operandAt(0).typeOf().isIntLike()) {
            emitValue(e.operandAt(0));
            program_->emit(pos, kUminus);
        } else {
            emitDoubleValue(e.operandAt(0), false);
            program_->emit(pos, kDoubleNeg);
        }
        return nullptr;
    case NK_POW:
        emitDoubleValue(e.operandAt(0), true);
        // An integer exponent uses kDoubleInt with the exponent as an integer; otherwise both
        // operands are doubles.
        if (e.operandAt(1).typeOf().isIntLike()) {
            emitValue(e.operandAt(1));
            program_->emit(pos, kDoubleInt);
        } else {
            emitDoubleValue(e.operandAt(1), true);
            program_->emit(pos, kDoublePow);
        }
        return nullptr;
    case NK_DIFF:
        emitDoubleValue(e.operandAt(0), true);
        emitDoubleValue(e.operandAt(1), true);
        program_->emit(pos, kDoubleMinus);
        return nullptr;
    case NK_CONSTANT:
        // Double constants go to the double stack; all others are pushed as integers.
        if (e.typeOf().hasKind(NK_DOUBLE)) {
            program_->emitDoublePush(pos, e.realValue());
        } else {
            program_->emit(pos, kPush, e.intValue());
        }
        return nullptr;
    case NK_IDENTIFIER: return emitIdentifier(e, pos);
    case NK_ARRAY: return emitIndex(e, pos);
    case NK_MEMBER: return emitMember(e, pos);
    case NK_PRE_INCREMENT:
    case NK_PRE_DECREMENT:
    case NK_POST_INCREMENT:
    case NK_POST_DECREMENT: return emitIncrement(e, pos);
    case NK_ADD_ASSIGN:
    case NK_SUBTRACT_ASSIGN:
    case NK_DIVIDE_ASSIGN:
    case NK_REMAINDER_ASSIGN:
    case NK_MULTIPLY_ASSIGN:
    case NK_BIT_AND_ASSIGN:
    case NK_BIT_OR_ASSIGN:
    case NK_BIT_XOR_ASSIGN:
    case NK_SHIFT_LEFT_ASSIGN:
    case NK_SHIFT_RIGHT_ASSIGN: return emitCompoundAssignment(e, pos);
    case NK_ASSIGN: return emitAssignment(e, pos);
    case NK_LIST: return emitList(e, pos);
    case NK_INLINE_IF: return emitConditional(e, pos);
    case NK_COMMA: {
        emitExpression(e.operandAt(0));
        // The left operand's result is discarded; the comma's result is the right operand's.
        program_->emit(pos, kPop);
        return emitExpression(e.operandAt(1));
    }
    case NK_SYNC:
        emitValue(e.operandAt(0));
        // Sync mode 0 negates the channel value; other modes leave it as is.
        if (e.syncMode() == 0) program_->emit(pos, kUminus);
        return nullptr;
    case NK_CALL: return emitCall(e, pos);
    default: throw Bug("$Cannot_build_expression");
    }
}

Symbol* Compiler::emitComparison(const expression_t& e, CodePosition pos) {
    const expression_t& a = e.operandAt(0);
    const expression_t& b = e.operandAt(1);
    const type_t at = a.typeOf();
    // A double on either side compares doubles (an integer against a double
    // too: emitted as integers, the double would miss the integer stack).
    if (isDoubleValued(a) || isDoubleValued(b)) {
        emitDoubleValue(a, true);
        emitDoubleValue(b, true);
        program_->emit(pos, kDoubleEQ);
    } else if (at.isIntLike() || at.hasKind(NK_SCALAR)) {
        emitValue(a);
        emitValue(b);
        program_->emit(pos, kEq);
    } else {
        Symbol* s = emitReference(a);
        emitReference(b);
        // Non-scalar values are compared cell by cell over the size of a's node.
        program_->emit(pos, kCompareN, s->getSize());
    }
    // != is emitted as == followed by kNot.
    if (e.nodeKind() == NK_NOT_EQUAL) program_->emit(pos, kNot);
    return nullptr;
}

Symbol* Compiler::emitIdentifier(const expression_t& e, CodePosition pos) {
    Symbol* s = current_->lookup(e.binding());
    if (s == nullptr) throw Bug("No layout for " + e.binding().name());
    program_->emit(pos, kPush, s->getAbsoluteOffset());
    if (s->isReference()) {
        // For a reference, the id stored in the reference cell replaces its own id, and the
        // referred node is returned.
        program_->emit(pos, kLoad);
        return s->getFirstChild();
    }
    return s;
}

Symbol* Compiler::emitIndex(const expression_t& e, CodePosition pos) {
    Symbol* s = emitReference(e.operandAt(0));
    emitValue(e.operandAt(1));
    // The index is shifted to zero-based. kArray gets the element count, e.g. 4 for bounds [1, 4],
    // and the element size.
    program_->emit(pos, kPush, -s->getArrayLower());
    program_->emit(pos, kPlus);
    Symbol* element = s->getFirstChild();
    const int64_t count = static_cast<int64_t>(s->getArrayUpper()) - s->getArrayLower() + 1;
    program_->emit(pos, kArray, static_cast<int32_t>(count), element->getSize());
    return element;
}

Symbol* Compiler::emitMember(const expression_t& e, CodePosition pos) {
    Symbol* s = emitReference(e.operandAt(0));
    Symbol* c = s->lookupById(e.memberIndex());
    if (c == nullptr) throw Bug("No layout for member " + std::to_string(e.memberIndex()));
    // The member's offset is added to the record's id on the stack.
    program_->emit(pos, kPush, c->getOffset());
    program_->emit(pos, kPlus);
    if (c->isReference()) {
        program_->emit(pos, kLoad);
        return c->getFirstChild();
    }
    return c;
}

Symbol* Compiler::emitIncrement(const expression_t& e, CodePosition pos) {
    const nodekind_t kind = e.nodeKind();
    const int32_t delta = kind == NK_PRE_INCREMENT || kind == NK_POST_INCREMENT ? 1 : -1;
    Symbol* s = emitReference(e.operandAt(0));
    // Pre forms leave the reference, so the result is the updated cell.
    program_->emit(pos, kCopy);
    program_->emit(pos, kLoad);
    if (kind == NK_PRE_INCREMENT || kind == NK_PRE_DECREMENT) {
        program_->emit(pos, kPush, delta);
        program_->emit(pos, kPlus);
        program_->emit(pos, kStore);
        return s;
    }
    // Post forms keep the old value beneath the address; after the store and the pop that old
    // value is the result.
    program_->emit(pos, kSwap);
    program_->emit(pos, kCopy);
    program_->emit(pos, kLoad);
    program_->emit(pos, kPush, delta);
    program_->emit(pos, kPlus);
    program_->emit(pos, kStore);
    program_->emit(pos, kPop);
    return nullptr;
}

Symbol* Compiler::emitCompoundAssignment(const expression_t& e, CodePosition pos) {
    const nodekind_t kind = e.nodeKind();
    const expression_t& a = e.operandAt(0);
    Symbol* s = emitReference(a);
    if (kind == NK_ADD_ASSIGN || kind == NK_SUBTRACT_ASSIGN) {
        emitValue(e.operandAt(1));
        // += and -= become one kIncrement by the right value, negated for -=.
        if (kind == NK_SUBTRACT_ASSIGN) program_->emit(pos, kUminus);
        program_->emit(pos, kIncrement);
        return s;
    }
    int32_t op = kDiv;
    switch (kind) {
    case NK_DIVIDE_ASSIGN: op = kDiv; break;
    case NK_REMAINDER_ASSIGN: op = kMod; break;
    case NK_MULTIPLY_ASSIGN: op = kMult; break;
    case NK_BIT_AND_ASSIGN: op = kBand; break;
    case NK_BIT_OR_ASSIGN: op = kBor; break;
    case NK_BIT_XOR_ASSIGN: op = kBxor; break;
    case NK_SHIFT_LEFT_ASSIGN: op = kBlsh; break;
    default: op = kBrsh; break;
    }
    // The target's address is kept beneath its loaded value for the store after the operation.
    program_->emit(pos, kCopy);
    program_->emit(pos, kLoad);
    emitValue(e.operandAt(1));
    program_->emit(pos, op);
    // Boolean targets are normalised with two kNot, so 2 becomes 1 and 0 stays 0.
    if (a.typeOf().hasKind(NK_BOOL)) {
        program_->emit(pos, kNot);
        program_->emit(pos, kNot);
    }
    program_->emit(pos, kStore);
    return s;
}

Symbol* Compiler::emitList(const expression_t& e, CodePosition pos) {
    const type_t type = e.typeOf();
    if (!type.isNull() && type.hasKind(NK_ARRAY)) {
        const auto [lower, upper] = type.indexType().bounds();
        const int64_t count = static_cast<int64_t>(evaluateConstant(upper)) - evaluateConstant(lower) + 1;
        // An array-typed list must list exactly as many elements as the index range holds, e.g. 3
        // for bounds [0, 2].
        if (count != static_cast<int64_t>(e.operandCount())) {
            throw CompileError("$Wrong_number_of_elements_in_array_initialiser", pos.first, pos.second);
        }
    }
    // Each element's value is pushed in order, so the elements lie on the stack one after another.
    for (uint32_t i = 0; i < e.operandCount(); ++i) emitValue(e.operandAt(i));
    return nullptr;
}

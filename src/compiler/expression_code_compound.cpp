// The expression code generator, compound kinds: assignment, the
// conditional, function calls, clock comparisons and compile-time
// quantifiers.
#include "compiler/compiler.h"

#include "compiler/code_position.h"
#include "runtime/runtime_errors.h"

#include <boost/format.hpp>

using namespace VESK;
using namespace bytecode;

// Pushes the target's reference, then the right side in the form the target needs, and stores it.
// The target Symbol is returned, so the assignment itself yields a reference to the cell just
// written.
Symbol* Compiler::emitAssignment(const expression_t& e, CodePosition pos) {
    const expression_t& a = e.operandAt(0);
    const expression_t& b = e.operandAt(1);
    Symbol* s = emitReference(a);
    const type_t at = a.typeOf();
    if (at.hasKind(NK_INT) || at.hasKind(NK_SCALAR) || at.hasKind(NK_CLOCK) || at.hasKind(NK_DOUBLE)) {
        const type_t bt = b.typeOf();
        // A right side that names a clock is copied as a clock. When the target is a double,
        // kClockLoad converts the clock instead and kDoubleStore writes it as a real.
        if (designatesClock(b)) {
            emitValue(b);
            if (at.hasKind(NK_DOUBLE)) {
                program_->emit(pos, kClockLoad);
                program_->emit(pos, kDoubleStore);
            } else {
                // Any clock-to-clock copy in the program sets this System flag.
                system_->flags.clockCopies = true;
                program_->emit(pos, kClockCopy);
            }
        } else if (bt.hasKind(NK_CLOCK) || bt.hasKind(NK_DIFF) || bt.hasKind(NK_DOUBLE)) {
            // Clock, difference and double right sides that do not designate a clock are evaluated
            // as reals. A clock target takes the real through kClockStore.
            emitDoubleValue(b, false);
            program_->emit(pos, at.hasKind(NK_CLOCK) ? kClockStore : kDoubleStore);
        } else {
            emitValue(b);
            program_->emit(pos, kStore);
        }
    } else if (at.hasKind(NK_BOOL)) {
        emitValue(b);
        // Double negation turns any nonzero value into 1, so a bool-typed assignment stores only 0
        // or 1; for example, 5 becomes 0 and then 1.
        if (e.typeOf().hasKind(NK_BOOL)) {
            program_->emit(pos, kNot);
            program_->emit(pos, kNot);
        }
        program_->emit(pos, kStore);
    } else if (at.hasKind(NK_RECORD) || at.hasKind(NK_ARRAY)) {
        // The innermost element kind picks the multi-cell opcode, and its operand is the target's
        // size in cells.
        const type_t leaf = at.innermostElement();
        const bool clocks = leaf.hasKind(NK_CLOCK);
        const bool doubles = leaf.hasKind(NK_DOUBLE);
        // A right side that yields a reference is copied cell by cell from its cells. One that
        // leaves its values on the stack is stored from there.
        if (emitExpression(b) != nullptr) {
            program_->emit(pos, clocks ? kClockCopyN : doubles ? kDoubleAssignN : kAssignN, s->getSize());
        } else {
            program_->emit(pos, clocks ? kClockStoreN : doubles ? kDoubleStoreN : kStoreN, s->getSize());
        }
    } else {
        throw Bug("Not supported");
    }
    return s;
}

// Lays out the condition, a jump to the else part, the then part, a three-word gap and the else
// part. The gap is patched once both parts are known, because a part that yields a reference must
// be loaded when the other yields a value, so both arms leave the same kind of entry.
Symbol* Compiler::emitConditional(const expression_t& e, CodePosition pos) {
    emitValue(e.operandAt(0));
    program_->emit(pos, kJmpz, 0);
    // Position of the jump's operand word, patched below with the start of the else part.
    const int32_t toElse = program_->codeSize() - 1;
    Symbol* r1 = emitExpression(e.operandAt(1));
    // Three words hold the longest exit from the then part: kLoad, kJmp and the jump target.
    const int32_t gap = program_->emitNops(pos, 3);
    program_->patch(toElse, program_->startBlock());
    Symbol* r2 = emitExpression(e.operandAt(2));
    Symbol* result = r1;
    // Only the else part yielded a reference, so it is loaded after itself. The gap holds just the
    // jump to the end, and its third word stays a no-op. The result is the then part's null,
    // meaning a value.
    if (r2 != nullptr && r1 == nullptr) {
        program_->emit(pos, kLoad);
        program_->patchOpcode(gap, kJmp);
        program_->patch(gap + 1, program_->startBlock());
    } else if (r1 != nullptr && r2 == nullptr) {
        program_->patchOpcode(gap, kLoad);
        program_->patchOpcode(gap + 1, kJmp);
        program_->patch(gap + 2, program_->startBlock());
        result = nullptr;
    } else {
        program_->patchOpcode(gap, kJmp);
        program_->patch(gap + 1, program_->startBlock());
    }
    return result;
}

// Each argument is evaluated onto the stack above the address of its parameter cell. Only after
// all arguments are evaluated are they stored, last first, because an argument may call the same
// function and overwrite its static frame.
Symbol* Compiler::emitCall(const expression_t& e, CodePosition pos) {
    const expression_t& f = e.operandAt(0);
    Symbol* fs = emitReference(f);
    // One static frame per function: a call from its own body would share it.
    if (fs == currentFunction_) throw CompileError("$Recursion_is_not_allowed", pos.first, pos.second);
    Symbol* ret = fs->getFirstChild();
    if (ret == nullptr) throw Bug("Function without return value node");
    // Child 0 of the function type is its return type, the same test compileFunction uses to
    // decide on a plain kReturn.
    const bool nonVoid = !fs->getType().child(0).hasKind(NK_VOID);
    // The id the next declared variable will receive. Declaring "return " below makes it the cell
    // that holds this call's result.
    const int32_t n = nextVariableId(dynamicTemplate_);
    // Adds 1 to the function reference to reach the frame's "return" cell and writes n there, so
    // the function stores its result in variable n.
    auto writeReturnSlot = [&] {
        program_->emit(pos, kPush, 1);
        program_->emit(pos, kPlus);
        program_->emit(pos, kPush, n);
        program_->emit(pos, kStore);
        program_->emit(pos, kPop);
    };
    if (nonVoid) {
        declareVariable("return ", ret, dynamicTemplate_);
        program_->emit(pos, kCopy);
        writeReturnSlot();
    }
    std::vector<std::pair<Symbol*, bool>> arguments;  // parameter, argument yielded a reference
    Symbol* parameter = ret->getNextSibling();
    for (uint32_t k = 1; k < e.operandCount(); ++k) {
        if (parameter == nullptr) throw Bug("Call with more arguments than parameters");
        const expression_t& x = e.operandAt(k);
        // Parameter address: the frame start plus the parameter's offset, kept on the stack below
        // the argument.
        emitReference(f);
        program_->emit(pos, kPush, parameter->getOffset());
        program_->emit(pos, kPlus);
        Symbol* r = emitExpression(x);
        // An argument that calls this same function writes its own result id into the shared slot,
        // so the slot is written again after each argument.
        if (nonVoid) {
            emitReference(f);
            writeReturnSlot();
        }
        // A bool parameter receives 0 or 1 even from an int argument, through double negation.
        // Arguments that yield a reference are stored as addresses and are not normalised.
        if (r == nullptr && parameter->getType().hasKind(NK_BOOL) && !x.typeOf().hasKind(NK_BOOL)) {
            program_->emit(pos, kNot);
            program_->emit(pos, kNot);
        }
        arguments.emplace_back(parameter, r != nullptr);
        parameter = parameter->getNextSibling();
    }
    // The last argument lies on top of the stack, so storing runs in reverse, with a pop after
    // each argument.
    for (auto it = arguments.rbegin(); it != arguments.rend(); ++it) {
        storeArgument(it->first, it->second, pos);
        program_->emit(pos, kPop);
    }
    program_->emit(pos, kCall);
    // A void call still pushes 0, so every call leaves one stack entry for its caller.
    if (!nonVoid) {
        program_->emit(pos, kPush, 0);
        return nullptr;
    }
    // The result lives in variable n, so the call yields a reference to it through the "return
    // value" Symbol.
    program_->emit(pos, kPush, n);
    return ret;
}

// Picks the store for one argument from the parameter's kind and from whether the argument yielded
// a reference or a value.
void Compiler::storeArgument(Symbol* parameter, bool yieldedReference, CodePosition pos) {
    const bool isDouble = parameter->getType().hasKind(NK_DOUBLE);
    if (parameter->isReference()) {
        if (yieldedReference) {
            program_->emit(pos, kStore);
        } else if (isDouble) {
            Variable* temporary = hidden_.take(*system_, HiddenKind::DoubleTemporary, dynamicTemplate_);
            program_->emit(pos, kPush, temporary->getId());
            program_->emit(pos, kDoubleStore);
            program_->emit(pos, kStore);
        } else {
            Variable* temporary = hidden_.take(*system_, HiddenKind::IntTemporary, dynamicTemplate_);
            program_->emit(pos, kPush, temporary->getId());
            program_->emit(pos, kSwap);
            program_->emit(pos, kStore);
            program_->emit(pos, kStore);
        }
    } else if (!yieldedReference) {
        program_->emit(pos, isDouble ? kDoubleStore : kStore);
    } else {
        program_->emit(pos, isDouble ? kDoubleAssignN : kAssignN, parameter->getSize());
    }
}

// A term that involves no clock goes to the bound: subtracted with positive
// sign, added with negative sign, the bound real as soon as one of its terms
// is. A sum passes its sign to both operands, a difference the opposite sign
// to its second, a negation the opposite sign to its operand; any other term
// is a clock, i with positive sign and j with negative sign.
void Compiler::splitClockComparison(expression_t& i, expression_t& j, expression_t& bound, const expression_t& side,
                                    bool sign) {
    const type_t type = side.typeOf();
    // Example, x + 3 <= 10: x becomes i, and 3 with positive sign starts the bound as -3. The
    // right side's 10, with negative sign, is then added, giving the bound -3 + 10, that is x <=
    // 7.
    if ((type.isIntLike() || type.hasKind(NK_DOUBLE)) && !side.involvesClock()) {
        // The bound's own type is checked as well, so once a double term enters, the bound stays
        // double; for example, 1 and then 0.5 gives a double sum.
        const bool real = type.hasKind(NK_DOUBLE) || (!bound.isNull() && bound.typeOf().hasKind(NK_DOUBLE));
        const type_t termType = type_t::makePrimitive(real ? NK_DOUBLE : NK_INT);
        if (sign) {
            // The first term starts the bound directly, negated when its sign is positive, instead
            // of being subtracted from a zero.
            bound = bound.isNull() ? expression_t::makeUnaryNode(NK_NEGATE, side, side.span(), termType)
                                   : expression_t::makeBinaryNode(NK_SUBTRACT, bound, side, side.span(), termType);
        } else {
            bound = bound.isNull() ? side : expression_t::makeBinaryNode(NK_ADD, bound, side, side.span(), termType);
        }
    } else if (side.nodeKind() == NK_ADD) {
        splitClockComparison(i, j, bound, side.operandAt(0), sign);
        splitClockComparison(i, j, bound, side.operandAt(1), sign);
    } else if (side.nodeKind() == NK_SUBTRACT) {
        splitClockComparison(i, j, bound, side.operandAt(0), sign);
        splitClockComparison(i, j, bound, side.operandAt(1), !sign);
    } else if (side.nodeKind() == NK_NEGATE) {
        splitClockComparison(i, j, bound, side.operandAt(0), !sign);
    } else if (sign) {
        i = side;
    } else {
        j = side;
    }
}

// Reduces a comparison between clock sums to i - j compared with a bound, and emits it as clock
// constraints. i or j stays null when no clock has that sign.
void Compiler::emitClockComparison(const expression_t& e, CodePosition pos) {
    const nodekind_t kind = e.nodeKind();
    if (kind != NK_LESS && kind != NK_LESS_EQUAL && kind != NK_EQUAL && kind != NK_GREATER_EQUAL &&
        kind != NK_GREATER) {
        throw Bug(boost::format("Cannot normalise %1%") % e.render(false));
    }
    expression_t i, j, bound;
    splitClockComparison(i, j, bound, e.operandAt(0), true);
    // The right side is split with the opposite sign, since l compared with r is l - r compared
    // with 0.
    splitClockComparison(i, j, bound, e.operandAt(1), false);
    switch (kind) {
    case NK_LESS:
    case NK_LESS_EQUAL: emitClockConstraint(i, j, false, bound, kind == NK_LESS); break;
    case NK_GREATER_EQUAL:
    // For >= and >, the clocks are passed swapped with the third argument set; the last argument
    // marks a strict comparison.
    case NK_GREATER: emitClockConstraint(j, i, true, bound, kind == NK_GREATER); break;
    // Equality needs both non-strict directions, so the two constraints are joined with kAnd.
    default:
        emitClockConstraint(i, j, false, bound, false);
        emitClockConstraint(j, i, true, bound, false);
        program_->emit(pos, kAnd);
        break;
    }
}

// Returns e with each identifier of the given binding replaced by an int literal that keeps its
// span. Null and leaf nodes come back as they are, and inner nodes are shallow-copied, so e is
// unchanged. For example, a[i] + i with i set to 2 gives a[2] + 2.
expression_t Compiler::substituteConstant(const expression_t& e, const binding_t& binding, int32_t value) {
    if (e.isNull()) return e;
    if (e.nodeKind() == NK_IDENTIFIER && e.binding() == binding) return expression_t::makeInt(value, e.span());
    if (e.operandCount() == 0) return e;
    expression_t copy = e.shallowCopy();
    for (uint32_t k = 0; k < e.operandCount(); ++k) {
        copy.operandAtMutable(k) = substituteConstant(e.operandAt(k), binding, value);
    }
    return copy;
}

// Unrolls the quantifier at compile time over the constant range of the bound variable, compiling
// the body once per value with that value substituted.
void Compiler::emitQuantifier(const expression_t& e, CodePosition pos) {
    const binding_t& name = e.operandAt(0).binding();
    const expression_t& body = e.operandAt(1);
    const auto [lo, hi] = constantRange(name.declaredType());
    const nodekind_t kind = e.nodeKind();
    if (kind == NK_SUM) {
        const bool integer = body.typeOf().isIntLike();
        if (integer) {
            // Over an empty range the loop emits nothing, so the sum is this 0.
            program_->emit(pos, kPush, 0);
        } else {
            program_->emitDoublePush(pos, 0.0);
        }
        // v is int64_t so that a range ending at the int32_t maximum still terminates.
        for (int64_t v = lo; v <= hi; ++v) {
            const expression_t term = substituteConstant(body, name, static_cast<int32_t>(v));
            if (integer) {
                emitValue(term);
                program_->emit(pos, kPlus);
            } else {
                emitDoubleValue(term, false);
                program_->emit(pos, kDoublePlus);
            }
        }
        return;
    }
    const bool forall = kind == NK_FORALL;
    // Over an empty range, forall is true and exists is false.
    if (hi < lo) {
        program_->emit(pos, kPush, forall ? 1 : 0);
        return;
    }
    std::vector<int32_t> exits;  // operand words of the jumps to the short-cut result
    // Every value but the last can decide early: forall leaves on a false body and exists, after
    // negation, on a true one. The last value's body is itself the result. For forall over 0..2:
    // body(0) and body(1) each jump to the short cut on 0, then body(2) is followed by a jump to
    // the end.
    for (int64_t v = lo; v < hi; ++v) {
        emitValue(substituteConstant(body, name, static_cast<int32_t>(v)));
        if (!forall) program_->emit(pos, kNot);
        program_->emit(pos, kJmpz, 0);
        exits.push_back(program_->codeSize() - 1);
        program_->startBlock();
    }
    emitValue(substituteConstant(body, name, hi));
    program_->emit(pos, kJmp, 0);
    const int32_t toEnd = program_->codeSize() - 1;
    // The short cut pushes the deciding value: 0 for forall, 1 for exists.
    const int32_t shortCut = program_->startBlock();
    for (int32_t word : exits) program_->patch(word, shortCut);
    program_->emit(pos, kPush, forall ? 0 : 1);
    program_->patch(toEnd, program_->startBlock());
}

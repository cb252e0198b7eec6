// Code of the statements of function bodies, one visitor operation per
// statement class.
//
// Every jump target is taken with Program::startBlock, so no constant folding
// crosses it; forward jumps are emitted with target 0 and patched once the
// target is known (the target word follows the jump's handler word). Each
// instruction carries the span of the expression its step belongs to;
// instructions of no expression carry the whole-text span. Names are looked
// up from the current Symbol, the function being compiled, whose children
// are all locals of the body at any depth.
//
// switch, case, default, break and continue do not reach the compiler in a
// model the checker accepted; meeting one is an internal fault.
#include "compiler/compiler.h"

#include "compiler/code_position.h"
#include "model/statement.h"
#include "runtime/runtime_errors.h"

using namespace VESK;
using namespace bytecode;

namespace {

constexpr CodePosition kNoPosition{0, kWholeText};

[[noreturn]] void rejectStatement() { throw Bug("Not implemented"); }

}  // namespace

int32_t Compiler::onEmptyStatement(EmptyStatement*) { return 0; }

int32_t Compiler::onExprStatement(ExprStatement* s) {
    emitExpression(s->expr);
    program_->emit(positionOf(s->expr), kPop);
    return 0;
}

int32_t Compiler::onAssertStatement(AssertStatement* s) {
    emitValue(s->expr);
    program_->emit(positionOf(s->expr), kAssert);
    return 0;
}

int32_t Compiler::onForStatement(ForStatement* s) {
    emitExpression(s->init);
    program_->emit(positionOf(s->init), kPop);
    const int32_t head = program_->startBlock();
    emitValue(s->cond);
    program_->emit(positionOf(s->cond), kJmpz, 0);
    const int32_t exit = program_->codeSize() - 1;
    s->body->dispatch(*this);
    emitExpression(s->step);
    program_->emit(positionOf(s->step), kPop);
    program_->emit(positionOf(s->step), kJmp, head);
    program_->patch(exit, program_->startBlock());
    return 0;
}

// The loop variable runs from the lower to the upper bound of its type; its
// id stays on the stack below the body's own words while the body runs.
int32_t Compiler::onIterationStatement(IterationStatement* s) {
    const auto [lo, hi] = constantRange(s->symbol.declaredType());
    if (hi < lo) return 0;
    Symbol* variable = current_->lookup(s->symbol);
    if (variable == nullptr) throw Bug("No layout for " + s->symbol.name());
    const int32_t id = variable->getAbsoluteOffset();
    program_->emit(kNoPosition, kPush, id);
    program_->emit(kNoPosition, kPush, lo);
    program_->emit(kNoPosition, kStore);
    const int32_t head = program_->startBlock();
    s->body->dispatch(*this);
    program_->emit(kNoPosition, kLoad);
    program_->emit(kNoPosition, kPush, -hi);
    program_->emit(kNoPosition, kPlus);
    program_->emit(kNoPosition, kJmpz, 0);
    const int32_t exit = program_->codeSize() - 1;
    program_->emit(kNoPosition, kPush, id);
    program_->emit(kNoPosition, kPush, 1);
    program_->emit(kNoPosition, kIncrement);
    program_->emit(kNoPosition, kJmp, head);
    program_->patch(exit, program_->startBlock());
    return 0;
}

int32_t Compiler::onWhileStatement(WhileStatement* s) {
    const CodePosition pos = positionOf(s->cond);
    const int32_t head = program_->startBlock();
    emitValue(s->cond);
    program_->emit(pos, kJmpz, 0);
    const int32_t exit = program_->codeSize() - 1;
    s->body->dispatch(*this);
    program_->emit(pos, kJmp, head);
    program_->patch(exit, program_->startBlock());
    return 0;
}

int32_t Compiler::onDoWhileStatement(DoWhileStatement* s) {
    const CodePosition pos = positionOf(s->cond);
    const int32_t head = program_->startBlock();
    s->body->dispatch(*this);
    emitValue(s->cond);
    program_->emit(pos, kNot);
    program_->emit(pos, kJmpz, head);
    return 0;
}

// Locals with an initialiser flag get their initial value (the declared one
// or the default of their type) each time the block is entered.
int32_t Compiler::onBlockStatement(BlockStatement* s) {
    const scope_t& scope = s->getScope();
    const uint32_t count = scope.isNull() ? 0 : scope.count();
    for (uint32_t i = 0; i < count; ++i) {
        Symbol* local = current_->lookup(scope.entry(i));
        if (local == nullptr || !local->hasStorage()) continue;
        expression_t value = local->getInitialiser();
        if (value.isNull()) value = defaultInitialiser(local);
        emitLocalInitialiser(local, value);
    }
    for (auto it = s->statementsBegin(); it != s->statementsEnd(); ++it) (*it)->dispatch(*this);
    return 0;
}

int32_t Compiler::onSwitchStatement(SwitchStatement*) { rejectStatement(); }
int32_t Compiler::onCaseStatement(CaseStatement*) { rejectStatement(); }
int32_t Compiler::onDefaultStatement(DefaultStatement*) { rejectStatement(); }
int32_t Compiler::onBreakStatement(BreakStatement*) { rejectStatement(); }
int32_t Compiler::onContinueStatement(ContinueStatement*) { rejectStatement(); }

int32_t Compiler::onIfStatement(IfStatement* s) {
    const CodePosition pos = positionOf(s->cond);
    emitValue(s->cond);
    program_->emit(pos, kJmpz, 0);
    const int32_t toElse = program_->codeSize() - 1;
    s->trueCase->dispatch(*this);
    if (!s->falseCase) {
        program_->patch(toElse, program_->startBlock());
        return 0;
    }
    program_->emit(pos, kJmp, 0);
    const int32_t toEnd = program_->codeSize() - 1;
    program_->patch(toElse, program_->startBlock());
    s->falseCase->dispatch(*this);
    program_->patch(toEnd, program_->startBlock());
    return 0;
}

// The result goes to the variable whose id the function's "return" slot
// holds (the caller's return variable), then control goes back to the caller.
int32_t Compiler::onReturnStatement(ReturnStatement* s) {
    if (!s->value.isNull()) {
        if (currentFunction_ == nullptr) throw Bug("Return statement outside a function");
        const expression_t& e = s->value;
        const CodePosition pos = positionOf(e);
        program_->emit(pos, kLid, currentFunction_->getReturnSlot());
        const bool isDouble = isDoubleValued(e);
        Symbol* r = emitExpression(e);
        if (r != nullptr) {
            program_->emit(pos, isDouble ? kDoubleAssignN : kAssignN, r->getSize());
        } else {
            program_->emit(pos, isDouble ? kDoubleStore : kStore);
        }
    }
    program_->emit(kNoPosition, kReturn);
    return 0;
}

void Compiler::emitLocalInitialiser(Symbol* local, const expression_t& value) {
    const CodePosition pos = positionOf(value);
    const type_t& type = local->getType();
    program_->emit(pos, kPush, local->getAbsoluteOffset());
    if (type.hasKind(NK_DOUBLE)) {
        emitDoubleValue(value, true);
        program_->emit(pos, kDoubleStoreN, local->getSize());
    } else if (type.innermostElement().hasKind(NK_DOUBLE)) {
        // An array of doubles: its values live on the double stack.
        const bool reference = emitExpression(value) != nullptr;
        program_->emit(pos, reference ? kDoubleAssignN : kDoubleStoreN, local->getSize());
    } else {
        emitValue(value);
        if (type.hasKind(NK_BOOL) && !value.typeOf().hasKind(NK_BOOL)) {
            program_->emit(pos, kNot);
            program_->emit(pos, kNot);
        }
        program_->emit(pos, kStoreN, local->getSize());
    }
    program_->emit(pos, kPop);
}

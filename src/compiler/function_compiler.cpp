// Functions of the model: one static frame per function and the code of its
// body.
//
// Frame of a function whose Symbol has absolute offset k: id k is a constant
// holding the entry address, id k + 1 the system meta variable "return"
// (the id of the variable that receives the result; callers write it), then
// the parameters and the locals of every block of the body in the order of
// the Symbol's children after "return value". A call fills the frame and
// jumps to the entry; a block only assigns its locals.
//
// Frames are static, so a function cannot run inside itself: a call of a
// function from its own body is a CompileError. A non-void function whose
// body may end without a return ends with a MissingReturn read, which fails
// at run time, so its code never runs on into what follows it.
#include "compiler/compiler.h"

#include "compiler/missing_return.h"
#include "model/declarations.h"
#include "model/statement.h"
#include "runtime/runtime_errors.h"

#include <limits>

using namespace VESK;
using namespace bytecode;

namespace {

constexpr CodePosition kNoPosition{0, kWholeText};

}  // namespace

void Compiler::compileFunction(Symbol* s, bool dynamic) {
    auto* function = static_cast<functiondef_t*>(s->getPayload());
    if (function == nullptr || function->body == nullptr) throw Bug("Function without a body: " + s->getName());
    const int32_t entry = program_->startBlock();
    Variable* constant = system_->addConstant(entry, dynamic);
    if (constant->getId() != s->getAbsoluteOffset()) throw Bug("Function frame out of place: " + s->getName());
    s->setReturnSlot(nextVariableId(dynamic));
    system_->addSystemMetaVariable("return", std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                                   0, dynamic);
    Symbol* child = s->getFirstChild();
    for (child = child ? child->getNextSibling() : nullptr; child != nullptr; child = child->getNextSibling()) {
        if (child->getPayload() == nullptr) child->setParameter(true);
        declareVariable("", child, dynamic);
    }

    Symbol* const outerSymbol = current_;
    Symbol* const outerFunction = currentFunction_;
    setCurrentSymbol(s);
    currentFunction_ = s;
    try {
        function->body->dispatch(*this);
    } catch (...) {
        setCurrentSymbol(outerSymbol);
        currentFunction_ = outerFunction;
        throw;
    }
    setCurrentSymbol(outerSymbol);
    currentFunction_ = outerFunction;

    if (s->getType().core().child(0).hasKind(NK_VOID)) {
        program_->emit(kNoPosition, kReturn);
    } else if (!function->body->alwaysReturns()) {
        emitMissingReturn(s, dynamic);
    }
}

void Compiler::emitMissingReturn(Symbol* s, bool dynamic) {
    const textspan_t& span = s->getType().span();
    auto* guard = new MissingReturn(s->getName(), static_cast<int32_t>(span.start), static_cast<int32_t>(span.end));
    system_->addVariable(guard, dynamic);
    program_->startBlock();
    program_->emit(kNoPosition, kPush, guard->getId());
    program_->emit(kNoPosition, kLoad);
    program_->emit(kNoPosition, kReturn);
}

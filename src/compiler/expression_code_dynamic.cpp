// The expression code generator, kinds over dynamic process instances: spawn,
// exit, numof, the quantifiers over the live instances of a dynamic template
// and member access through a quantifier's process variable. Their
// instructions run only in statistical simulation.
#include "compiler/compiler.h"

#include "compiler/operand_name.h"
#include "model/system.h"
#include "runtime/process.h"
#include "runtime/runtime_errors.h"

using namespace VESK;
using namespace bytecode;

// Looks up a dynamic template by name; a missing template is a Bug carrying the caller's message.
templatedef_t* Compiler::dynamicTemplateNamed(const std::string& name, const char* missing) const {
    templatedef_t* t = parsed_->findDynamicTemplate(name);
    if (t == nullptr) throw Bug(missing);
    return t;
}

// Spawn pushes its arguments and the template's dynamic index before kOpSpawn. Exit pushes the
// number of the dynamic process being compiled. Any other kind is treated as numof and pushes the
// template's index for kOpNumOf.
void Compiler::emitDynamicProcessKind(const expression_t& e, CodePosition pos) {
    switch (e.nodeKind()) {
    case NK_SPAWN: {
        templatedef_t* t = dynamicTemplateNamed(operandName(e.operandAt(0)), "t should not be NULL at this time");
        for (uint32_t k = 1; k < e.operandCount(); ++k) {
            const uint32_t position = k - 1;
            // Arguments beyond the template's parameter list are passed as values. A parameter
            // declared as a reference takes the argument's reference.
            const bool byReference = position < t->parameters.count() &&
                                     t->parameters.entry(position).declaredType().hasKind(NK_REF);
            if (byReference) {
                emitReference(e.operandAt(k));
            } else {
                emitValue(e.operandAt(k));
            }
        }
        program_->emit(pos, kPush, t->dynamicIndex);
        program_->emit(pos, kOpSpawn);
        return;
    }
    case NK_EXIT:
        // Only code compiled for a dynamic process can exit.
        if (currentDynamicProcess_ == nullptr) throw Bug("Attempt to exit statically instantiated component");
        program_->emit(pos, kPush, currentDynamicProcess_->getNumber());
        program_->emit(pos, kOpExit);
        return;
    default: {
        templatedef_t* t = dynamicTemplateNamed(operandName(e.operandAt(0)), "t should not be NULL at this time");
        program_->emit(pos, kPush, t->dynamicIndex);
        program_->emit(pos, kOpNumOf);
        return;
    }
    }
}

// Walks the live instances of a template with a hidden counter and stores each instance in the
// hidden variable q, which the body reaches by the process variable's name. Sum adds each body
// value to an accumulator on the stack. Forall and exists leave through one of two exit blocks,
// which push 1 or 0.
void Compiler::emitDynamicQuantifier(const expression_t& e, CodePosition pos) {
    const nodekind_t kind = e.nodeKind();
    const std::string name = operandName(e.operandAt(0));
    templatedef_t* t = dynamicTemplateNamed(operandName(e.operandAt(1)), "temp should not be NULL at this time");
    const expression_t& body = e.operandAt(2);
    const bool forall = kind == NK_DYNAMIC_FORALL;
    const bool sum = kind == NK_DYNAMIC_SUM;
    Variable* q = hidden_.take(*system_,
                               forall ? HiddenKind::Forall
                               : sum  ? HiddenKind::Sum
                                      : HiddenKind::Exists,
                               dynamicTemplate_);
    Variable* counter = hidden_.take(*system_,
                                     forall ? HiddenKind::ForallCounter
                                     : sum  ? HiddenKind::SumCounter
                                            : HiddenKind::ExistsCounter,
                                     dynamicTemplate_);
    // Registering the name lets member accesses in the body find q and the template.
    quantifierVariables_[name] = q;
    quantifierTemplates_[name] = t;

    // The counter starts at -1, so the first increment at the head gives 0.
    program_->emit(pos, kPush, counter->getId());
    program_->emit(pos, kPush, -1);
    program_->emit(pos, kStore);
    program_->emit(pos, kPop);
    const bool doubleBody = sum && isDoubleValued(body);
    std::vector<int32_t> toEnd;  // operand words of the jumps to the end
    int32_t whenDone = -1;       // where the loop goes when no instance is left (sum: the end)
    int32_t whenFalse = -1;
    if (sum) {
        if (doubleBody) {
            program_->emitDoublePush(pos, 0.0);
        } else {
            program_->emit(pos, kPush, 0);
        }
    } else {
        // The jump skips two exit blocks placed before the loop head: trueExit pushes 1 and
        // falseExit pushes 0, and each then jumps to the end.
        program_->emit(pos, kJmp, 0);
        const int32_t toHead = program_->codeSize() - 1;
        const int32_t trueExit = program_->startBlock();
        program_->emit(pos, kPush, 1);
        program_->emit(pos, kJmp, 0);
        toEnd.push_back(program_->codeSize() - 1);
        const int32_t falseExit = program_->startBlock();
        program_->emit(pos, kPush, 0);
        program_->emit(pos, kJmp, 0);
        toEnd.push_back(program_->codeSize() - 1);
        program_->patch(toHead, program_->codeSize());
        // Running out of instances means forall held for every instance and exists found none; a
        // deciding body jumps to the other exit.
        whenDone = forall ? trueExit : falseExit;
        whenFalse = forall ? falseExit : trueExit;
    }
    const int32_t head = program_->startBlock();
    // Increments the counter, asks kOpDynProcessIndex for the instance at that position and stores
    // it in q. The loop ends when that instance is -1.
    program_->emit(pos, kPush, counter->getId());
    program_->emit(pos, kPush, 1);
    program_->emit(pos, kIncrement);
    program_->emit(pos, kLoad);
    program_->emit(pos, kPush, t->dynamicIndex);
    program_->emit(pos, kOpDynProcessIndex);
    program_->emit(pos, kPush, q->getId());
    program_->emit(pos, kSwap);
    program_->emit(pos, kStore);
    program_->emit(pos, kLoad);
    program_->emit(pos, kPush, -1);
    program_->emit(pos, kEq);
    program_->emit(pos, kNot);
    program_->emit(pos, kJmpz, whenDone);
    // For sum, whenDone is still -1 here, so this operand word is patched to the end below.
    if (sum) toEnd.push_back(program_->codeSize() - 1);
    if (sum) {
        if (doubleBody) {
            emitDoubleValue(body, false);
            program_->emit(pos, kDoublePlus);
        } else {
            emitValue(body);
            program_->emit(pos, kPlus);
        }
    } else {
        // A body that yields a reference is loaded first. Exists negates it, so that a true body
        // reaches the exit through kJmpz.
        if (emitExpression(body) != nullptr) program_->emit(pos, kLoad);
        if (!forall) program_->emit(pos, kNot);
        program_->emit(pos, kJmpz, whenFalse);
    }
    program_->emit(pos, kJmp, head);
    const int32_t end = program_->startBlock();
    for (int32_t word : toEnd) program_->patch(word, end);
}

// Each access appends the member expression to the template's list and pushes its index and the
// instance held in the quantifier's hidden variable. kOpDynamicEval evaluates the expression in
// that instance, and the result is read as a double or an int according to the member's type.
void Compiler::emitDynamicMember(const expression_t& e, CodePosition pos) {
    const expression_t& member = e.operandAt(0);
    const std::string name = operandName(e.operandAt(1));
    auto bound = quantifierTemplates_.find(name);
    auto variable = quantifierVariables_.find(name);
    // A name not registered by an enclosing dynamic quantifier is a Bug.
    if (bound == quantifierTemplates_.end() || variable == quantifierVariables_.end()) {
        throw Bug("Member access through unbound process variable " + name);
    }
    templatedef_t* t = bound->second;
    t->compilerExpressions.push_back(member);
    const auto k = static_cast<int32_t>(t->compilerExpressions.size() - 1);
    program_->emit(pos, kPush, k);
    program_->emit(pos, kPush, variable->second->getId());
    program_->emit(pos, kLoad);
    program_->emit(pos, kOpDynamicEval);
    program_->emit(pos, member.typeOf().hasKind(NK_DOUBLE) ? kDoubleLoad : kLoad);
}

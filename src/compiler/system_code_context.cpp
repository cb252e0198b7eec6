/*
 * Implements the bytecode machine's hooks on a System. variables and memberExpression answer from
 * the System as it stands at the call. removeInstance and symbolicIndex first view the PublicState
 * as concrete or symbolic; the caller must supply the matching kind, and only an assert checks it.
 * Both hooks that take a process number check it with the same range test before using it.
 */
#include "compiler/system_code_context.h"

#include "runtime/concrete_state.h"
#include "runtime/process.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"
#include "runtime/system.h"

#include <cassert>
#include <string>

namespace {

// Valid numbers run from 0 up to, but not including, the static count plus the dynamic count: with
// 3 static and 2 dynamic processes, 0 to 4.
bool isProcessNumber(const System& system, int32_t process) {
    return process >= 0 && process < system.getProcessCount() + system.getDynamicProcessCount();
}

}  // namespace

VariableLists SystemCodeContext::variables() { return {system_->getStaticVariables(), system_->getDynamicVariables()}; }

Expression* SystemCodeContext::memberExpression(int32_t process, int32_t member) {
    if (!isProcessNumber(*system_, process)) return nullptr;
    const std::vector<ExpressionRef>& members = system_->getProcess(process)->memberExpressions;
    if (member < 0 || static_cast<size_t>(member) >= members.size()) return nullptr;
    return members[static_cast<size_t>(member)].get();
}

void SystemCodeContext::removeInstance(PublicState& state, int32_t process) {
    ConcreteState* concrete = state.asConcrete();
    assert(concrete != nullptr);
    if (!isProcessNumber(*system_, process)) {
        throw CannotEvaluateExpression("Process " + std::to_string(process) + " does not exist", 0, kWholeText);
    }
    const Process* p = system_->getProcess(process);
    // A negative slot falls back to the process number; e.g. slot -1 on process 4 checks slot 4
    // against the state's slot count.
    const int32_t slot = p->slot >= 0 ? p->slot : process;
    if (slot >= concrete->getSlotCount()) {
        throw CannotEvaluateExpression("Process " + std::to_string(process) + " has no slot in this state", 0,
                                       kWholeText);
    }
    concrete->removeInstance(process);
}

int32_t SystemCodeContext::symbolicIndex(PublicState& state) {
    SymbolicState* symbolic = state.asSymbolic();
    assert(symbolic != nullptr);
    return symbolic->tag;
}

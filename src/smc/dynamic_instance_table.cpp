/*
 * Builds, once per check, a per-template list of the System's dynamic processes and numbers each
 * process by its position in that list. It also resets each run's copy to share those lists with
 * no instance alive. The constructor fills the process lists once; attach leaves them intact and
 * clears only each record's live count and slots.
 */
#include "smc/dynamic_instance_table.h"

#include "runtime/runtime_errors.h"
#include "runtime/system.h"

namespace smc {

DynamicInstanceTable::DynamicInstanceTable(const System& system)
    : system_(system), records_(system.dynamicTemplates.size()) {
    for (const ProcessRef& process : system.getDynamicProcesses()) {
        const int32_t t = process->dynamicTemplateIndex;
        if (t < 0 || static_cast<size_t>(t) >= records_.size()) throw Bug("Dynamic process without a dynamic template");
        std::vector<ProcessRef>& slots = records_[static_cast<size_t>(t)].processes;
        // The position is taken before the push, so the first process of a template gets 0.
        process->poolPosition = static_cast<int32_t>(slots.size());
        slots.push_back(process);
    }
}

void DynamicInstanceTable::attach(ConcreteState& run) {
    if (empty()) return;
    run.setInstances(&records_, false);
    // A state made by the System already has a slot per dynamic process;
    // only a state from before the System gained them needs more.
    const int32_t missing = system_.getProcessCount() + system_.getDynamicProcessCount() - run.getSlotCount();
    if (missing > 0) run.growLocationVector(missing);
    // The per-run fields are cleared in the shared records, so state from the previous run does
    // not carry over into this one.
    for (DynamicInstances& record : records_) {
        record.liveCount = 0;
        record.slots.clear();
    }
    for (const ProcessRef& process : system_.getDynamicProcesses()) {
        // A process with a negative slot uses its number as the slot. Slots at or beyond the
        // state's slot count are skipped.
        const int32_t slot = process->slot >= 0 ? process->slot : process->getNumber();
        if (slot < run.getSlotCount()) run.setLocation(slot, nullptr);
    }
}

}  // namespace smc

/*
 * Implements the waiting stack's pipeline side. put pushes a successor's state and its interned
 * transition, get pops the newest entry, and the statistics provider reports the entry count under
 * id 2 once a collector arrives through the statistics property.
 */
#include "explore/waiting_stack.h"

#include "pipeline/property_values.h"
#include "runtime/intern_table.h"
#include "runtime/runtime_errors.h"

void WaitingStack::setProperty(const char* key, void* value) {
    if (key != pipeline::keys::kStatistics) return;
    setCollector(pipeline::read<pipeline::keys::kStatistics>(value));
    addStatistic(2, "Waiting stack", "Load", "states");
}

bool WaitingStack::put(Successor* successor) {
    if (successor == nullptr) return true;  // the end of a batch (priority and liveness transition stages)
    if (successor->transition == nullptr) throw Bug("WaitingStack: successor without a transition array");
    // A transition that hasNoEdge accepts is an end-of-state marker, so it is dropped rather than
    // stacked.
    if (hasNoEdge(successor->transition)) return true;
    entries_.push_back(Entry{successor->state, intern(successor->transition), ExpressionRef()});
    return true;
}

bool WaitingStack::get(Successor& successor) {
    if (entries_.empty()) return false;
    Entry& top = entries_.back();
    successor.state = top.state;
    successor.transition = top.transition;
    successor.attachment = std::move(top.attachment);
    entries_.pop_back();
    return true;
}

int32_t WaitingStack::statistic(int32_t id) {
    if (id != 2) unknownStatistic();
    return static_cast<int32_t>(size());
}

void WaitingStack::clearStack() {
    entries_.clear();
    entries_.shrink_to_fit();
}

/*
 * For each transition it records the live dynamic instance slots, and the value sink evaluates the
 * expression into before_ on the post-delay state. The next stage then executes the transition. If
 * a recorded slot has lost its location, before_ is copied to the owner's output and the flag is
 * raised. Until setProperty has seen a System with dynamic templates, every successor goes
 * straight on.
 */
#include "smc/exit_value.h"

#include "pipeline/property_values.h"
#include "runtime/concrete_state.h"
#include "runtime/runtime_errors.h"
#include "runtime/system.h"

namespace smc {

// The sink writes each evaluated value into before_, which is copied out only when an instance
// ends.
ExitValue::ExitValue() : value_(new ConcreteValue()) { value_->setOutput(&before_); }

void ExitValue::setProperty(const char* key, void* value) {
    namespace keys = pipeline::keys;
    if (key == keys::kSystem) {
        System* system = pipeline::read<keys::kSystem>(value);
        dynamicTemplates_ = system != nullptr ? static_cast<int32_t>(system->dynamicTemplates.size()) : 0;
    }
    value_->setProperty(key, value);
}

// Pre: the successor's state is the state after the delay.
bool ExitValue::put(ConcreteSuccessor* successor) {
    if (sink_ == nullptr) throw Bug("Exit value stage without a next stage");
    // A successor with a negative process, or a model without dynamic templates, goes on without
    // being observed.
    if (dynamicTemplates_ == 0 || successor->process < 0) return sink_->put(successor);
    ConcreteState& state = *successor->state;
    noteLiveInstances(state);
    if (liveSlots_.empty()) return sink_->put(successor);
    // The expression is evaluated before the next stage's put, because that stage changes the
    // state in place.
    value_->put(&state);
    const bool result = sink_->put(successor);
    if (someInstanceEnded(state)) {
        if (valueOut_ != nullptr) *valueOut_ = before_;
        if (kept_ != nullptr) *kept_ = true;
    }
    return result;
}

void ExitValue::noteLiveInstances(ConcreteState& state) {
    liveSlots_.clear();
    for (int32_t t = 0; t < dynamicTemplates_; ++t) {
        for (const int32_t slot : state.getLiveInstances(t)) liveSlots_.push_back(slot);
    }
}

// An ended instance leaves its slot without a location.
bool ExitValue::someInstanceEnded(ConcreteState& state) const {
    for (const int32_t slot : liveSlots_) {
        if (state.getLocation(slot) == nullptr) return true;
    }
    return false;
}

}  // namespace smc

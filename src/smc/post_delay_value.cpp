/*
 * Feeds each state after a delay to the value sink, raises the owner's flag, then forwards the
 * successor.
 */
#include "smc/post_delay_value.h"

#include "runtime/runtime_errors.h"

namespace smc {

bool PostDelayValue::put(ConcreteSuccessor* successor) {
    if (sink_ == nullptr) throw Bug("Post-delay value stage without a next stage");
    if (successor->process >= 0) {
        value_->put(successor->state);
        if (written_ != nullptr) *written_ = true;
    }
    return sink_->put(successor);
}

}  // namespace smc

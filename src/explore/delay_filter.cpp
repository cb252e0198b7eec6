/*
 * Lets time pass in each arriving state unless a counted process is urgent or committed or an
 * urgent synchronisation is enabled, then applies the location invariants and forwards the
 * successor only when they hold.
 */
#include "explore/delay_filter.h"

#include "explore/state_release.h"
#include "pipeline/property_values.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"
#include "runtime/system.h"

void DelayFilter::setProperty(const char* key, void* value) {
    if (key == pipeline::keys::kActiveProc) {
        mask_ = reinterpret_cast<const uint8_t*>(pipeline::read<pipeline::keys::kActiveProc>(value));
    }
}

bool DelayFilter::put(Successor* successor) {
    if (successor == nullptr) throw Bug("The delay filter received the end of a batch");
    SymbolicState* state = successor->state;
    const bool holds = keptOrReleased(*state, [&] {
        if (!state->hasUrgentOrCommittedMasked(mask_) && !state->isUrgentSyncEnabled(-1, mask_)) state->delay();
        return state->getSystem()->checkInvariants(*state, mask_);
    });
    // A false result means keptOrReleased already released the state, so it is neither forwarded
    // nor touched again.
    if (!holds) return false;
    return sink_->put(successor);
}

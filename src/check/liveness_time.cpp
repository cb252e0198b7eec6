#include "check/liveness_time.h"

#include "runtime/symbolic_state.h"
#include "runtime/system.h"

#include <vector>

namespace liveness {

bool canDelay(SymbolicState& state) {
    return !state.hasUrgentOrCommitted(-1) && !state.isUrgentSyncEnabled(-1, nullptr);
}

void toPastIn(SymbolicState& state, dbm::fed_t& zone) {
    if (!canDelay(state)) return;
    System* system = state.getSystem();
    if (!system->flags.clockRates) {
        zone.toPast();
        return;
    }
    // Stopped-clock bits for the one call: on the stack for up to 256 clocks.
    const auto words = static_cast<size_t>(system->getClockWords());
    uint32_t local[16] = {};
    std::vector<uint32_t> heap;
    uint32_t* bits = local;
    if (2 * words > 16) {
        heap.assign(2 * words, 0u);
        bits = heap.data();
    }
    if (system->getStoppedClocks(state, bits)) {
        zone.toPastExcept(bits);
    } else {
        zone.toPast();
    }
}

}  // namespace liveness

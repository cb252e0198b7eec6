#include "check/liveness_time.h"

#include "runtime/symbolic_state.h"
#include "runtime/system.h"

#include <vector>

namespace liveness {

bool canDelay(SymbolicState& state) {
    return !state.hasUrgentOrCommitted(-1) && !state.isUrgentSyncEnabled(-1, nullptr);
}

namespace {

// Moves zone along time in state: toAll when no clock stands still, else
// toExcept with the stopped-clock bits.
template <typename All, typename Except>
void moveInTime(SymbolicState& state, All toAll, Except toExcept) {
    System* system = state.getSystem();
    if (!system->flags.clockRates) {
        toAll();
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
        toExcept(bits);
    } else {
        toAll();
    }
}

}  // namespace

void toPastIn(SymbolicState& state, dbm::fed_t& zone) {
    if (!canDelay(state)) return;
    moveInTime(
        state, [&zone] { zone.toPast(); }, [&zone](const uint32_t* bits) { zone.toPastExcept(bits); });
}

void toFutureIn(SymbolicState& state, dbm::fed_t& zone) {
    moveInTime(
        state, [&zone] { zone.toFuture(); }, [&zone](const uint32_t* bits) { zone.toFutureExcept(bits); });
}

}  // namespace liveness

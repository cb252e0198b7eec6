/*
 * Decides in initialise which synchronisation values are multi-way CSP channels and which process
 * slots take part in each. For every state it collects enabled CSP edges into the send lists. It
 * then emits one combined transition per choice of an edge from each participant. Edges on other
 * values are emitted during the scan as internal moves, and blocked rejects a channel when a live
 * participant offers no edge.
 */
#include "explore/transition_filter_csp.h"

#include "runtime/channel_table.h"
#include "runtime/location.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"

namespace {

bool hasBit(const std::vector<uint32_t>& bits, int32_t v) {
    // Bit v lives in word v / 32 at position v % 32; a word past the end counts as a clear bit.
    const auto word = static_cast<size_t>(v >> 5);
    return word < bits.size() && ((bits[word] >> (v & 31)) & 1u) != 0;
}

}  // namespace

void CSPTransitionFilter::initialise() {
    if (!system_) throw Bug("A transition filter was initialised without a system");
    // Only the send lists are used here, so receive capacities stay zero.
    layoutBuffers(true);
    slots_ = 0;
    const int32_t processes = system_->getProcessCount() + system_->getDynamicProcessCount();
    ensureSlots(processes);
    const int32_t channels = getChannelCount();
    // There is one bit for each value 0..channels: 40 channels give (41 + 31) / 32 = 2 words.
    cspSet_.assign(static_cast<size_t>(channels + 1 + 31) / 32, 0u);
    alphabet_.assign(static_cast<size_t>(channels) + 1, {});
    for (int32_t v = 1; v <= channels; ++v) {
        for (int32_t p = 0; p < processes; ++p) {
            if (hasBit(system_->getProcess(p)->getCspChannels(), v)) alphabet_[v].push_back(p);
        }
        if (alphabet_[v].size() >= 2) cspSet_[v >> 5] |= 1u << (v & 31);
    }
}

bool CSPTransitionFilter::put(SymbolicState* state) {
    try {
        const bool committed = beginState(*state);
        if (scan(*state, committed)) {
            for (int32_t v = 1; v <= static_cast<int32_t>(edges_.getChannelCount()); ++v) {
                if (!edges_.senders(v - 1).empty()) synchronise(v, *state, committed);
            }
        }
    } catch (...) {
        successor_.attachment.reset();
        state->release();
        throw;
    }
    return endState();
}

bool CSPTransitionFilter::scan(SymbolicState& state, bool committed) {
    bool csp = false;
    const int32_t slots = state.getSlotCount();
    for (int32_t slot = 0; slot < slots; ++slot) {
        const Location* location = state.getLocation(slot);
        if (location == nullptr) continue;
        for (const EdgeRef& ref : processOf(slot)->getOutgoing(location->getLocalIndex())) {
            Edge* edge = ref.get();
            if (!edge->isDataEnabled(state)) continue;
            const int32_t v = syncValue(edge, state);
            if (!acceptSync(edge, v)) continue;
            if (isCspChannel(v)) {
                edges_.addSender(v - 1, edge);
                csp = true;
            } else {
                // Values outside the CSP set, including 0 and negative values, are offered as
                // internal moves.
                internalMove(edge, committed);
            }
        }
    }
    return csp;
}

void CSPTransitionFilter::synchronise(int32_t v, SymbolicState& state, bool committed) {
    const std::span<Edge* const> edges = edges_.senders(v - 1);
    bool involvesCommitted = false;
    // No process is left out, since every participant must supply one edge.
    const uint32_t groups = groupByProcess(edges, nullptr, involvesCommitted);
    if (blocked(v, state, edges, groups)) return;
    if (committed && !involvesCommitted) return;
    emitCombinations(edges, groups, 0, v - 1);
}

// The groups follow the slots in ascending order, as the alphabet does.
bool CSPTransitionFilter::blocked(int32_t v, SymbolicState& state, std::span<Edge* const> edges,
                                  uint32_t groups) const {
    uint32_t g = 0;
    for (int32_t slot : alphabet_[v]) {
        // Slots beyond the state, or without a current location, are not live and do not block.
        if (slot >= state.getSlotCount() || state.getLocation(slot) == nullptr) continue;
        while (g < groups && edges[groupBegin_[g]]->getProcess()->getNumber() < slot) ++g;
        // Both lists ascend, so g only moves forward. For example, alphabet 0, 2 with groups for
        // processes 0 and 1 reaches slot 2, finds no group, and the channel is blocked.
        if (g == groups || edges[groupBegin_[g]]->getProcess()->getNumber() != slot) return true;
    }
    return false;
}

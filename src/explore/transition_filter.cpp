/*
 * Turns one symbolic state into the batch of discrete transitions it enables and pushes them, then
 * an end-of-state marker, to the next element. put runs the steps in order: beginState resets the
 * per-state buffers, then scan evaluates data guards. scan emits internal moves at once and files
 * synchronising edges by channel; afterwards each channel with senders yields handshakes or
 * broadcast combinations. All successors share one Successor object and one transition buffer,
 * rewritten before each emit.
 */
#include "explore/transition_filter.h"

#include "pipeline/property_values.h"
#include "runtime/channel_table.h"
#include "runtime/location.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"

#include "base/exceptions.h"

#include <algorithm>
#include <sstream>
#include <string>

void TransitionFilter::setProperty(const char* key, void* value) {
    if (key == pipeline::keys::kSystem) system_ = pipeline::read<pipeline::keys::kSystem>(value);
}

bool TransitionFilter::acceptSync(Edge*, int32_t) { return true; }

void TransitionFilter::initialise() {
    if (!system_) throw Bug("A transition filter was initialised without a system");
    layoutBuffers(false);
    slots_ = 0;
    ensureSlots(system_->getProcessCount() + system_->getDynamicProcessCount());
}

// A process sits in one location at a time, so its need on a channel is the largest count over its
// locations, not their sum. For example, locations with 2 and 1 sends on channel c give 2, and two
// such processes give a capacity of 4.
void TransitionFilter::layoutBuffers(bool sendsOnly) {
    const auto channels = static_cast<size_t>(getChannelCount());
    std::vector<uint32_t> sendCapacity(channels, 0);
    std::vector<uint32_t> receiveCapacity(channels, 0);
    std::vector<uint32_t> sendMax(channels);
    std::vector<uint32_t> receiveMax(channels);
    std::vector<uint32_t> sends(channels);
    std::vector<uint32_t> receives(channels);
    const int32_t processes = system_->getProcessCount() + system_->getDynamicProcessCount();
    for (int32_t p = 0; p < processes; ++p) {
        const Process* process = system_->getProcess(p);
        std::fill(sendMax.begin(), sendMax.end(), 0);
        std::fill(receiveMax.begin(), receiveMax.end(), 0);
        for (const Location* location : process->getLocations()) {
            if (location == nullptr) continue;
            std::fill(sends.begin(), sends.end(), 0);
            std::fill(receives.begin(), receives.end(), 0);
            for (const EdgeRef& edge : process->getOutgoing(location->getLocalIndex())) {
                for (int32_t v : edge->getChannels()) {
                    // Value v > 0 sends on channel index v - 1 and v < 0 receives on -v - 1; for v
                    // == 0 the subtraction wraps, but the test below skips it.
                    const auto c = static_cast<size_t>(v < 0 ? -v : v) - 1;
                    if (v == 0 || c >= channels) continue;
                    ++(v > 0 ? sends : receives)[c];
                }
            }
            for (size_t c = 0; c < channels; ++c) {
                sendMax[c] = std::max(sendMax[c], sends[c]);
                receiveMax[c] = std::max(receiveMax[c], receives[c]);
            }
        }
        for (size_t c = 0; c < channels; ++c) {
            sendCapacity[c] += sendMax[c];
            if (!sendsOnly) receiveCapacity[c] += receiveMax[c];
        }
    }
    edges_.layout(sendCapacity, receiveCapacity);
}

void TransitionFilter::ensureSlots(int32_t slots) {
    if (slots <= slots_) return;
    slots_ = slots;
    // Handshakes and beginState always address entries 0..2, hence the minimum of 3; slots + 1
    // leaves room for one edge per slot and a null terminator.
    transition_.assign(static_cast<size_t>(std::max(3, slots + 1)), nullptr);
    groupBegin_.assign(static_cast<size_t>(slots), 0);
    groupCount_.assign(static_cast<size_t>(slots), 0);
}

bool TransitionFilter::beginState(SymbolicState& state) {
    ensureSlots(state.getSlotCount());
    edges_.clear();
    // Clearing entries 1 and 2 makes an internal move, which writes only entry 0, read as a
    // one-edge transition; otherwise a handshake from the previous state would remain in them.
    transition_[1] = nullptr;
    transition_[2] = nullptr;
    state_ = &state;
    return state.hasCommittedLocation();
}

Process* TransitionFilter::processOf(int32_t slot) const {
    if (slot >= system_->getProcessCount() + system_->getDynamicProcessCount()) {
        throw Bug("A state has a process slot that its system does not know");
    }
    return system_->getProcess(slot);
}

int32_t TransitionFilter::syncValue(Edge* edge, SymbolicState& state) const {
    const int32_t v = edge->syncValue(state);
    const auto channels = static_cast<int32_t>(edges_.getChannelCount());
    // A value of 0 is internal, and a magnitude up to the channel count is a channel number;
    // anything larger would index past the edge lists.
    if (v > channels || v < -channels) {
        throw Bug("A synchronisation names a channel outside the channel table");
    }
    return v;
}

bool TransitionFilter::emit() {
    successor_.state = state_;
    successor_.transition = transition_.data();
    successor_.attachment.reset();
    return sink_->put(&successor_);
}

void TransitionFilter::internalMove(Edge* edge, bool committed) {
    if (committed && !edge->getSource()->isCommitted()) return;
    transition_[0] = edge;
    emit();
}

uint32_t TransitionFilter::multiplyChoices(uint32_t product, uint32_t factor, int32_t channel) const {
    // Widening to 64 bits detects overflow: 70000 × 70000 = 4.9e9 exceeds UINT32_MAX and throws
    // with the full state printed. channel is an index, hence + 1 for the channel's number.
    const uint64_t wide = static_cast<uint64_t>(product) * factor;
    if (wide <= UINT32_MAX) return static_cast<uint32_t>(wide);
    std::ostringstream text;
    state_->printFull(text, nullptr);
    throw SuccessorException(text.str().c_str(), getChannel(channel + 1).name.c_str(),
                             "$Combinatorial_explosion_caused_overflow");
}

bool TransitionFilter::endState() {
    // A null first entry makes the transition empty, which marks the end of this state's batch.
    transition_[0] = nullptr;
    successor_.state = state_;
    successor_.transition = transition_.data();
    successor_.attachment.reset();
    return sink_->put(&successor_);
}

bool TransitionFilter::put(SymbolicState* state) {
    try {
        const bool committed = beginState(*state);
        bool sender = false;
        // Internal moves are emitted during the scan, so they precede every synchronisation in the
        // batch.
        scan(*state, committed, sender);
        if (sender) {
            for (int32_t c = 0; c < static_cast<int32_t>(edges_.getChannelCount()); ++c) {
                if (edges_.senders(c).empty()) continue;
                // A broadcast sender fires even with no receivers, while a handshake needs at
                // least one.
                if (getChannel(c + 1).broadcast) {
                    broadcasts(c, committed);
                } else if (!edges_.receivers(c).empty()) {
                    handshakes(c, committed);
                }
            }
            transition_[2] = nullptr;
        }
    } catch (...) {
        // On this path no end-of-state marker will hand the state over, so the attachment is
        // dropped and the state released before rethrowing.
        successor_.attachment.reset();
        state->release();
        throw;
    }
    return endState();
}

void TransitionFilter::scan(SymbolicState& state, bool committed, bool& sender) {
    const int32_t slots = state.getSlotCount();
    for (int32_t slot = 0; slot < slots; ++slot) {
        const Location* location = state.getLocation(slot);
        if (location == nullptr) continue;
        for (const EdgeRef& ref : processOf(slot)->getOutgoing(location->getLocalIndex())) {
            Edge* edge = ref.get();
            if (!edge->isDataEnabled(state)) continue;
            const int32_t v = syncValue(edge, state);
            if (!acceptSync(edge, v)) continue;
            if (v < 0) {
                edges_.addReceiver(-v - 1, edge);
            } else if (v > 0) {
                edges_.addSender(v - 1, edge);
                sender = true;
            } else {
                internalMove(edge, committed);
            }
        }
    }
}

void TransitionFilter::handshakes(int32_t channel, bool committed) {
    for (Edge* out : edges_.senders(channel)) {
        for (Edge* in : edges_.receivers(channel)) {
            if (in->getProcess() == out->getProcess()) continue;
            // Under the committed rule, at least one of the two partners must leave a committed
            // location.
            if (committed && !out->getSource()->isCommitted() && !in->getSource()->isCommitted()) continue;
            transition_[0] = out;
            transition_[1] = in;
            transition_[2] = nullptr;
            emit();
        }
    }
}

// Edges of one process are contiguous because scan collects them slot by slot. For example,
// receivers from processes A, A, B give 2 groups with begins 0, 2 and counts 2, 1.
uint32_t TransitionFilter::groupByProcess(std::span<Edge* const> edges, const Process* leftOut, bool& committed) {
    uint32_t groups = 0;
    const Process* current = nullptr;
    for (uint32_t i = 0; i < edges.size(); ++i) {
        Edge* edge = edges[i];
        if (edge->getProcess() == leftOut) continue;
        if (edge->getProcess() != current) {
            // The edges come from distinct slots of the state, so groups < slots_.
            if (groups == groupBegin_.size()) throw Bug("More synchronising processes than process slots");
            current = edge->getProcess();
            committed |= edge->getSource()->isCommitted();
            groupBegin_[groups] = i;
            groupCount_[groups++] = 0;
        }
        ++groupCount_[groups - 1];
    }
    return groups;
}

void TransitionFilter::emitCombinations(std::span<Edge* const> edges, uint32_t groups, uint32_t first,
                                        int32_t channel) {
    // first + groups <= slots_ < the buffer's length: one edge per slot at most.
    if (transition_.size() < first + groups + 1) throw Bug("A synchronisation has more edges than process slots");
    uint32_t total = 1;
    for (uint32_t g = 0; g < groups; ++g) total = multiplyChoices(total, groupCount_[g], channel);
    // Each k is read as a mixed-radix number whose digit g has base groupCount_[g]. For example,
    // counts 2, 3 give 6 combinations, and k = 4 picks edge 0 of group 0 and edge 2 of group 1.
    for (uint32_t k = 0; k < total; ++k) {
        uint32_t rest = k;
        for (uint32_t g = 0; g < groups; ++g) {
            transition_[first + g] = edges[groupBegin_[g] + rest % groupCount_[g]];
            rest /= groupCount_[g];
        }
        transition_[first + groups] = nullptr;
        emit();
    }
}

void TransitionFilter::broadcasts(int32_t channel, bool committed) {
    const std::span<Edge* const> receivers = edges_.receivers(channel);
    for (Edge* out : edges_.senders(channel)) {
        // The sender's own location counts toward the committed rule, and groupByProcess ORs in
        // each receiving process's location.
        bool involvesCommitted = out->getSource()->isCommitted();
        // Receiving edges of the sender's own process are left out. With no other willing process,
        // groups is 0 and the single combination is the sender alone.
        const uint32_t groups = groupByProcess(receivers, out->getProcess(), involvesCommitted);
        if (committed && !involvesCommitted) continue;
        transition_[0] = out;
        emitCombinations(receivers, groups, 1, channel);
    }
}

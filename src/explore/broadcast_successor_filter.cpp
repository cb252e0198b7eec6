/*
 * Filters successors so that broadcasts with receivers are buffered per batch as groups of
 * regions. Each further edge of a broadcast either narrows those regions (a mandatory edge) or
 * splits them (a receiver). At the end of the batch, flush reconciles the groups of the same
 * sender and value, then emits one successor per surviving region. Every region comes from pool_
 * and goes back to it. Vectors hold null in place of regions already handed on, so dropAll can
 * give back every region and release every held state exactly once after an exception.
 */
#include "explore/broadcast_successor_filter.h"

#include "pipeline/property_values.h"
#include "runtime/channel_table.h"
#include "runtime/connectives.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"
#include "runtime/system.h"

#include <utility>

SuccessorFilterBroadcast::~SuccessorFilterBroadcast() { dropAll(); }

void SuccessorFilterBroadcast::setProperty(const char* key, void* value) {
    if (key == pipeline::keys::kSystem) {
        System* system = pipeline::read<pipeline::keys::kSystem>(value);
        system_ = system;
        // The cached negations are keyed by edges of the previous system.
        negatedGuards_.clear();
        if (system != nullptr) {
            // For example, 3 static and 1 dynamic process slots give a room of 5 edges, the last
            // one being the terminator.
            pool_.setEdgeRoom(static_cast<size_t>(system->getProcessCount() + system->getDynamicProcessCount()) + 1);
        }
        return;
    }
    SuccessorFilter::setProperty(key, value);
}

bool SuccessorFilterBroadcast::put(Successor* successor) {
    if (successor == nullptr || hasNoEdge(successor->transition)) return flush();
    Edge* sender = edgesOf(successor->transition)[0];
    const int32_t v = senderValue(*successor, sender);
    // Receivers, edges without a synchronisation, and non-broadcast channels take the plain path
    // right away.
    if (v <= 0 || !getChannel(v).broadcast) {
        if (!applyGuards(*successor)) return false;
        return apply(*successor);
    }
    if (!senderEnabled(*successor, sender)) return false;
    // A broadcast with no receivers needs no splitting and is applied at once.
    if (successor->transition[1] == nullptr) return apply(*successor);
    return buffer(*successor, v);
}

int32_t SuccessorFilterBroadcast::senderValue(Successor& successor, Edge* sender) {
    if (sender->getSync() == nullptr) return 0;
    try {
        const int32_t v = sender->getSync()->evaluate(*successor.state);
        // Valid values lie from minus the channel count to plus the channel count.
        if (v > getChannelCount() || v < -getChannelCount()) {
            throw Bug("A synchronisation names a channel outside the channel table");
        }
        return v;
    } catch (...) {
        successor.state->release();
        throw;
    }
}

bool SuccessorFilterBroadcast::senderEnabled(Successor& successor, Edge* sender) {
    SymbolicState* state = successor.state;
    bool enabled = false;
    try {
        enabled = sender->isEnabled(*state) && (!successor.attachment || successor.attachment->evaluate(*state) != 0);
    } catch (...) {
        state->release();
        throw;
    }
    if (!enabled) state->release();
    return enabled;
}

SuccessorFilterBroadcast::Group& SuccessorFilterBroadcast::newGroup() {
    // groups_ only grows, and later batches reuse its entries.
    if (groupCount_ == groups_.size()) groups_.emplace_back();
    Group& group = groups_[groupCount_++];
    group.regions.clear();
    group.source = nullptr;
    group.sender = nullptr;
    group.value = 0;
    return group;
}

// The state joins the batch at once, so that an exception below releases it
// with the rest of the batch.
bool SuccessorFilterBroadcast::buffer(Successor& successor, int32_t value) {
    SymbolicState& state = *successor.state;
    Group& group = newGroup();
    group.source = &state;
    group.sender = edgesOf(successor.transition)[0];
    group.value = value;
    try {
        BroadcastHelper* first = pool_.take();
        group.regions.push_back(first);
        first->zone = state.zone;
        first->edges.push_back(group.sender);
        first->attachment = successor.attachment;
        // Each further edge narrows or splits the regions one after another.
        for (Transition e = successor.transition + 1; *e != nullptr; ++e) addEdge(group, edgesOf(e)[0], state);
    } catch (...) {
        dropAll();
        throw;
    }
    return true;
}

void SuccessorFilterBroadcast::addEdge(Group& group, Edge* edge, SymbolicState& scratch) {
    // An edge with a positive synchronisation value must take part, and any other edge is treated
    // as a receiver.
    const int32_t v = edge->syncValue(scratch);
    rebuilt_.clear();
    if (v > 0) {
        addMandatory(group, edge, scratch);
    } else {
        addReceiver(group, edge, scratch);
    }
    // rebuilt_ becomes the group's regions. The old vector, now holding only nulls, is cleared at
    // the next addEdge.
    group.regions.swap(rebuilt_);
}

// An edge that must take part: regions where its guard fails are dropped.
void SuccessorFilterBroadcast::addMandatory(Group& group, Edge* edge, SymbolicState& scratch) {
    for (BroadcastHelper*& region : group.regions) {
        scratch.zone = region->zone;
        // isEnabled narrows scratch.zone to the edge's guard.
        if (edge->isEnabled(scratch) && !scratch.zone.isEmpty()) {
            region->zone = scratch.zone;
            region->edges.push_back(edge);
            rebuilt_.push_back(region);
        } else {
            pool_.give(region);
        }
        // Nulled so that dropAll does not give the region back a second time.
        region = nullptr;
    }
}

// A receiver takes part where its guard holds: a region it covers partly is
// split into the part without it (with the negated guard attached) followed
// by the part with it.
void SuccessorFilterBroadcast::addReceiver(Group& group, Edge* edge, SymbolicState& scratch) {
    for (BroadcastHelper*& region : group.regions) {
        BroadcastHelper* kept = region;
        region = nullptr;
        rebuilt_.push_back(kept);
        scratch.zone = kept->zone;
        if (!edge->isEnabled(scratch) || scratch.zone.isEmpty()) continue;
        // A region that lies wholly inside the guard just gains the edge, with no split.
        if (kept->zone.isIncludedIn(scratch.zone)) {
            kept->edges.push_back(edge);
            continue;
        }
        // The duplicate copies the edges and attachment before the receiver is appended.
        BroadcastHelper* with = pool_.duplicate(*kept);
        rebuilt_.push_back(with);
        with->zone = scratch.zone;
        with->edges.push_back(edge);
        // The kept part loses the guarded zone and is merged back into fewer zones.
        kept->zone.subtractAll(scratch.zone);
        kept->zone.absorbAndMerge(0, 0);
        kept->attachment = makeConjunction(kept->attachment, negatedGuard(edge));
    }
}

const ExpressionRef& SuccessorFilterBroadcast::negatedGuard(const Edge* edge) {
    ExpressionRef& negation = negatedGuards_[edge];
    // Made on first use and reused for every later split by the same edge.
    if (!negation) negation = edge->getGuard()->negate();
    return negation;
}

bool SuccessorFilterBroadcast::flush() {
    if (groupCount_ == 0) return false;
    try {
        // Reconciling needs at least two groups to compare.
        if (groupCount_ >= 2) reconcile();
        for (size_t i = 0; i < groupCount_; ++i) emitGroup(groups_[i]);
    } catch (...) {
        dropAll();
        throw;
    }
    // The batch is reset only after every group has been emitted.
    groupCount_ = 0;
    return false;
}

void SuccessorFilterBroadcast::reconcile() {
    for (size_t i = 0; i < groupCount_; ++i) {
        std::vector<BroadcastHelper*>& regions = groups_[i].regions;
        size_t kept = 0;
        for (BroadcastHelper* region : regions) {
            // Surviving regions are compacted in place, and the rest go back to the pool.
            if (survives(i, *region)) {
                regions[kept++] = region;
            } else {
                pool_.give(region);
            }
        }
        regions.resize(kept);
    }
}

bool SuccessorFilterBroadcast::survives(size_t i, BroadcastHelper& r) {
    const Group& own = groups_[i];
    for (size_t j = 0; j < groupCount_; ++j) {
        const Group& other = groups_[j];
        // Only groups with the same sender edge and the same channel value are compared.
        if (j == i || other.sender != own.sender || other.value != own.value) continue;
        for (const BroadcastHelper* s : other.regions) {
            // A region s whose processes r also covers does not cut r. Otherwise r loses s's zone,
            // and r dies once nothing of its zone is left.
            if (r.coversProcessesOf(*s)) continue;
            r.zone.subtractAll(s->zone);
            if (r.zone.isEmpty()) return false;
            r.zone.absorbAndMerge(0, 0);
        }
    }
    for (size_t j = 0; j < groupCount_; ++j) {
        const Group& other = groups_[j];
        if (j == i || other.sender != own.sender || other.value != own.value) continue;
        for (const BroadcastHelper* q : other.regions) {
            // A region with the same edges whose zone includes r's makes r a duplicate.
            if (q->sameEdges(r) && r.zone.isIncludedIn(q->zone)) return false;
        }
    }
    return true;
}

// Every region but the last gets a copy of the source's discrete part; the
// last one takes the source state itself.
void SuccessorFilterBroadcast::emitGroup(Group& group) {
    if (group.regions.empty()) {
        // A group whose regions all died gives back its source state.
        SymbolicState* source = std::exchange(group.source, nullptr);
        source->release();
        return;
    }
    const size_t last = group.regions.size() - 1;
    for (size_t k = 0; k <= last; ++k) {
        BroadcastHelper* region = group.regions[k];
        // Clones are made while the source is still held, and the last region takes the source
        // itself.
        SymbolicState* state = k < last ? group.source->cloneDiscrete() : std::exchange(group.source, nullptr);
        state->zone = region->zone;
        region->terminate();
        Successor successor(state, region->transition(), region->attachment);
        // Nulled before apply, so a throw leaves no second reference for dropAll.
        group.regions[k] = nullptr;
        try {
            apply(successor);
        } catch (...) {
            pool_.give(region);
            throw;
        }
        pool_.give(region);
    }
}

void SuccessorFilterBroadcast::dropAll() {
    for (size_t i = 0; i < groupCount_; ++i) {
        Group& group = groups_[i];
        for (BroadcastHelper* region : group.regions) {
            if (region != nullptr) pool_.give(region);
        }
        group.regions.clear();
        // Only sources not yet handed on are released.
        if (group.source != nullptr) std::exchange(group.source, nullptr)->release();
    }
    groupCount_ = 0;
    // After a throw inside addEdge, rebuilt_ may still hold regions that are not in any group.
    for (BroadcastHelper* region : rebuilt_) {
        if (region != nullptr) pool_.give(region);
    }
    rebuilt_.clear();
}

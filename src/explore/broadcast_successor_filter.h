// SuccessorFilterBroadcast: the successor filter for systems with clock
// guards on broadcast-receiving edges. A receiver takes part in a broadcast
// exactly where its guard holds, so one enumerated broadcast splits the zone
// into regions, each with its own set of receivers; the regions of a whole
// batch are decided together at its end (null successor or end-of-state
// marker), where regions that leave out a process some other combination of
// the same sender lets take part lose that part of their zone, and duplicate
// regions are dropped.
//
// Successors that are not broadcasts with receivers are handled at once as by
// SuccessorFilter (clock guards, then apply). A broadcast with receivers is
// buffered as a group: its sender's guard and attachment restrict the zone,
// which then moves into the group's first region; each further edge splits or
// narrows the regions (see put).
//
// Representation: the groups of the current batch (regions, the source state
// whose zone moved into them, the sender edge and its channel value); a pool
// of regions whose edge room is every process slot + 1 (from
// "verifier:SYSTEM"); the negated receiver guards, made once per edge. The
// regions and group vectors are recycled, so a batch allocates only the
// conjunctions of a region that two receivers split.
//
// Regions are compared across the groups of one sender edge (a channel may
// have several senders; the broadcasts of another sender are unrelated).
//
// Ownership: a buffered state belongs to the filter until the flush hands it
// on or releases it; an exception releases every state the filter holds.
#pragma once

#include "explore/broadcast_helper.h"
#include "explore/successor_filter.h"

#include "runtime/system.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class SuccessorFilterBroadcast : public SuccessorFilter {
public:
    static SuccessorFilterBroadcast* create() { return new SuccessorFilterBroadcast(); }
    ~SuccessorFilterBroadcast() override;

    // Reads the keys of SuccessorFilter and "verifier:SYSTEM".
    void setProperty(const char* key, void* value) override;
    // A null successor or the end-of-state marker flushes the batch (answers
    // false); other successors answer whether they were taken.
    bool put(Successor* successor) override;

    size_t getEdgeRoom() const { return pool_.getEdgeRoom(); }
    size_t getBufferedCount() const { return groupCount_; }

private:
    struct Group {
        std::vector<BroadcastHelper*> regions;
        SymbolicState* source = nullptr;
        Edge* sender = nullptr;
        int32_t value = 0;
    };

    SuccessorFilterBroadcast() = default;

    // The sender's synchronisation value; releases the state on a throw.
    static int32_t senderValue(Successor& successor, Edge* sender);
    // The sender's clock guard and the attachment; false (state released)
    // when either fails.
    static bool senderEnabled(Successor& successor, Edge* sender);
    // Steps of put for a broadcast with receivers; the state is the filter's.
    bool buffer(Successor& successor, int32_t value);
    void addEdge(Group& group, Edge* edge, SymbolicState& scratch);
    void addMandatory(Group& group, Edge* edge, SymbolicState& scratch);
    void addReceiver(Group& group, Edge* edge, SymbolicState& scratch);
    Group& newGroup();
    // The negation of a receiver's guard, made once per edge.
    const ExpressionRef& negatedGuard(const Edge* edge);

    bool flush();
    void reconcile();
    // Whether region r of group i survives the regions of the other groups.
    bool survives(size_t i, BroadcastHelper& r);
    void emitGroup(Group& group);
    // Gives back every region and releases every state still held.
    void dropAll();

    SystemRef system_;
    BroadcastRegionPool pool_;
    std::vector<Group> groups_;
    size_t groupCount_ = 0;
    std::vector<BroadcastHelper*> rebuilt_;
    std::unordered_map<const Edge*, ExpressionRef> negatedGuards_;
};

// TransitionFilter: the first element of a symbolic successor chain. Given a
// state it hands downstream one Successor per transition enabled in the
// state's discrete part (internal moves, handshakes, broadcasts), then the
// end-of-state marker (a Successor whose transition is empty).
//
// Only data guards are evaluated here; clock guards, updates and invariants
// belong to the successor and delay filters, priorities to the priority
// filter. Every Successor of a batch carries the input state itself and the
// filter's own transition buffer, both valid during the downstream put only;
// a copying element (copy or priority filter) must follow.
//
// Order of a batch: internal moves as the scan meets them (process slots in
// order, edges in the location's order); then the synchronisations channel
// by channel in channel order: handshakes sender by sender, receiver by
// receiver; broadcasts sender by sender with every combination of one
// receiving edge per willing process, the lowest process slot varying
// fastest. In a state with a committed location only moves that involve a
// committed process are offered.
//
// Representation: the System (counted); the per-channel edge lists
// (SyncEdgeBuffers); the transition buffer (slot count + 1 entries, at least
// 3); the broadcast grouping arrays (one entry per process slot). All are
// sized in initialise from every process slot the System knows (static and
// dynamic instances) and grown, checked, when a state has more slots, so a
// put allocates nothing in the normal course.
//
// Ownership: the input state belongs to this filter until the end-of-state
// marker hands it downstream; an exception that leaves put before that
// releases it.
#pragma once

#include "explore/transition_filter_buffers.h"
#include "pipeline/filter.h"
#include "pipeline/successor.h"
#include "runtime/system.h"

#include <cstdint>
#include <span>
#include <vector>

class SymbolicState;

class TransitionFilter : public pipeline::AbstractFilter<SymbolicState, Successor> {
public:
    static TransitionFilter* create() { return new TransitionFilter(); }

    // Reads "verifier:SYSTEM" only.
    void setProperty(const char* key, void* value) override;
    // Sizes the buffers from the System. Throws Bug without a System.
    void initialise() override;
    // Pre: initialise was called; state belongs to the caller, who hands it
    // over. Post: the batch and its end-of-state marker went downstream.
    // Answers the result of the marker's put.
    bool put(SymbolicState* state) override;

    const SyncEdgeBuffers& getBuffers() const { return edges_; }

protected:
    TransitionFilter() = default;

    // Called for every edge whose data guard holds, with its synchronisation
    // value; an edge for which it answers false is ignored.
    virtual bool acceptSync(Edge* edge, int32_t value);
    // Per process slot, the largest number of sending and (unless sendsOnly)
    // receiving edges one of its locations has per channel, summed over the
    // processes: the capacities of the edge lists.
    void layoutBuffers(bool sendsOnly);
    // Makes the per-slot arrays cover the slots of the state.
    void ensureSlots(int32_t slots);
    // Clears the lists, points the successor at the state; answers whether a
    // current location is committed.
    bool beginState(SymbolicState& state);
    // The process of a slot. Throws Bug for a slot the System does not know.
    Process* processOf(int32_t slot) const;
    // The synchronisation value of an edge. Throws Bug when it names no channel.
    int32_t syncValue(Edge* edge, SymbolicState& state) const;
    // Puts the transition buffer downstream with the current state.
    bool emit();
    // The successor with a one-edge transition, unless the committed rule
    // forbids the move.
    void internalMove(Edge* edge, bool committed);
    // Multiplies the choice count; throws SuccessorException on overflow.
    uint32_t multiplyChoices(uint32_t product, uint32_t factor, int32_t channel) const;
    // The end-of-state marker; answers its put.
    bool endState();
    // Groups a list of edges collected in scan order (so grouped by process
    // slot) by process, leaving out one process (or none): fills groupBegin_
    // and groupCount_, answers the number of groups, and sets committed when
    // a grouped process sits in a committed location.
    uint32_t groupByProcess(std::span<Edge* const> edges, const Process* leftOut, bool& committed);
    // Puts every combination of one edge per group, after the first entries
    // of the transition buffer (lowest group varying fastest).
    void emitCombinations(std::span<Edge* const> edges, uint32_t groups, uint32_t first, int32_t channel);

    SystemRef system_;
    SyncEdgeBuffers edges_;
    std::vector<Edge*> transition_;
    int32_t slots_ = 0;
    SymbolicState* state_ = nullptr;
    Successor successor_;
    // Per process of one synchronisation: first edge and count.
    std::vector<uint32_t> groupBegin_;
    std::vector<uint32_t> groupCount_;

private:
    void scan(SymbolicState& state, bool committed, bool& sender);
    void handshakes(int32_t channel, bool committed);
    void broadcasts(int32_t channel, bool committed);
};

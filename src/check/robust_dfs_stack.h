// RobustDFSStack: the depth-first path of the robust reachability search,
// with cycle detection and cycle enlargement.
//
// Every state that passes the passed list enters here. When it repeats the
// discrete part of a path entry whose zone includes its own, the search has
// closed a cycle: the stable part of the cycle (the valuations at the closing
// state from which the whole cycle can be taken again and again) is computed
// and, when it adds something, joined to the new state's zone, and the state
// goes to the stack of enlarged states for a fresh exploration. Otherwise a
// covered state may still be unrolled a bounded number of times (the
// repetition budget of its RSuccessor) before it is dropped.
//
// Representation: a SearchPath (entries found by the hash of their discrete
// part). The inner chain (successor,
// delay and extrapolation stages with drift, ending in a DummySink) replays
// a cycle's transitions forwards. passed, pending and enlarged belong to the
// checker.
// Owner: the robust reachability checker's member collection.
#pragma once

#include "check/search_path.h"
#include "dbm/fed.h"
#include "pipeline/compound_filter.h"
#include "pipeline/successor.h"
#include "runtime/system.h"

#include <cstdint>
#include <vector>

class FilterConfiguration;
class PassedList;
class RWaitingStack;
struct RSuccessor;
class SymbolicState;

// The end of the inner chain: takes every successor and answers true; the
// state stays with whoever put it.
class DummySink : public pipeline::Sink<Successor> {
public:
    bool put(Successor*) override { return true; }
};

// The clocks that a cycle bounds from above and the clocks it resets: one
// bit per clock (the reference clock included), 32 clocks per word.
struct CycleClocks {
    std::vector<uint32_t> reset;
    std::vector<uint32_t> bounded;
    // Some clock is bounded from above but never reset.
    bool boundsWithoutReset() const;
};

// Replays on state, without changing it, the invariants of the current
// locations of the static processes, the guards of the transition's edges
// and the transition's updates, collecting the clocks bounded and reset.
void recordCycleStep(System& system, SymbolicState& state, Transition transition, CycleClocks& clocks);

class RobustDFSStack : public pipeline::CompoundFilter<Successor, Successor> {
public:
    // Passes over a cycle after which the enlargement gives up as an
    // internal fault: every pass but the last shrinks some federation.
    static constexpr int32_t kMaxPasses = 100000;

    RobustDFSStack(PassedList* passed, RWaitingStack* pending, RWaitingStack* enlarged, FilterConfiguration& registry);
    ~RobustDFSStack() override;

    // Forwards to the members; keeps "verifier:SYSTEM".
    void setProperty(const char* key, void* value) override;
    // Wires the inner chain, sends drift to its extrapolation stage,
    // initialises the members.
    void initialise() override;
    // Pre: successor is an RSuccessor holding a state (owned from now on).
    bool put(Successor* successor) override;

    // Lowers the cap on passes (for tests).
    void setPassLimit(int32_t passes) { maxPasses_ = passes; }

    // Removes the top entry; its state goes to the passed list, then to the pool.
    void pop();
    // Removes every entry without storing the states.
    void discardAll();
    SymbolicState* topState() const { return path_.topState(); }
    bool isEmpty() const { return path_.isEmpty(); }

private:
    struct CycleStep {
        Transition transition;
        Expression* attachment;
        SymbolicState* state;
        dbm::fed_t zone;
    };
    using Steps = std::vector<CycleStep>;

    // Whether the cycle that entry closes with the new state enlarged its zone.
    bool enlarge(PathEntry& entry, RSuccessor& item);
    // Whether the cycle can delay and resets every clock it bounds; then start
    // is the new zone with the reset clocks released.
    bool cycleQualifies(PathEntry& entry, RSuccessor& item, dbm::fed_t& start);
    Steps backwardChain(PathEntry& entry, RSuccessor& item, const dbm::fed_t& start);
    bool backwardFixpoint(Steps& steps);
    bool forwardCheck(Steps& steps);
    // One forward step from `from` over to's transition; false when refused.
    bool stepForward(const CycleStep& from, CycleStep& to, bool& unchanged);

    pipeline::Filter<Successor, Successor>* successorStage_ = nullptr;
    pipeline::Filter<Successor, Successor>* delayStage_ = nullptr;
    pipeline::Filter<Successor, Successor>* extrapolationStage_ = nullptr;
    DummySink* dummy_ = nullptr;
    SearchPath path_;
    SystemRef system_;
    RWaitingStack* pending_;
    RWaitingStack* enlarged_;
    int32_t maxPasses_ = kMaxPasses;
};

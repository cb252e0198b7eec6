/*
 * Runs a depth-first robust search stack over a path of passed states. put looks each successor up
 * among path entries with the same discrete hash. If an entry covers it and the cycle back to that
 * entry qualifies, the state's zone is enlarged by a federation that survives a backward fixpoint
 * and a forward replay, and the state goes to the enlarged stack. Otherwise repeats of the same
 * transition are cut by a budget, and new states are pushed on the path and forwarded. The forward
 * replay uses an internal successor, delay and extrapolation chain that ends in a dummy sink.
 */
#include "check/robust_dfs_stack.h"

#include "check/filter_configuration.h"
#include "check/liveness_checker_stages.h"
#include "check/liveness_time.h"
#include "check/robust_successor.h"
#include "explore/successor_filter.h"
#include "pipeline/property_values.h"
#include "pipeline/stage_names.h"
#include "runtime/edge.h"
#include "runtime/location.h"
#include "runtime/runtime_errors.h"
#include "runtime/state_decorator.h"
#include "runtime/symbolic_state.h"

namespace {

void setBit(std::vector<uint32_t>& bits, uint32_t clock) {
    // Clocks beyond the vector are ignored. For example, clock 37 sets bit 5 of word 1.
    if (clock / 32 < bits.size()) bits[clock / 32] |= 1u << (clock % 32);
}

// Records the clocks that the replayed code bounds from above and resets;
// every constraint is taken as satisfied, no clock is written.
class StepRecorder : public SimulatingStateDecorator {
public:
    StepRecorder(PublicState* wrapped, int32_t* variables, int32_t* meta, CycleClocks& clocks)
        : SimulatingStateDecorator(wrapped, variables, meta), clocks_(clocks) {}

    // Only constraints of the form clock i minus clock 0 (upper bounds) are recorded; returning
    // true lets every guard and invariant be visited in full.
    bool constrain(const dbm::DiffConstraint* constraints, uint32_t count) override {
        for (uint32_t k = 0; k < count; ++k) {
            if (constraints[k].j == 0) setBit(clocks_.bounded, constraints[k].i);
        }
        return true;
    }
    // The reset value is irrelevant; only which clock is reset is recorded.
    void resetClock(int32_t i, int32_t) override { setBit(clocks_.reset, static_cast<uint32_t>(i)); }

private:
    CycleClocks& clocks_;
};

}  // namespace

// True when some clock is bounded but never reset in the cycle. For example, bounded 0b110 and
// reset 0b010 leave 0b100, so the answer is true.
bool CycleClocks::boundsWithoutReset() const {
    for (size_t w = 0; w < bounded.size(); ++w) {
        if ((bounded[w] & ~reset[w]) != 0) return true;
    }
    return false;
}

void recordCycleStep(System& system, SymbolicState& state, Transition transition, CycleClocks& clocks) {
    std::vector<int32_t> variables(
        static_cast<size_t>(std::max(system.getStateWords() + system.getDynamicStateWords(), 1)));
    std::vector<int32_t> meta(static_cast<size_t>(std::max(system.getMetaWords(), 1)));
    StepRecorder recorder(&state, variables.data(), meta.data(), clocks);
    for (int32_t p = 0; p < system.getProcessCount(); ++p) {
        Location* location = state.getLocation(p);
        // Invariants of every process's current location are replayed, along with the guards and
        // updates of the transition's edges.
        if (location != nullptr && location->getInvariant() != nullptr) location->getInvariant()->evaluate(recorder);
    }
    // The transition is a null-terminated array of edges.
    for (Transition e = transition; *e != nullptr; ++e) (*e)->isEnabled(recorder);
    system.applyUpdates(recorder, edgesOf(transition));
}

RobustDFSStack::RobustDFSStack(PassedList* passed, RWaitingStack* pending, RWaitingStack* enlarged,
                               FilterConfiguration& registry)
    : path_(passed), pending_(pending), enlarged_(enlarged) {
    using Step = pipeline::Filter<Successor, Successor>;
    successorStage_ = addMember(liveness::takeStage<Step>(registry, stage::kSuccessorFilter));
    delayStage_ = addMember(liveness::takeStage<Step>(registry, stage::kDelayFilter));
    extrapolationStage_ = addMember(liveness::takeStage<Step>(registry, stage::kExtrapolationFilter));
    dummy_ = addMember(new DummySink());
    // Only the successor stage is required; delay and extrapolation may be absent and are then
    // skipped in the chain.
    if (successorStage_ == nullptr) throw Bug("The robust search needs the stage \"successor-filter\"");
}

RobustDFSStack::~RobustDFSStack() { discardAll(); }

void RobustDFSStack::setProperty(const char* key, void* value) {
    // Members get the key first; the system is then kept for cycle analysis.
    CompoundFilter::setProperty(key, value);
    if (key == pipeline::keys::kSystem) system_ = SystemRef(pipeline::read<pipeline::keys::kSystem>(value));
}

void RobustDFSStack::initialise() {
    pipeline::Filter<Successor, Successor>* from = successorStage_;
    for (pipeline::Filter<Successor, Successor>* stage : {delayStage_, extrapolationStage_}) {
        if (stage == nullptr) continue;
        from->connect(stage);
        from = stage;
    }
    // The dummy sink ends the chain, so stepForward can read the resulting state from the
    // successor after put.
    from->connect(dummy_);
    if (extrapolationStage_ != nullptr) {
        const bool drift = true;
        // Extrapolation in this chain is switched to drift mode through kBelmoDrift.
        pipeline::send<pipeline::keys::kBelmoDrift>(*extrapolationStage_, &drift);
    }
    CompoundFilter::initialise();
}

bool RobustDFSStack::put(Successor* successor) {
    auto& item = static_cast<RSuccessor&>(*successor);
    SymbolicState* state = item.state;
    const uint32_t hash = SearchPath::hashDiscrete(*state);
    bool covered = false;
    int32_t repeats = 0;
    for (HashEntry* h = path_.chainOf(hash); h != nullptr; h = h->next) {
        auto* entry = static_cast<PathEntry*>(h);
        // Only entries with the same hash, the same discrete part and a zone including the new one
        // are considered.
        if (entry->hash != hash || !state->equalsDiscrete(*entry->state)) continue;
        if (!state->zone.isIncludedIn(entry->state->zone)) continue;
        // An enlarged state is not forwarded; it goes onto the enlarged stack and put reports
        // true.
        if (enlarge(*entry, item)) {
            enlarged_->pushState(state);
            return true;
        }
        // Each covering entry reached by the same transition counts once. With a budget of 2, the
        // second such entry releases the state.
        if (entry->transition == item.transition && ++repeats >= item.repeatBudget) {
            state->release();
            return true;
        }
        covered = true;
    }
    // A state that is neither covered nor has a covered parent widens the budget by its extra
    // successors. With budget 2 and out-degree 3 it becomes 4.
    if (!covered && !item.parentCovered) item.repeatBudget += item.outDegree - 1;
    path_.push(state, hash, item.transition, item.attachment);
    // The budget and the covered flag are handed to the pending stack for the states pushed next.
    pending_->nextBudget = item.repeatBudget;
    pending_->nextCovered = covered;
    return sink_->put(successor);
}

// The cycle's states are e's state (which the new state repeats) and the
// path entries from the top down to the one just above e.
bool RobustDFSStack::cycleQualifies(PathEntry& e, RSuccessor& item, dbm::fed_t& start) {
    bool delays = liveness::canDelay(*e.state);
    // The cycle qualifies only if e's state or some path entry above it can delay.
    for (PathEntry* m = path_.top(); m != &e && !delays; m = m->below) delays = liveness::canDelay(*m->state);
    if (!delays) return false;
    const auto words = static_cast<size_t>(system_->getClockWords());
    CycleClocks clocks{std::vector<uint32_t>(words, 0u), std::vector<uint32_t>(words, 0u)};
    recordCycleStep(*system_, *item.state, item.transition, clocks);
    // The new state's step and each path step down to e are replayed into one pair of bit sets.
    for (PathEntry* m = path_.top(); m != &e; m = m->below) recordCycleStep(*system_, *m->state, m->transition, clocks);
    if (clocks.boundsWithoutReset()) return false;
    start = item.state->zone;
    for (uint32_t clock = 1; clock < static_cast<uint32_t>(system_->getClockCount()); ++clock) {
        // Clock 0 is the reference clock and is skipped; every clock reset somewhere in the cycle
        // is freed in the start zone.
        if ((clocks.reset[clock / 32] >> (clock % 32) & 1u) != 0) start.releaseClock(clock);
    }
    return true;
}

bool RobustDFSStack::enlarge(PathEntry& e, RSuccessor& item) {
    dbm::fed_t start;
    if (!cycleQualifies(e, item, start)) return false;
    Steps steps = backwardChain(e, item, start);
    if (!backwardFixpoint(steps) || !forwardCheck(steps)) return false;
    const dbm::fed_t& stable = steps.front().zone;
    dbm::fed_t& zone = item.state->zone;
    // Enlarging is pointless when the stable federation adds nothing, and it is refused when it
    // does not touch the current zone.
    if (stable.isIncludedIn(zone) || !stable.overlaps(zone)) return false;
    zone.addAll(stable);
    return true;
}

RobustDFSStack::Steps RobustDFSStack::backwardChain(PathEntry& e, RSuccessor& item, const dbm::fed_t& start) {
    Steps steps;
    // Step 0 is the new state with the start federation; the following steps are the path entries
    // from the top down to the one above e.
    steps.push_back(CycleStep{item.transition, item.attachment.get(), item.state, start});
    dbm::fed_t zone = start;
    for (PathEntry* m = path_.top(); m != &e; m = m->below) {
        const CycleStep& last = steps.back();
        liveness::toPastIn(*last.state, zone);
        // toPastIn and computeResets carry the zone back over the previous step's transition into
        // m's state.
        system_->computeResets(*m->state, edgesOf(last.transition), zone, last.attachment);
        steps.push_back(CycleStep{m->transition, m->attachment.get(), m->state, zone});
    }
    return steps;
}

// Passes backwards round the cycle until a pass leaves some step unchanged;
// false when a step's federation became empty.
bool RobustDFSStack::backwardFixpoint(Steps& steps) {
    const size_t n = steps.size();
    for (int32_t pass = 0; pass < maxPasses_; ++pass) {
        bool unchanged = false;
        for (size_t k = 0; k < n; ++k) {
            // The predecessor index wraps around, so step 0 is fed from step n - 1.
            const CycleStep& j = steps[k == 0 ? n - 1 : k - 1];
            CycleStep& step = steps[k];
            dbm::fed_t zone = j.zone;
            liveness::toPastIn(*j.state, zone);
            system_->computeResets(*step.state, edgesOf(j.transition), zone, j.attachment);
            // The pass has settled once any step's federation already lies within what its
            // predecessor gives, so the meet leaves it unchanged.
            if (!unchanged && step.zone.isIncludedIn(zone)) unchanged = true;
            step.zone.meetWith(zone);
            if (step.zone.isEmpty()) return false;
        }
        if (unchanged) return true;
    }
    // No pass in maxPasses_ settled.
    throw Bug("The robust cycle enlargement does not converge backwards");
}

// Passes forwards round the cycle (first step to the last, last to the one
// before it, ... back to the first) until one step is unchanged; false when
// a transition cannot be taken or a step's federation became empty.
bool RobustDFSStack::forwardCheck(Steps& steps) {
    const size_t n = steps.size();
    for (int32_t pass = 0; pass < maxPasses_; ++pass) {
        size_t from = 0;
        for (size_t k = 0; k < n; ++k) {
            // Walks the cycle backwards with wrap-around: for n = 3 the order is 0 to 2, 2 to 1, 1
            // to 0.
            const size_t to = from == 0 ? n - 1 : from - 1;
            bool unchanged = false;
            if (!stepForward(steps[from], steps[to], unchanged)) return false;
            // The first pass never ends early, so every step is replayed at least once.
            if (unchanged && pass > 0) return true;
            from = to;
        }
    }
    throw Bug("The robust cycle enlargement does not converge forwards");
}

bool RobustDFSStack::stepForward(const CycleStep& from, CycleStep& to, bool& unchanged) {
    // A copy with the step's federation is run through the internal chain; the original step state
    // is left untouched.
    SymbolicState* state = from.state->cloneDiscrete();
    state->zone = from.zone;
    Successor successor(state, to.transition);
    if (!successorStage_->put(&successor)) return false;  // the stage released the state
    unchanged = to.zone.isIncludedIn(successor.state->zone);
    to.zone.meetWith(successor.state->zone);
    // The result has been merged into to.zone, so the copied state is released.
    successor.state->release();
    return !to.zone.isEmpty();
}

void RobustDFSStack::pop() {
    if (path_.isEmpty()) throw Bug("Pop of an empty robust search path");
    path_.unlinkTop(true);
}

void RobustDFSStack::discardAll() { path_.unlinkAll(false); }

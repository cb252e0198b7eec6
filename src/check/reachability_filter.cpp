// The reachability search stage and the bound query stages; see reachability_filter.h.
#include "check/reachability_filter.h"

#include "check/abstract_job.h"
#include "explore/state_release.h"
#include "pipeline/property_values.h"
#include "pipeline/stage_names.h"
#include "pipeline/stage_registry.h"
#include "runtime/clock_bound_expr.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"
#include "runtime/system_clock_accessor.h"

#include <memory>
#include <ostream>

namespace keys = pipeline::keys;

// --- bound query stages ------------------------------------------------------------------

void ReachabilitySup::setProperty(const char* key, void* value) {
    // Keys are compared by address, so only the shared constants in pipeline::keys match, never an
    // equal string at another address.
    if (key == keys::kSupFeedback) {
        bounds_ = static_cast<std::vector<BoundEntry>*>(pipeline::read<keys::kSupFeedback>(value));
    } else if (key == keys::kJob) {
        job_ = receivedJob(value);
        clockEntries_.clear();
        // Expression 0 is the query condition, so entries start at expression 1; clockEntries_[i -
        // 1] records whether expression i is a ClockSupExpr. A null job leaves the list empty.
        for (size_t i = 1; job_ != nullptr && i < job_->getExpressionCount(); ++i) {
            clockEntries_.push_back(dynamic_cast<const ClockSupExpr*>(job_->getExpression(i).get()) != nullptr);
        }
    }
}

// Ties also count: with sup 5 and value 5 the bound stays 5 but the entry becomes seen.
void ReachabilitySup::fold(BoundEntry& entry, int32_t value, bool) const {
    if (value >= entry.sup) {
        entry.sup = value;
        entry.seen = true;
    }
}

void ReachabilityInf::fold(BoundEntry& entry, int32_t value, bool clock) const {
    const int32_t flip = clock ? 1 : 0;
    // Clock bounds are compared with the low bit flipped. With inf 6 ("> 3") and value 7 (">= 3"),
    // the test is 6 <= 7, so 7 replaces it.
    if ((value ^ flip) <= (entry.inf ^ flip)) {
        entry.inf = value;
        entry.seen = true;
    }
}

bool ReachabilitySup::put(Successor* successor) { return putChecked(successor); }

bool ReachabilitySup::putChecked(Successor* successor) {
    if (job_ == nullptr) throw Bug("The bound query stage has no job");
    SymbolicState& state = *successor->state;
    // A state failing the condition stops here with false, and by the put contract it is released
    // here.
    if (!keptOrReleased(state, [&] { return job_->getExpression(0)->evaluate(state) != 0; })) return false;
    const size_t n = job_->getExpressionCount();
    // With no observed expressions the stage acts as a plain query filter.
    if (n <= 1) return sink_->put(successor);
    // There must be one bound entry per observed expression, so n - 1 entries at least; the state
    // is released before the throw so it is not left held.
    if (bounds_ == nullptr || bounds_->size() + 1 < n) {
        state.release();
        throw Bug("The bound query stage has too few bound entries");
    }
    // Every entry is folded, even after one is found below its limit, because fold runs before the
    // && test.
    const bool all = keptOrReleased(state, [&] {
        bool atLimit = true;
        for (size_t i = 1; i < n; ++i) {
            BoundEntry& entry = (*bounds_)[i - 1];
            fold(entry, job_->getExpression(i)->evaluate(state), i - 1 < clockEntries_.size() && clockEntries_[i - 1]);
            // An entry is at its limit once its sup and inf are equal; only then may the state
            // reach the sink, which stops the search.
            atLimit = atLimit && entry.sup == entry.inf;
        }
        return atLimit;
    });
    return all ? sink_->put(successor) : false;
}

// --- construction and wiring ---------------------------------------------------------------

template <typename Stage>
Stage* ReachabilityFilter::take(pipeline::StageRegistry* registry, const char* name) {
    // The registry answers null for a name it cannot make; the made stage becomes a member even
    // when the cast below fails, so it is still owned and freed.
    pipeline::Connectable* made = registry->create(name);
    if (made == nullptr) return nullptr;
    addMember(made);
    return dynamic_cast<Stage*>(made);
}

ReachabilityFilter::ReachabilityFilter(pipeline::StageRegistry* registry) {
    using Step = pipeline::Filter<Successor, Successor>;
    using Expand = pipeline::Filter<SymbolicState, Successor>;
    canonize_ = take<Step>(registry, stage::kCanonizeFilter);
    extrapolation_ = take<Step>(registry, stage::kExtrapolationFilter);
    expansion_ = take<Expand>(registry, stage::kExpansionFilter);
    delay_ = take<Step>(registry, stage::kDelayFilter);
    query_ = take<Step>(registry, stage::kQueryFilter);
    successor_ = take<Step>(registry, stage::kSuccessorFilter);
    transition_ = take<Expand>(registry, stage::kTransitionFilter);
    progress_ = take<pipeline::Filter<SymbolicState, SymbolicState>>(registry, stage::kProgressFilter);
    traceStoreStage_ = take<Step>(registry, stage::kTraceStoreFilter);
    sorting_ = take<SortingFilter>(registry, stage::kSortingFilter);
    copy_ = take<Step>(registry, stage::kCopyFilter);
    symmetry_ = take<Step>(registry, stage::kSymmetryFilter);
    passedWaiting_ = take<PassedWaitingList>(registry, stage::kPassedWaitingList);
    distance_ = take<Step>(registry, stage::kDistanceFilter);
    // Both bound stages are always made; wire later picks at most one of them as the query stage.
    sup_ = addMember(new ReachabilitySup());
    inf_ = addMember(new ReachabilityInf());
    observable_ = addMember(new pipeline::ObservableFilter<SymbolicState>());
    // The sorting stage is told of every state that enters through the observable stage.
    observable_->setObserver(sorting_);
}

ReachabilityFilter::~ReachabilityFilter() = default;

void ReachabilityFilter::initialise() {
    // Wiring comes first so that each member already has its connections when it initialises.
    wire();
    getMembers().forEach([](pipeline::Connectable* member) { member->initialise(); });
}

namespace {

// Connects the present stages of a chain in order, skipping absent ones.
class ChainBuilder {
public:
    // The chain starts at a stage producing Successors.
    explicit ChainBuilder(pipeline::Generator<Successor>* head) : tail_(head) {}
    // An absent or switched-off stage is skipped, so the chain stays contiguous: without sorting_,
    // distance connects straight to the trace store stage.
    void then(pipeline::Filter<Successor, Successor>* stage, bool condition = true) {
        if (stage == nullptr || !condition) return;
        if (tail_ != nullptr) tail_->connect(stage);
        tail_ = stage;
    }
    void end(pipeline::Sink<Successor>* sink) {
        if (tail_ != nullptr) tail_->connect(sink);
    }

private:
    pipeline::Generator<Successor>* tail_;
};

}  // namespace

void ReachabilityFilter::wire() {
    // These three are required because the loop starts at transition_, ends at passedWaiting_ and
    // takes the start successor at delay_.
    if (transition_ == nullptr || delay_ == nullptr || passedWaiting_ == nullptr) {
        throw Bug("The reachability search needs a transition, a delay and a passed/waiting stage");
    }
    if (targetOrder_ && distance_ == nullptr) throw Bug("The search by distance needs the distance stage");
    // A non-silent search needs a progress stage unless a sorting stage is present, since one of
    // the two is then the entry.
    if (!silent_ && progress_ == nullptr && sorting_ == nullptr) {
        throw Bug("The reachability search needs a progress stage");
    }
    // With sorting, states enter through the observable stage, which forwards to progress or
    // transition; otherwise a silent search enters at transition and a non-silent one at progress.
    entry_ = sorting_ != nullptr ? static_cast<pipeline::Sink<SymbolicState>*>(observable_)
             : silent_           ? static_cast<pipeline::Sink<SymbolicState>*>(transition_)
                                 : static_cast<pipeline::Sink<SymbolicState>*>(progress_);
    // Type 43 takes the sup stage and type 44 the inf stage; any other job uses query_, which may
    // be null.
    queryStage_ = supJob_ ? sup_ : infJob_ ? inf_ : query_;

    pipeline::Sink<SymbolicState>* afterObservable = transition_;
    if (!silent_ && progress_ != nullptr) {
        progress_->connect(transition_);
        afterObservable = progress_;
    }
    // The observable stage is connected even when it is not the entry, so its output is always
    // set.
    observable_->connect(afterObservable);

    ChainBuilder chain(transition_);
    chain.then(copy_);
    chain.then(successor_);
    chain.then(distance_, targetOrder_);
    chain.then(sorting_);
    chain.then(traceStoreStage_, traceStoreGiven_);
    chain.then(delay_);
    chain.then(canonize_);
    chain.then(symmetry_);
    chain.then(extrapolation_);
    chain.end(passedWaiting_);

    // States that are new to the passed/waiting list, and stored states re-expanded by expansion_,
    // go through the query stage to the output.
    if (queryStage_ != nullptr) {
        passedWaiting_->connect(queryStage_);
        queryStage_->connect(sink_);
        if (expansion_ != nullptr) expansion_->connect(queryStage_);
    } else {
        // Without a query stage every new state reaches the sink, so the first one ends the
        // search.
        passedWaiting_->connect(sink_);
    }
}

// --- keys ---------------------------------------------------------------------------------------

void ReachabilityFilter::setProperty(const char* key, void* value) {
    // The sink sends this key to stop the search; put and expandWaiting check the flag between
    // states.
    if (key == keys::kStop) {
        stop_ = true;
    } else if (key == keys::kExpression) {
        expression_ = ExpressionRef(pipeline::read<keys::kExpression>(value));
    } else if (key == keys::kReachedState) {
        SymbolicState* reached = pipeline::read<keys::kReachedState>(value);
        // Reached states are only dumped when a dump stream was set.
        if (dump_ != nullptr && reached != nullptr) dumpReached(reached);
    } else if (key == keys::kMinCost) {
        if (dump_ != nullptr) *dump_ << "cost=" << pipeline::read<keys::kMinCost>(value) << std::endl;
    } else if (key == keys::kSilent) {
        silent_ = pipeline::read<keys::kSilent>(value);
    } else if (key == keys::kSystem) {
        system_ = SystemRef(pipeline::read<keys::kSystem>(value));
    } else if (key == keys::kTraceStore) {
        traceStoreGiven_ = pipeline::read<keys::kTraceStore>(value) != nullptr;
    } else if (key == keys::kTargetOrder) {
        // Only the arrival of the key matters; its value is not read.
        targetOrder_ = true;
    } else if (key == keys::kJob) {
        job_ = receivedJob(value);
        // 43 and 44 are PT_SUPREMUM and PT_INFIMUM; wire reads these flags, so the job must be
        // sent before initialise.
        supJob_ = job_ != nullptr && job_->getType() == 43;
        infJob_ = job_ != nullptr && job_->getType() == 44;
    }
    // Every key, including the ones handled above, is also passed to all members.
    CompoundFilter::setProperty(key, value);
}

void ReachabilityFilter::dumpReached(SymbolicState* state) {
    *dump_ << "Reached:" << std::endl;
    state->printWithMask(*dump_, nullptr);  // ends its line itself
    *dump_ << std::flush;
    // Gives the zone formatter access to the system's clocks, so constraints are printed by clock.
    SystemClockAccessor clocks(system_.get(), *state);
    *dump_ << state->zone.formatConstraints(&clocks, false) << std::endl;
}

// --- the search -------------------------------------------------------------------------------

SymbolicState* ReachabilityFilter::readReference(SymbolicStateReference* reference, bool forgetUnkept) {
    // A fresh state is filled from the stored reference; the reference may forget its entry only
    // when asked to and the state is unmarked (mark 0).
    SymbolicState* state = system_->takeState();
    reference->readState(*state);
    reference->release(forgetUnkept && state->mark == 0);
    return state;
}

// Re-examines the states stored before this search; answers false when the
// search was stopped meanwhile (start is then released).
bool ReachabilityFilter::recheckStored(pipeline::Source<SymbolicStateReference*>* stored, Successor* start) {
    for (;;) {
        // The stop flag is checked before each stored state, so a stop raised while re-checking
        // ends the whole search.
        if (stop_) {
            start->state->release();
            return false;
        }
        SymbolicStateReference* reference = nullptr;
        // Reaching the end of the enumeration means every stored state was re-checked.
        if (!stored->get(reference)) return true;
        SymbolicState* state = readReference(reference, false);
        // Without an expansion stage a stored state cannot be re-queried, so it is only released.
        if (expansion_ == nullptr) {
            state->release();
        } else {
            expansion_->put(state);
        }
    }
}

void ReachabilityFilter::expandWaiting() {
    SymbolicStateReference* reference = nullptr;
    // Runs until the waiting side is empty or the sink has stopped the search; each state taken
    // re-enters the loop at the entry stage.
    while (!stop_ && passedWaiting_->get(reference)) {
        // Waiting states are read with forgetUnkept set, so unmarked ones need not stay stored;
        // the marked start state does.
        SymbolicState* state = readReference(reference, true);
        entry_->put(state);
    }
}

bool ReachabilityFilter::put(Successor* start) {
    if (!system_) throw Bug("The reachability search has no system");
    if (entry_ == nullptr) throw Bug("The reachability search is not initialised");
    // Clears a stop left over from an earlier search on this stage.
    stop_ = false;
    // The enumeration is owned here so that it is freed on every return or exception; a null one
    // means nothing is stored.
    std::unique_ptr<pipeline::Source<SymbolicStateReference*>> stored(passedWaiting_->enumerate());
    // A search stopped during the re-check still answers true, as put always does.
    if (stored && !recheckStored(stored.get(), start)) return true;
    start->state->mark = 1;  // the start state always stays in the passed list
    // The start successor goes into delay_, the stage after the transition part of the chain,
    // since it comes with no transition to follow.
    delay_->put(start);
    expandWaiting();
    return true;
}

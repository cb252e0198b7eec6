/*
 * Builds the liveness search out of registry stages and its own stages, links them into one
 * pipeline and runs its depth-first loop. The constructor takes each stage once. setProperty
 * records the delay stage that the expression picks, whether traces are kept and whether progress
 * is skipped. wire links the stages on every initialise, so an expression must arrive before
 * initialise, and initialise must come before put. put sends the start successor into the delay
 * stage, then takes pending transitions from the waiting stack until it is empty or a stop
 * arrives.
 */
#include "check/liveness_checker.h"

#include "check/filter_configuration.h"
#include "check/liveness_checker_stages.h"
#include "check/liveness_convex_delay_filter.h"
#include "check/liveness_deadlock_detector.h"
#include "check/liveness_restricted_delay_filter.h"
#include "check/liveness_unboundedness_detector.h"
#include "explore/passed_list.h"
#include "explore/successor_to_state_filter.h"
#include "explore/waiting_stack.h"
#include "pipeline/property_values.h"
#include "pipeline/stage_names.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"

namespace {

constexpr char kLivenessSearch[] = "The liveness search";

}  // namespace

LivenessChecker* LivenessChecker::create(FilterConfiguration& registry) { return new LivenessChecker(registry); }

LivenessChecker::LivenessChecker(FilterConfiguration& registry) {
    using Step = pipeline::Filter<Successor, Successor>;
    passed_ = addMember(liveness::requireStage<PassedList>(registry, stage::kPassedList, kLivenessSearch));
    successors_ = addMember(liveness::takeStage<Step>(registry, stage::kSuccessorFilterLiveness));
    traceStore_ = addMember(liveness::takeStage<Step>(registry, stage::kTraceStoreFilter));
    extrapolation_ = addMember(liveness::takeStage<Step>(registry, stage::kExtrapolationFilter));
    transitions_ = addMember(liveness::requireStage<pipeline::Filter<SymbolicState, Successor>>(
        registry, stage::kTransitionFilterLiveness, kLivenessSearch));
    toState_ = addMember(SuccessorToSymbolicStateFilter::create());
    waiting_ = addMember(new WaitingStack());
    restrictedDelay_ = addMember(RestrictedDelayFilter::create());
    convexDelay_ = addMember(ConvexDelayFilter::create());
    stack_ = addMember(new DFSStack(passed_));
    deadlock_ = addMember(new DeadlockDetector(registry));
    unbounded_ = addMember(UnboundednessDetector::create());
    fanOut_ = addMember(new pipeline::While<Successor>());
    progress_ = addMember(JobProgressFilter<Successor>::create());
}

void LivenessChecker::setProperty(const char* key, void* value) {
    // Members are told first, so both delay stages and the path receive every key, including the
    // expression.
    CompoundFilter::setProperty(key, value);
    using namespace pipeline;
    if (key == keys::kStop) {
        // Checked by the loop in put after each transition taken, so a stop raised during a step
        // ends the search after that step.
        stopped_ = true;
    } else if (key == keys::kExpression) {
        Expression* property = read<keys::kExpression>(value);
        // A null expression still selects the restricted stage, which then throws on its first
        // put.
        delay_ = property != nullptr && property->convex ? static_cast<Filter<Successor, Successor>*>(convexDelay_)
                                                         : restrictedDelay_;
    } else if (key == keys::kTraceStore) {
        storeTraces_ = read<keys::kTraceStore>(value) != nullptr;
    } else if (key == keys::kSilent) {
        silent_ = read<keys::kSilent>(value);
    }
}

void LivenessChecker::initialise() {
    // Wiring comes first, so the members are initialised already connected.
    wire();
    CompoundFilter::initialise();
}

// Connects the output of each present stage to the next present one.
void LivenessChecker::wire() {
    // delay_ is set only by an expression broadcast, so initialise without one fails here.
    if (delay_ == nullptr) throw Bug("The liveness search has no property");
    // When silent, taken transitions skip the progress stage. When the successor stage is absent
    // too, they enter at the trace store (if traces are kept) or at the delay stage.
    head_ = silent_ ? static_cast<pipeline::Sink<Successor>*>(successors_) : progress_;
    if (head_ == nullptr) head_ = traceStore_ != nullptr && storeTraces_ ? traceStore_ : delay_;
    // Absent stages are skipped. For example, with no successor, trace-store or extrapolation
    // stage the chain is progress, then delay, then the fan-out.
    pipeline::Filter<Successor, Successor>* chain[] = {progress_, successors_, storeTraces_ ? traceStore_ : nullptr,
                                                       delay_, extrapolation_};
    pipeline::Filter<Successor, Successor>* from = nullptr;
    for (pipeline::Filter<Successor, Successor>* stage : chain) {
        if (stage == nullptr) continue;
        if (from != nullptr) from->connect(stage);
        from = stage;
    }
    // from cannot be null here, because delay_ was checked above and is always in the chain.
    from->connect(fanOut_);
    // The fan-out appends on connect, so its sinks are given once.
    if (fanOut_->getSinks().empty()) {
        fanOut_->connect(passed_);
        fanOut_->connect(deadlock_);
        fanOut_->connect(unbounded_);
        fanOut_->connect(toState_);
    }
    passed_->connect(stack_);
    stack_->connect(sink_);
    toState_->connect(transitions_);
    transitions_->connect(waiting_);
    unbounded_->connect(sink_);
    deadlock_->connect(sink_);
}

void LivenessChecker::clear() {
    // Discarding, not popping, keeps the path's states out of the passed list that is emptied
    // next.
    stack_->discardAll();
    waiting_->clearStack();
    passed_->clearAll();
}

bool LivenessChecker::put(Successor* start) {
    // Cleared so that a stop from an earlier put, as leads-to makes many, does not end this search
    // at once.
    stopped_ = false;
    // The start enters at the delay stage, not at head_. If it fails p it is released here, the
    // waiting stack stays empty and put returns at once.
    delay_->put(start);
    Successor pending;
    while (!stopped_) {
        if (!waiting_->get(pending)) {
            // Search exhausted: the remaining path states are stored in the passed list, which
            // later starts reuse.
            stack_->popAll();
            return true;
        }
        takeTransition(pending);
    }
    // After a stop the path is not fully explored, so its states are discarded rather than stored.
    stack_->discardAll();
    waiting_->clearStack();
    // The answer carries nothing; witnesses leave through the sink.
    return true;
}

// The source of a pending transition is on the path, unless it closed a
// cycle: then the path is popped empty and the source is still alive.
void LivenessChecker::takeTransition(Successor& pending) {
    while (!stack_->isEmpty() && stack_->topState() != pending.state) stack_->pop();
    // The source may still have other pending transitions, so the step works on a copy that the
    // pipeline may change or release.
    pending.state = pending.state->copy();
    head_->put(&pending);
}

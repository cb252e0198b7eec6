#include "check/liveness_routines.h"

#include "check/abstract_job.h"
#include "check/leads_to_checker.h"
#include "check/liveness_checker.h"
#include "check/model_checker.h"
#include "check/robust_reachability_checker.h"
#include "explore/symbolic_css_state.h"
#include "pipeline/property_values.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"

#include <memory>
#include <utility>

namespace {

using Witness = std::pair<int, int>;
using WitnessSearch = pipeline::Filter<Successor, Witness>;

// Keeps the last witness pair and stops the search at the first.
class TraceStopSink : public pipeline::Sink<Witness> {
public:
    explicit TraceStopSink(pipeline::Connectable* stage) : stage_(stage) {}

    bool put(Witness* witness) override {
        found = true;
        first = witness->first;
        second = witness->second;
        const bool stop = true;
        pipeline::send<pipeline::keys::kStop>(*stage_, &stop);
        return true;
    }

    int32_t first = -1;
    int32_t second = -1;
    bool found = false;

private:
    pipeline::Connectable* stage_;
};

// Keeps the state reached (released at destruction) and stops the search.
class StopSink : public pipeline::Sink<Successor> {
public:
    explicit StopSink(pipeline::Connectable* stage) : stage_(stage) {}
    ~StopSink() override {
        if (state_ != nullptr) state_->release();
    }

    bool put(Successor* successor) override {
        if (state_ != nullptr) state_->release();
        state_ = nullptr;
        if (successor == nullptr) return false;
        state_ = successor->state;
        const bool stop = true;
        pipeline::send<pipeline::keys::kStop>(*stage_, &stop);
        pipeline::send<pipeline::keys::kReachedState>(*stage_, state_);
        return true;
    }

    SymbolicState* state() const { return state_; }

private:
    pipeline::Connectable* stage_;
    SymbolicState* state_ = nullptr;
};

// The search settings that every stage of a query's pipeline may read. The
// cost functions of optimal traces belong to the reachability search and
// are sent as none here.
void sendSearchSettings(ModelChecker& checker, pipeline::Connectable& stage) {
    using namespace pipeline;
    const VerifierOptions& options = checker.getOptions();
    System& system = *checker.system();
    const bool reduce = options.representation == 1;
    send<keys::kReduce>(stage, &reduce);
    {
        base::ObjectRef<CSS> store = createCSS(system, reduce);
        send<keys::kColorStateSet>(stage, store.get());
    }
    send<keys::kReuse>(stage, &options.reuse);
    send<keys::kSystem>(stage, &system);
    send<keys::kTraceStore>(stage, checker.getTraceStore().get());
    send<keys::kExpressionInfo>(stage, &checker.extrapolationInfo());
    const bool silent = !options.progress;
    send<keys::kSilent>(stage, &silent);
    const bool reuseKeys = options.order == 0;
    send<keys::kReuseKeys>(stage, &reuseKeys);
    send<keys::kPruning>(stage, nullptr);
    send<keys::kInfCost>(stage, nullptr);
    send<keys::kSupCost>(stage, nullptr);
    const int32_t passedSize = options.hashSize;
    send<keys::kPassedSize>(stage, &passedSize);
    send<keys::kSpaceOpt>(stage, &options.reduction);
    send<keys::kScalarsetInfo>(stage, checker.compiler()->getScalarsetInfo());
    const bool lowerUpper = options.extrapolation != 0 ? options.extrapolation == 4 : checker.isPlainReachability();
    send<keys::kExtrapolateLU>(stage, &lowerUpper);
}

// The initial state, with the zone of the job's start state when it has one,
// recorded as a root of the trace store when there is one.
Successor makeStart(ModelChecker& checker, AbstractJob& job) {
    SymbolicState* state = checker.system()->makeInitialSymbolicState();
    if (job.getStartState() != nullptr) state->zone = job.getStartState()->zone;
    base::ObjectRef<TraceStore> store = checker.getTraceStore();
    state->tag = store ? store->append(kEmptyTransition, -1) : -1;
    return Successor(state, kEmptyTransition);
}

// Sets the running checker for the length of one search and clears the
// search on every way out.
class RunningSearch {
public:
    RunningSearch(ModelChecker& checker, pipeline::Connectable& search) : checker_(checker), search_(search) {
        checker_.setRunningChecker(&search_);
    }
    ~RunningSearch() {
        search_.clear();
        checker_.setRunningChecker(nullptr);
    }
    RunningSearch(const RunningSearch&) = delete;
    RunningSearch& operator=(const RunningSearch&) = delete;

private:
    ModelChecker& checker_;
    pipeline::Connectable& search_;
};

// The frame of the liveness and leads-to routines.
CheckResult findWitness(ModelChecker& checker, AbstractJob& job, WitnessSearch& search, bool sendExpression) {
    TraceStopSink sink(&search);
    Successor start = makeStart(checker, job);
    try {
        if (job.getStatistics() != nullptr) pipeline::send<pipeline::keys::kStatistics>(search, job.getStatistics());
        sendSearchSettings(checker, search);
        search.connect(&sink);
        pipeline::send<pipeline::keys::kJob>(search, &job);
        if (sendExpression) {
            ExpressionRef property = job.getExpression(0);
            pipeline::send<pipeline::keys::kExpression>(search, property.get());
        }
    } catch (...) {
        start.state->release();
        throw;
    }
    {
        RunningSearch running(checker, search);
        try {
            search.initialise();
        } catch (...) {
            start.state->release();
            throw;
        }
        // From here on the start state belongs to the search.
        search.put(&start);
    }
    return CheckResult{sink.found, sink.first, sink.second};
}

}  // namespace

CheckResult checkLiveness(ModelChecker& checker, AbstractJob& job) {
    std::unique_ptr<LivenessChecker> search(LivenessChecker::create(checker.getFilterConfiguration()));
    return findWitness(checker, job, *search, true);
}

CheckResult checkLeadsTo(ModelChecker& checker, AbstractJob& job) {
    auto* premise = dynamic_cast<LeadsToChecker::Premise*>(checker.topStage());
    if (premise == nullptr) throw Bug("The leads-to check has no reachability search to start from");
    return checkLeadsTo(checker, job, *premise);
}

CheckResult checkLeadsTo(ModelChecker& checker, AbstractJob& job, pipeline::Filter<Successor, Successor>& premise) {
    std::unique_ptr<LeadsToChecker> search(LeadsToChecker::create(&premise, checker.getFilterConfiguration()));
    return findWitness(checker, job, *search, false);
}

CheckResult checkRobustReachability(ModelChecker& checker, AbstractJob& job) {
    std::unique_ptr<RobustReachabilityChecker> search(
        RobustReachabilityChecker::create(checker.getFilterConfiguration()));
    StopSink sink(search.get());
    if (job.getStatistics() != nullptr) pipeline::send<pipeline::keys::kStatistics>(*search, job.getStatistics());
    sendSearchSettings(checker, *search);
    search->connect(&sink);
    pipeline::send<pipeline::keys::kJob>(*search, &job);
    ExpressionRef property = job.getExpression(0);
    pipeline::send<pipeline::keys::kExpression>(*search, property.get());
    {
        RunningSearch running(checker, *search);
        search->initialise();
        Successor start = makeStart(checker, job);
        search->put(&start);
    }
    CheckResult result;
    if (sink.state() != nullptr) {
        result.found = true;
        result.first = sink.state()->tag;
    }
    return result;
}

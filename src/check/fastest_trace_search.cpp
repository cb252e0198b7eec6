// The rounds of a fastest-trace search; see fastest_trace_search.h.
#include "check/fastest_trace_search.h"

#include "base/exceptions.h"
#include "check/model_checker.h"
#include "check/reachability_routine.h"
#include "check/stop_sinks.h"
#include "dbm/bound.h"
#include "runtime/extrapolation_info.h"
#include "runtime/symbolic_state.h"
#include "runtime/system.h"

#include <algorithm>

namespace {

// The largest constant below ExtrapolationInfo::kNeverAbstract among the
// bounds of info, except those of clock skip.
int32_t largestConstant(const ExtrapolationInfo& info, int32_t skip) {
    int32_t largest = 0;
    for (const BoundMap* bounds : {&info.getLowerBounds(), &info.getUpperBounds()}) {
        for (const auto& [clock, c] : *bounds) {
            if (clock != skip && c < ExtrapolationInfo::kNeverAbstract) largest = std::max(largest, c);
        }
    }
    return largest;
}

// The bound of the first round with a constant for "#tau": one more than the
// largest constant of the model and the query, so that a goal at that
// constant answers at once, also through a strict bound.
int32_t firstTauBound(ModelChecker& checker) {
    const int32_t tau = checker.tauClock();
    ExtrapolationInfo model;
    checker.system()->accept(model);
    const int32_t largest = std::max(largestConstant(model, tau), largestConstant(checker.extrapolationInfo(), tau));
    return std::min(largest, kMaxTauBound - 1) + 1;
}

// Some zone of the state holds a valuation with "#tau" at most bound.
bool reachesWithin(const SymbolicState& state, int32_t tau, int32_t bound) {
    const dbm::EncodedBound atBound = dbm::boundLe(-bound);  // 0 - tau <= -bound
    for (const dbm::zoneref_t& zone : state.zone) {
        if (zone.at(0, static_cast<uint32_t>(tau)) >= atBound) return true;
    }
    return false;
}

}  // namespace

CheckResult checkFastestTrace(ModelChecker& checker, AbstractJob& job, bool supInf) {
    const int32_t tau = checker.tauClock();
    if (tau == -1 || checker.infCostFunction() == nullptr) throw Bug("A fastest-trace search without the #tau clock");
    {
        // Round 0: the plain search, "#tau" freed.
        checker.boundTauClock(ExtrapolationInfo::kMinusInfinity);
        StopSink sink(checker.topStage(), nullptr);
        runReachabilitySearch(checker, job, supInf, sink);
        if (sink.getState() == nullptr || checker.isStopRequested()) return reachabilityResult(sink, supInf);
    }
    for (int32_t bound = firstTauBound(checker);; bound = std::min(2 * bound, kMaxTauBound)) {
        checker.boundTauClock(bound);
        MinCostSink sink(checker.topStage(), checker.infCostFunction());
        runReachabilitySearch(checker, job, supInf, sink);
        const SymbolicState* best = sink.getState();
        // Only an approximating store (bit-state hashing) loses the goal of
        // round 0: it is reachable all the same, without a trace.
        if (best == nullptr) return CheckResult{true, -1, -1};
        if (reachesWithin(*best, tau, bound) || bound == kMaxTauBound || checker.isStopRequested()) {
            return reachabilityResult(sink, supInf);
        }
    }
}

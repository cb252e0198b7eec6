// The rounds of a fastest-trace search; see fastest_trace_search.h.
#include "check/fastest_trace_search.h"

#include "base/exceptions.h"
#include "check/model_checker.h"
#include "check/reachability_routine.h"
#include "check/stop_sinks.h"
#include "check/trace_refinement.h"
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

// Round 0: the plain search with "#tau" freed.
CheckResult plainRound(ModelChecker& checker, AbstractJob& job, bool supInf, TraceRefinement& refinement) {
    checker.boundTauClock(ExtrapolationInfo::kMinusInfinity);
    StopSink sink(checker.topStage(), nullptr);
    return runCheckedSearch(checker, job, supInf, sink, refinement);
}

}  // namespace

CheckResult checkFastestTrace(ModelChecker& checker, AbstractJob& job, bool supInf) {
    const int32_t tau = checker.tauClock();
    if (tau == -1 || checker.infCostFunction() == nullptr) throw Bug("A fastest-trace search without the #tau clock");
    TraceRefinement refinement(checker);
    const CheckResult plain = plainRound(checker, job, supInf, refinement);
    if (!plain.found || plain.undecided || plain.first == -1 || checker.isStopRequested()) return plain;
    for (int32_t bound = firstTauBound(checker);; bound = std::min(2 * bound, kMaxTauBound)) {
        checker.boundTauClock(bound);
        MinCostSink sink(checker.topStage(), checker.infCostFunction());
        const CheckResult round = runCheckedSearch(checker, job, supInf, sink, refinement);
        // Only an approximating store loses the goal of round 0 (bit-state
        // hashing) or fails to prove a goal there (the convex hull): the goal
        // is reachable all the same, and round 0, searched again, gives its trace.
        if (!round.found || round.undecided) return plainRound(checker, job, supInf, refinement);
        const SymbolicState* best = sink.getState();
        if (best == nullptr || reachesWithin(*best, tau, bound) || bound == kMaxTauBound || checker.isStopRequested()) {
            return round;
        }
    }
}

// The rounds of a bound query; see bound_query_rounds.h.
//
// Why rounds. The property preparation marks the clocks a sup or inf query
// observes as never abstracted (constant ExtrapolationInfo::kNeverAbstract),
// so their bounds stay exact. Where such a clock x is never reset (or not on
// some loop) while another clock loops under an invariant, the zones differ
// by ever larger differences of x to the looping clock and the search does
// not end. So x gets the constant B, lower and upper, round by round: first
// B = M + 1, M the largest constant of the model and the query (the search
// preparation applies this plan, planBoundRounds, so the first round uses the
// prepared top stage), then 2B, and so on (ModelChecker::boundClocks makes a
// fresh top stage and trace store). With a finite constant for every clock a
// round ends wherever the plain reachability search ends. Queries whose
// observed clocks are abstracted anyway, and searches without extrapolation
// (kind 1, where the plain search keeps every clock exact too), run as one
// search as before.
// Clocks that another query of a shared preparation observes get the same
// constants: this query does not observe them, any constant above the
// model's serves it.
//
// Exactness of a round. The extrapolations add to a zone only valuations
// that a valuation of the zone simulates (lower/upper: v' simulates v when
// on every clock it is equal, or both lie above the clock's constant on the
// side the constant guards; the maximal-constant ones: region equivalence);
// the simulation is kept by every step, and p, whose constants are part of
// the constants, holds in the simulating state when it holds in the
// simulated one. For x with constant B this means: a valuation with x <= B
// in an explored zone has a counterpart reached by a real run with the same
// x (region equivalence: the same integer part, and x integer in both or in
// neither, which is all an integer bound can see); one with x > B has one
// with x > B. Every reachable state lies in an explored zone. Reachable
// valuations form zones with integer bounds, so suprema and infima are
// "<= c", "< c", ">= c" or "> c" for integers c. Hence, with s the round's
// supremum of x over the explored zones restricted to p and s* the true one:
// - s >= s* always; if s is "<= c" with c <= B or "< c" with c <= B, the
//   zone that gives s holds valuations with x up to c (or arbitrarily close
//   below c), all <= B, each with a real counterpart: s = s*;
// - otherwise s says "no bound" (x above B loses its upper bounds): some
//   real p-state has x > B, and the round does not decide.
// Likewise the infimum i <= i*; if i is ">= c" with c <= B or "> c" with
// c < B, the valuations at or just above c are <= B: i = i*. Otherwise (i is
// "> B") every explored p-valuation has x > B and the round does not decide.
// No p-state at all is exact in every round ("???"): extrapolation keeps the
// reachability of p. The other observed expressions (other clocks, integer
// expressions) are exact in every round; every round recomputes all bounds
// from their limits and the answer is the deciding round's.
//
// Ending. An infimum is finite when p is reachable: the round with B above
// its constant decides it. A finite supremum likewise. An unbounded
// supremum never shows in a round: after the first round that leaves a
// supremum on x undecided, observedClockGrowth (clock_growth_search.h) decides
// whether x grows without bound over the p-states, exactly (its argument is
// in clock_growth_search.cpp: a cycle along which x is not written and a time
// unit passes per turn, from which a p-state is reachable without writing x).
// Unbounded: "x < inf", which the round's value already says. Bounded: the
// doubling rounds reach the supremum and decide it. Where x appears in a
// difference constraint of the model or the query the growth search cannot
// answer; such a supremum, if unbounded, keeps the rounds going, reporting
// progress, up to B = kLastBoundRound, whose round keeps x exact as a search
// without rounds does (and may then not end, as before).
//
// A stop request ends the rounds with the answer of the round it stopped.
#include "check/bound_query_rounds.h"

#include "check/abstract_job.h"
#include "check/clock_growth_search.h"
#include "check/model_checker.h"
#include "check/reachability_routine.h"
#include "dbm/bound.h"
#include "runtime/clock_bound_expr.h"
#include "runtime/extrapolation_info.h"
#include "runtime/system.h"

#include <algorithm>
#include <vector>

namespace {

// One observed clock expression whose clocks the rounds bound.
struct RoundClockEntry {
    size_t position;              // in the job's expression list; its bound entry is position - 1
    std::vector<int32_t> clocks;  // the clocks it may denote that extrapolation never abstracts
    bool unbounded = false;       // the growth search found its supremum unbounded
};

std::vector<RoundClockEntry> roundClockEntries(const AbstractJob& job, const std::vector<int32_t>& open) {
    std::vector<RoundClockEntry> entries;
    for (size_t i = 1; i < job.getExpressionCount(); ++i) {
        const ExpressionRef expression = job.getExpression(i);
        const auto* observed = dynamic_cast<const ClockSupExpr*>(expression.get());
        if (observed == nullptr) continue;
        RoundClockEntry entry{i, {}};
        for (int32_t clock : observed->getClocks()) {
            if (std::find(open.begin(), open.end(), clock) != open.end()) entry.clocks.push_back(clock);
        }
        if (!entry.clocks.empty()) entries.push_back(std::move(entry));
    }
    return entries;
}

// The model's constants (and difference constraints) joined into info, as
// the search preparation joins them.
void addModelConstants(ModelChecker& checker, ExtrapolationInfo& info) { checker.addModelBounds(info); }

// The entry's bound of a round with constant bound is exact (see the top comment).
bool isDecided(const BoundEntry& entry, const RoundClockEntry& clock, bool supremum, int32_t bound) {
    if (!entry.seen) return true;
    if (supremum) return entry.sup <= dbm::boundLe(bound) || (clock.unbounded && entry.sup == dbm::kInfinity);
    // ">= c" is encoded 2c + 1, "> c" 2c: flipping the low bit orders them as lower bounds.
    return (entry.inf ^ 1) <= 2 * bound;
}

bool allDecided(ModelChecker& checker, const std::vector<RoundClockEntry>& entries, bool supremum, int32_t bound) {
    const std::vector<BoundEntry>& bounds = checker.getBounds();
    return std::all_of(entries.begin(), entries.end(),
                       [&](const RoundClockEntry& e) { return isDecided(bounds[e.position - 1], e, supremum, bound); });
}

// Asks the growth search about every undecided supremum; false after a stop.
bool askGrowth(ModelChecker& checker, AbstractJob& job, std::vector<RoundClockEntry>& entries, int32_t floor,
               int32_t bound) {
    ExtrapolationInfo withModel = checker.extrapolationInfo();
    addModelConstants(checker, withModel);
    // A clock given x's value (y = x) would hold x~ as well, and a difference
    // constraint on it could change its truth: the growth search does not
    // answer for such models.
    if (checker.system()->flags.clockCopies && withModel.getDifferenceConstraintCount() != 0) return true;
    for (RoundClockEntry& entry : entries) {
        if (isDecided(checker.getBounds()[entry.position - 1], entry, true, bound)) continue;
        for (int32_t clock : entry.clocks) {
            if (withModel.comparesDifference(clock)) continue;
            const ClockGrowth growth = observedClockGrowth(checker, job, entry.position, clock, floor);
            if (growth == ClockGrowth::Stopped) return false;
            if (growth == ClockGrowth::Unbounded) {
                entry.unbounded = true;
                break;
            }
        }
    }
    return true;
}

}  // namespace

BoundRoundPlan planBoundRounds(ModelChecker& checker) {
    BoundRoundPlan plan;
    if (checker.getExtrapolationKind() == 1) return plan;
    plan.clocks = checker.extrapolationInfo().clocksAbove(ExtrapolationInfo::kNeverAbstract - 1);
    plan.clocks.erase(std::remove(plan.clocks.begin(), plan.clocks.end(), checker.tauClock()), plan.clocks.end());
    // M + 1, M the largest constant of the model and the query.
    ExtrapolationInfo model;
    addModelConstants(checker, model);
    const int32_t largest = std::max(model.largestFiniteConstant(),
                                     checker.extrapolationInfo().largestFiniteConstant());
    // No round below the last one would keep the clocks exact: one plain search.
    if (largest >= kLastBoundRound - 1) return BoundRoundPlan{};
    plan.firstBound = largest + 1;
    return plan;
}

CheckResult checkBoundQuery(ModelChecker& checker, AbstractJob& job) {
    const BoundRoundPlan& plan = checker.boundRoundPlan();
    std::vector<RoundClockEntry> entries = roundClockEntries(job, plan.clocks);
    const bool supremum = job.getType() == 43;
    const std::vector<BoundEntry> limits = checker.getBounds();
    bool growthAsked = false;
    for (int32_t bound = plan.firstBound;; bound = std::min(2 * bound, kLastBoundRound)) {
        const bool last = bound >= kLastBoundRound;
        if (bound != plan.firstBound) {
            checker.boundClocks(plan.clocks, last ? ExtrapolationInfo::kNeverAbstract : bound);
            checker.bounds() = limits;
        }
        const CheckResult result = checkReachability(checker, job, true);
        if (last || checker.isStopRequested() || allDecided(checker, entries, supremum, bound)) return result;
        if (supremum && !growthAsked) {
            growthAsked = true;
            if (!askGrowth(checker, job, entries, plan.firstBound, bound)) return result;
            if (allDecided(checker, entries, supremum, bound)) return result;
        }
    }
}

// Fastest and shortest traces of E<> queries on random closed networks
// (check_testing::network), each process given a reset loop, against an
// independent reference over integer clock values: a least-cost search of
// the integer-time states where a delay by one unit costs 1 (least time) or
// a step costs 1 (least number of steps). With closed constraints and
// integer constants the least time and the least step count over real-time
// runs are those over integer-time runs. Every trace is replayed on the
// reference model: its steps must be edges of the model that integer delays
// make enabled one after the other, ending at the goal; a fastest trace's
// least replay time and a shortest trace's length must be the least ones.
#include "check/check_testing.h"
#include "explore/trace.h"
#include "runtime/edge.h"
#include "runtime/location.h"
#include "runtime/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <queue>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace check_testing;
using network::kCap;
using network::kLocations;
using network::Network;
using network::State;

using Goal = std::pair<int, int>;

// The least cost of reaching each location pair from the start, where a delay
// by one unit costs delayCost and any other step stepCost (Dijkstra).
std::map<Goal, int> leastCosts(const Network& m, int delayCost, int stepCost) {
    std::map<State, int> cost{{network::kInitial, 0}};
    using Item = std::pair<int, State>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
    queue.push({0, network::kInitial});
    std::map<Goal, int> least;
    while (!queue.empty()) {
        const auto [c, s] = queue.top();
        queue.pop();
        if (c > cost[s]) continue;
        least.try_emplace({s[0], s[1]}, c);
        network::integerSteps(m, s, [&](const State& t, int delay) {
            const int d = c + (delay != 0 ? delayCost : stepCost);
            auto [it, fresh] = cost.try_emplace(t, d);
            if (!fresh && it->second <= d) return;
            it->second = d;
            queue.push({d, t});
        });
    }
    return least;
}

// The model edge that a compiled edge of process i stands for (the process
// compiles its edges in document order; a missing guard reads "1"), or null.
const network::Edge* modelEdge(const Network& m, int i, const ::Edge& compiled) {
    const std::vector<EdgeRef>& edges = compiled.getProcess()->getEdges();
    const auto at = std::find_if(edges.begin(), edges.end(), [&](const EdgeRef& e) { return e.get() == &compiled; });
    const size_t index = size_t(at - edges.begin());
    if (index >= m.processes[i].edges.size()) return nullptr;
    const network::Edge& edge = m.processes[i].edges[index];
    const bool same = edge.source == compiled.getSource()->getLocalIndex() &&
                      edge.target == compiled.getTarget()->getLocalIndex() &&
                      (network::guardText(edge).empty() ? "1" : network::guardText(edge)) == compiled.getGuardText();
    return same ? &edge : nullptr;
}

// The state after the trace step from s (no delay), or false when the step
// is not a step of the model there: one edge alone, or the two sides of a
// handshake on c, each enabled, into locations whose invariants hold.
bool takeStep(const Network& m, const State& s, Transition step, State& t) {
    t = s;
    int edges = 0, synced = 0;
    for (const ::Edge* const* e = step; *e != nullptr; ++e, ++edges) {
        const int i = (*e)->getProcess()->getNumber();
        if (i < 0 || i > 1) return false;
        const network::Edge* edge = modelEdge(m, i, **e);
        if (edge == nullptr || edge->source != s[i] || !network::guardHolds(*edge, s[2 + i])) return false;
        synced += edge->sync ? 1 : 0;
        t[i] = edge->target;
        if (edge->reset) t[2 + i] = 0;
    }
    const bool shape = (edges == 1 && synced == 0) || (edges == 2 && synced == 2);
    return shape && network::invariantHolds(m.processes[0], t[0], t[2]) &&
           network::invariantHolds(m.processes[1], t[1], t[3]);
}

// The least time at which the trace's steps, with integer delays before
// each, lead from the start to the goal; -1 when no such run exists.
int replayedTime(const Network& m, Trace& trace, Goal goal) {
    std::map<State, int> reached{{network::kInitial, 0}};
    for (trace.rewind(); !trace.atEnd(); trace.advance()) {
        if (hasNoEdge(trace.current())) continue;
        std::map<State, int> next;
        for (const auto& [s, time] : reached) {
            State waited = s;
            for (int delay = 0; delay <= kCap; ++delay) {
                if (delay > 0) {
                    waited[2] = std::min(waited[2] + 1, kCap);
                    waited[3] = std::min(waited[3] + 1, kCap);
                    if (!network::invariantHolds(m.processes[0], waited[0], waited[2]) ||
                        !network::invariantHolds(m.processes[1], waited[1], waited[3])) {
                        break;
                    }
                }
                State t;
                if (!takeStep(m, waited, trace.current(), t)) continue;
                auto [it, fresh] = next.try_emplace(t, time + delay);
                if (!fresh) it->second = std::min(it->second, time + delay);
            }
        }
        reached.swap(next);
    }
    int least = -1;
    for (const auto& [s, time] : reached) {
        if (s[0] == goal.first && s[1] == goal.second && (least < 0 || time < least)) least = time;
    }
    return least;
}

// The network with, in each process, a loop on a random location whose
// guard x <= c bounds the time of a turn and which resets x.
Network withResetLoops(Network m, std::mt19937& random) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (network::Process& p : m.processes) {
        const int l = pick(0, kLocations - 1);
        network::Edge loop{l, l};
        loop.upper = pick(1, network::kMaxConstant);
        loop.reset = true;
        p.edges.push_back(loop);
    }
    return m;
}

size_t stepCount(Trace& trace) {
    size_t steps = 0;
    for (trace.rewind(); !trace.atEnd(); trace.advance()) steps += hasNoEdge(trace.current()) ? 0 : 1;
    return steps;
}

class OptimalTraceReferenceTest : public CheckedModelTest {};

TEST_F(OptimalTraceReferenceTest, RandomClosedNetworksWithResetLoopsAgreeWithTheIntegerTimeReference) {
    std::mt19937 random(20261215);
    struct Setting {
        int32_t criterion;  // 1 fastest, 3 shortest
        int32_t representation, order, extrapolation;
    };
    const Setting settings[] = {
        {1, 0, 0, 0}, {1, 1, 1, 4}, {1, 1, 2, 3}, {1, 0, 0, 2}, {3, 1, 0, 0}, {3, 0, 1, 4},
    };
    for (int model = 0; model < 120; ++model) {
        const Network m = withResetLoops(network::randomNetwork(random), random);
        const Setting& s = settings[model % std::size(settings)];
        const bool fastest = s.criterion == 1;
        const std::map<Goal, int> least = fastest ? leastCosts(m, 1, 0) : leastCosts(m, 0, 1);
        VerifierOptions options;
        options.traceMode = 2;
        options.traceCriterion = s.criterion;
        options.representation = s.representation;
        options.order = s.order;
        options.extrapolation = s.extrapolation;
        check(network::documentOf(m), options);
        for (int a = 0; a < kLocations; ++a) {
            for (int b = 0; b < kLocations; ++b) {
                const std::string query = "E<> P1.L" + std::to_string(a) + " and P2.L" + std::to_string(b);
                SCOPED_TRACE("model " + std::to_string(model) + (fastest ? " fastest: " : " shortest: ") + query +
                             "\n" + network::documentOf(m));
                base::ObjectRef<Job> job = run(query);
                const auto expected = least.find({a, b});
                if (expected == least.end()) {
                    EXPECT_EQ(statusLetter(job->getStatus()), 'F');
                    EXPECT_FALSE(job->getTrace());
                    continue;
                }
                EXPECT_EQ(statusLetter(job->getStatus()), 'T');
                ASSERT_TRUE(job->getTrace());
                const int time = replayedTime(m, *job->getTrace(), {a, b});
                ASSERT_GE(time, 0) << "the trace is a run of the model to the goal";
                if (fastest) {
                    EXPECT_EQ(time, expected->second) << "least time";
                } else {
                    EXPECT_EQ(stepCount(*job->getTrace()), size_t(expected->second)) << "least number of steps";
                }
            }
        }
    }
}

}  // namespace

// Verdicts of E<> queries on random closed timed automata against an
// independent reference: for automata whose guards and invariants are
// non-strict with integer constants, a location vector is reachable with real
// delays exactly when it is reachable with integer delays, so an explicit
// enumeration of integer clock values (capped above the largest constant,
// beyond which no constraint tells values apart) decides every query.
//
// Each model: processes P1 and P2, each with its own clock x and locations
// L0 (initial), L1, L2; random edges with guards x >= a, x <= b or both, an
// optional reset of x, and in a quarter of the cases a handshake on channel c
// (P1 sends, P2 receives); random invariants x <= c.
#include "check/check_testing.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace check_testing;

constexpr int kLocations = 3;
constexpr int kMaxConstant = 5;
constexpr int kNone = -1;

struct Edge {
    int source, target;
    int lower = kNone, upper = kNone;  // x >= lower, x <= upper
    bool reset = false;
    bool sync = false;  // c! in P1, c? in P2
};

struct Process {
    std::array<int, kLocations> invariant{kNone, kNone, kNone};  // x <= invariant
    std::vector<Edge> edges;
};

struct RandomModel {
    std::array<Process, 2> processes;
};

RandomModel randomModel(std::mt19937& random) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    RandomModel m;
    for (Process& p : m.processes) {
        for (int& inv : p.invariant) inv = pick(0, 2) == 0 ? pick(1, kMaxConstant) : kNone;
        const int count = pick(3, 7);
        for (int e = 0; e < count; ++e) {
            Edge edge{pick(0, kLocations - 1), pick(0, kLocations - 1)};
            const int kind = pick(0, 3);
            if (kind == 1 || kind == 3) edge.lower = pick(0, kMaxConstant);
            if (kind == 2 || kind == 3) edge.upper = pick(0, kMaxConstant);
            edge.reset = pick(0, 1) == 1;
            edge.sync = pick(0, 3) == 0;
            p.edges.push_back(edge);
        }
    }
    return m;
}

bool guardHolds(const Edge& e, int x) {
    return (e.lower == kNone || x >= e.lower) && (e.upper == kNone || x <= e.upper);
}
bool invariantHolds(const Process& p, int location, int x) {
    return p.invariant[location] == kNone || x <= p.invariant[location];
}

// The reachable location pairs, by integer-time enumeration.
std::set<std::pair<int, int>> reachablePairs(const RandomModel& m) {
    using State = std::array<int, 4>;  // l1, l2, x1, x2
    const int cap = kMaxConstant + 1;
    std::set<State> seen;
    std::vector<State> work;
    auto visit = [&](const State& s) {
        if (seen.insert(s).second) work.push_back(s);
    };
    visit({0, 0, 0, 0});
    std::set<std::pair<int, int>> pairs;
    while (!work.empty()) {
        const State s = work.back();
        work.pop_back();
        pairs.insert({s[0], s[1]});
        const State delayed{s[0], s[1], std::min(s[2] + 1, cap), std::min(s[3] + 1, cap)};
        if (invariantHolds(m.processes[0], s[0], delayed[2]) && invariantHolds(m.processes[1], s[1], delayed[3])) {
            visit(delayed);
        }
        // One process alone, on its internal edges.
        for (int i = 0; i < 2; ++i) {
            for (const Edge& e : m.processes[i].edges) {
                if (e.sync || e.source != s[i] || !guardHolds(e, s[2 + i])) continue;
                State t = s;
                t[i] = e.target;
                if (e.reset) t[2 + i] = 0;
                if (invariantHolds(m.processes[i], t[i], t[2 + i])) visit(t);
            }
        }
        // The handshake on c.
        for (const Edge& send : m.processes[0].edges) {
            if (!send.sync || send.source != s[0] || !guardHolds(send, s[2])) continue;
            for (const Edge& receive : m.processes[1].edges) {
                if (!receive.sync || receive.source != s[1] || !guardHolds(receive, s[3])) continue;
                State t{send.target, receive.target, send.reset ? 0 : s[2], receive.reset ? 0 : s[3]};
                if (invariantHolds(m.processes[0], t[0], t[2]) && invariantHolds(m.processes[1], t[1], t[3])) {
                    visit(t);
                }
            }
        }
    }
    return pairs;
}

std::string documentOf(const RandomModel& m) {
    using namespace bytecode_testing;
    std::string templates;
    for (int i = 0; i < 2; ++i) {
        const Process& p = m.processes[i];
        std::string body;
        for (int l = 0; l < kLocations; ++l) {
            body += location("L" + std::to_string(l),
                             p.invariant[l] == kNone ? "" : "x <= " + std::to_string(p.invariant[l]));
        }
        body += "<init ref=\"L0\"/>";
        for (const Edge& e : p.edges) {
            std::vector<std::pair<std::string, std::string>> labels;
            std::string guard;
            if (e.lower != kNone) guard = "x >= " + std::to_string(e.lower);
            if (e.upper != kNone)
                guard += (guard.empty() ? "" : " && ") + std::string("x <= ") + std::to_string(e.upper);
            if (!guard.empty()) labels.push_back({"guard", guard});
            if (e.sync) labels.push_back({"synchronisation", i == 0 ? "c!" : "c?"});
            if (e.reset) labels.push_back({"assignment", "x = 0"});
            body += transition("L" + std::to_string(e.source), "L" + std::to_string(e.target), labels);
        }
        templates += automaton("T" + std::to_string(i + 1), "", "clock x;", body);
    }
    return nta("chan c;", templates, "P1 = T1(); P2 = T2(); system P1, P2;");
}

class ReachabilityReferenceTest : public CheckedModelTest {};

TEST_F(ReachabilityReferenceTest, RandomClosedAutomataAgreeWithIntegerTimeEnumeration) {
    std::mt19937 random(20261214);
    struct Setting {
        int32_t representation, order, traceMode;
    };
    const Setting settings[] = {{1, 0, 0}, {0, 1, 1}, {1, 2, 0}};
    for (int model = 0; model < 150; ++model) {
        const RandomModel m = randomModel(random);
        const std::set<std::pair<int, int>> expected = reachablePairs(m);
        const Setting& s = settings[model % 3];
        VerifierOptions options;
        options.representation = s.representation;
        options.order = s.order;
        options.traceMode = s.traceMode;
        ModelChecker& mc = check(documentOf(m), options);
        for (int a = 0; a < kLocations; ++a) {
            for (int b = 0; b < kLocations; ++b) {
                const std::string query = "E<> P1.L" + std::to_string(a) + " and P2.L" + std::to_string(b);
                base::ObjectRef<Job> job = run(query);
                const bool reached = expected.count({a, b}) != 0;
                EXPECT_EQ(statusLetter(job->getStatus()), reached ? 'T' : 'F')
                    << "model " << model << ": " << query << "\n"
                    << documentOf(m);
                if (s.traceMode == 1 && reached) {
                    ASSERT_TRUE(job->getTrace());
                    SymbolicState* initial = mc.system()->makeInitialSymbolicState();
                    PathRef path = mc.generateTrace(*initial, *job->getTrace(), job->getExpression(0).get());
                    initial->release();
                    EXPECT_TRUE(path) << "model " << model << ": the trace of " << query << " regenerates";
                }
            }
        }
    }
}

}  // namespace

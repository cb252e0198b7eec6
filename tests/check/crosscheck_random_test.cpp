// The zone search against an integer-time reference on random closed
// networks: three processes P0..P2, each with its own clock x and locations
// L0 (initial), L1, L2, share a clock z, a bounded variable v and a channel c.
// Edges carry guards x >= a, x <= b, z >= a or z <= b, a test on v, an
// optional reset of x or z, an assignment to v and in a third of the cases
// c! or c?; locations carry invariants x <= b. Every constraint is non-strict
// with integer constants, so the discrete states (locations and v) the zone
// search keeps must be exactly those the integer-time enumeration reaches,
// and the verdicts of E<> and A[] follow from them.
#include "check/check_testing.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace check_testing;

constexpr int kProcesses = 3;
constexpr int kLocations = 3;
constexpr int kMaxConstant = 4;
constexpr int kValues = 3;  // v in [0, kValues - 1]
constexpr int kNone = -1;

enum class Sync { None, Send, Receive };

struct Edge {
    int source = 0, target = 0;
    int clock = 0;                     // 0 x, 1 z
    int lower = kNone, upper = kNone;  // clock >= lower, clock <= upper
    int vEquals = kNone;               // v == vEquals
    int resetClock = kNone;            // 0 x, 1 z
    int assign = kNone;                // v = assign
    Sync sync = Sync::None;
};

struct Process {
    std::array<int, kLocations> invariant{kNone, kNone, kNone};  // x <= invariant
    std::vector<Edge> edges;
};

using Network = std::array<Process, kProcesses>;

Network randomNetwork(std::mt19937& random) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    Network network;
    for (Process& p : network) {
        for (int& inv : p.invariant) inv = pick(0, 2) == 0 ? pick(1, kMaxConstant) : kNone;
        const int count = pick(5, 9);
        for (int e = 0; e < count; ++e) {
            Edge edge;
            edge.source = pick(0, kLocations - 1);
            edge.target = pick(0, kLocations - 1);
            edge.clock = pick(0, 1);
            const int kind = pick(0, 3);
            if (kind == 1 || kind == 3) edge.lower = pick(0, kMaxConstant);
            if (kind == 2 || kind == 3) edge.upper = pick(0, kMaxConstant);
            if (pick(0, 3) == 0) edge.vEquals = pick(0, kValues - 1);
            if (pick(0, 1) == 0) edge.resetClock = pick(0, 1);
            if (pick(0, 2) == 0) edge.assign = pick(0, kValues - 1);
            const int sync = pick(0, 7);
            edge.sync = sync == 0 ? Sync::Send : sync == 1 ? Sync::Receive : Sync::None;
            p.edges.push_back(edge);
        }
    }
    return network;
}

std::string clockName(int clock) { return clock == 0 ? "x" : "z"; }

std::string document(const Network& network) {
    using namespace bytecode_testing;
    std::string templates, system, list;
    for (int i = 0; i < kProcesses; ++i) {
        const Process& p = network[i];
        std::string body = generatedLocations(p.invariant, kNone);
        for (const Edge& e : p.edges) {
            std::vector<std::string> guard, update;
            if (e.lower != kNone) guard.push_back(clockName(e.clock) + " >= " + std::to_string(e.lower));
            if (e.upper != kNone) guard.push_back(clockName(e.clock) + " <= " + std::to_string(e.upper));
            if (e.vEquals != kNone) guard.push_back("v == " + std::to_string(e.vEquals));
            if (e.resetClock != kNone) update.push_back(clockName(e.resetClock) + " = 0");
            if (e.assign != kNone) update.push_back("v = " + std::to_string(e.assign));
            auto join = [](const std::vector<std::string>& parts, const std::string& by) {
                std::string text;
                for (const std::string& part : parts) text += (text.empty() ? "" : by) + part;
                return text;
            };
            std::vector<std::pair<std::string, std::string>> labels;
            if (!guard.empty()) labels.emplace_back("guard", join(guard, " && "));
            if (e.sync != Sync::None) labels.emplace_back("synchronisation", e.sync == Sync::Send ? "c!" : "c?");
            if (!update.empty()) labels.emplace_back("assignment", join(update, ", "));
            body += transition("L" + std::to_string(e.source), "L" + std::to_string(e.target), labels);
        }
        const std::string name = "T" + std::to_string(i);
        templates += automaton(name, "", "clock x;", body);
        system += "P" + std::to_string(i) + " = " + name + "(); ";
        list += (i > 0 ? ", P" : "P") + std::to_string(i);
    }
    return nta("clock z; int[0," + std::to_string(kValues - 1) + "] v; chan c;", templates,
               system + "system " + list + ";");
}

// An integer-time state: locations, clocks x0..x2 and z (capped above the
// largest constant, beyond which no constraint tells values apart), v.
struct State {
    std::array<int, kProcesses> loc{};
    std::array<int, kProcesses + 1> clock{};
    int v = 0;
    bool operator<(const State& o) const { return std::tie(loc, clock, v) < std::tie(o.loc, o.clock, o.v); }
};

bool guardHolds(const Edge& e, int process, const State& s) {
    const int value = s.clock[e.clock == 0 ? process : kProcesses];
    return (e.lower == kNone || value >= e.lower) && (e.upper == kNone || value <= e.upper) &&
           (e.vEquals == kNone || s.v == e.vEquals);
}
void apply(const Edge& e, int process, State& s) {
    s.loc[process] = e.target;
    if (e.resetClock != kNone) s.clock[e.resetClock == 0 ? process : kProcesses] = 0;
    if (e.assign != kNone) s.v = e.assign;
}
bool invariantsHold(const Network& network, const State& s) {
    for (int i = 0; i < kProcesses; ++i) {
        const int bound = network[i].invariant[s.loc[i]];
        if (bound != kNone && s.clock[i] > bound) return false;
    }
    return true;
}

// The reachable discrete states in the layout of DiscreteKey: P0..P2's
// locations, then v.
std::set<DiscreteKey> referenceStates(const Network& network) {
    const std::set<State> states = enumerate(State{}, [&](const State& s, auto visit) {
        State delayed = s;
        for (int& value : delayed.clock) value = std::min(value + 1, kMaxConstant + 1);
        if (invariantsHold(network, delayed)) visit(delayed);
        auto keep = [&](const State& t) {
            if (invariantsHold(network, t)) visit(t);
        };
        for (int i = 0; i < kProcesses; ++i) {
            for (const Edge& e : network[i].edges) {
                if (e.source != s.loc[i] || !guardHolds(e, i, s)) continue;
                if (e.sync == Sync::None) {
                    State t = s;
                    apply(e, i, t);
                    keep(t);
                } else if (e.sync == Sync::Send) {  // the sender's updates come first
                    for (int j = 0; j < kProcesses; ++j) {
                        if (j == i) continue;
                        for (const Edge& r : network[j].edges) {
                            if (r.sync != Sync::Receive || r.source != s.loc[j] || !guardHolds(r, j, s)) continue;
                            State t = s;
                            apply(e, i, t);
                            apply(r, j, t);
                            keep(t);
                        }
                    }
                }
            }
        }
    });
    std::set<DiscreteKey> keys;
    for (const State& s : states) {
        DiscreteKey key(s.loc.begin(), s.loc.end());
        key.push_back(s.v);
        keys.insert(key);
    }
    return keys;
}

class RandomCrossCheckTest : public CheckedModelTest {};

TEST_F(RandomCrossCheckTest, DiscreteStatesAndVerdictsMatchTheIntegerTimeReference) {
    std::mt19937 random(20261214);
    int satisfied = 0, total = 0;
    for (int round = 0; round < 300; ++round) {
        const Network network = randomNetwork(random);
        const std::string doc = document(network);
        SCOPED_TRACE(doc);
        const std::set<DiscreteKey> reference = referenceStates(network);
        ModelChecker& model = check(doc);
        for (const bool lowerUpper : {true, false}) {
            const ZoneSearchResult zone = zoneSearch(*model.system(), lowerUpper);
            EXPECT_EQ(zone.discrete, reference) << "lowerUpper " << lowerUpper;
        }
        // E<> and A[] of "Pi.Ll and v == w" for a few random i, l, w.
        for (int q = 0; q < 3; ++q) {
            const int i = std::uniform_int_distribution<int>(0, kProcesses - 1)(random);
            const int l = std::uniform_int_distribution<int>(0, kLocations - 1)(random);
            const int w = std::uniform_int_distribution<int>(0, kValues - 1)(random);
            auto holds = [&](const DiscreteKey& k) { return k[i] == l && k.back() == w; };
            const std::string condition = "P" + std::to_string(i) + ".L" + std::to_string(l) +
                                          " and v == " + std::to_string(w);
            const bool some = std::any_of(reference.begin(), reference.end(), holds);
            EXPECT_EQ(verdict("E<> " + condition), some ? 'T' : 'F') << condition;
            EXPECT_EQ(verdict("A[] not (" + condition + ")"), some ? 'F' : 'T') << condition;
            satisfied += some;
            ++total;
        }
    }
    // Both verdicts occur often enough for the comparison to mean something.
    EXPECT_GT(satisfied, total / 5);
    EXPECT_LT(satisfied, total * 4 / 5);
}

}  // namespace

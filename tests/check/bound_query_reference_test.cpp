// sup and inf queries on random closed networks with reset loops, against an
// independent reference: an integer-time search of the network written here.
//
// A network: two or three processes P0.. of three locations each, a local
// clock x per process, a global clock t that nothing resets and a counter n;
// every process has a loop that resets x under an invariant (time is forced
// on there; P0's loop also counts n up to kCount), further random edges with
// non-strict guards on x, on t and on n, resets of x, and handshakes on one
// channel. Conditions name locations and the counter. Closed constraints and integer
// constants make the bounds of every clock over the states that satisfy a
// location condition attained at integer points, so integer delays find
// them. The reference keeps the observed clock exact up to kCap (well above
// the constants, at most kMaxConstant) and every other clock up to
// kMaxConstant + 1, beyond which no guard or invariant tells values apart. A
// reference bound at kCap means "not below kCap": the engine's bound must then
// be at least kCap or unbounded.
//
// Every query is asked under each option set of the table: search orders,
// representations 0 and 1, trace modes 0, 1 and 2 (shortest and fastest,
// which search in rounds of their own), and the extrapolations the rounds
// meet (automatic, difference, local, lower/upper).
#include "check/check_testing.h"
#include "compiler/compiled_model.h"
#include "dbm/bound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using namespace check_testing;

constexpr int kLocations = 3;
constexpr int kMaxConstant = 4;
constexpr int kCap = 24;
constexpr int kCount = 6;  // the counter n runs from 0 to kCount
constexpr int kNone = -1;

struct LoopEdge {
    int from, to;
    int lower = kNone, upper = kNone;          // x >= lower, x <= upper
    int timeLower = kNone, timeUpper = kNone;  // t >= timeLower, t <= timeUpper
    bool reset = false;                        // x = 0
    int sync = 0;                              // 0 none, 1 c!, 2 c?
    int countAtLeast = kNone;                  // n >= countAtLeast
    bool counts = false;                       // n < kCount, n++
};

struct LoopProcess {
    std::array<int, kLocations> invariant{kNone, kNone, kNone};  // x <= invariant
    std::vector<LoopEdge> edges;
};

using LoopNetwork = std::vector<LoopProcess>;

LoopNetwork randomLoopNetwork(std::mt19937& random) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    LoopNetwork network(size_t(pick(2, 3)));
    for (LoopProcess& p : network) {
        for (int& bound : p.invariant) bound = pick(0, 2) == 0 ? pick(1, kMaxConstant) : kNone;
        // The reset loop: time must pass in it, at least one unit a turn.
        const int home = pick(0, kLocations - 1);
        p.invariant[size_t(home)] = pick(1, kMaxConstant);
        LoopEdge loop{home, home};
        loop.lower = pick(1, p.invariant[size_t(home)]);
        loop.reset = true;
        loop.counts = &p == &network.front();
        p.edges.push_back(loop);
        for (int e = pick(2, 4); e > 0; --e) {
            LoopEdge edge{pick(0, kLocations - 1), pick(0, kLocations - 1)};
            if (pick(0, 1) == 0) edge.lower = pick(0, kMaxConstant);
            if (pick(0, 2) == 0) edge.upper = pick(0, kMaxConstant);
            if (pick(0, 4) == 0) edge.timeLower = pick(1, kMaxConstant);
            if (pick(0, 4) == 0) edge.timeUpper = pick(1, kMaxConstant);
            edge.reset = pick(0, 1) == 0;
            edge.sync = pick(0, 3) == 0 ? pick(1, 2) : 0;
            if (pick(0, 3) == 0) edge.countAtLeast = pick(1, kCount);
            p.edges.push_back(edge);
        }
    }
    return network;
}

std::string guardText(const LoopEdge& e) {
    std::vector<std::string> parts;
    if (e.lower != kNone) parts.push_back("x >= " + std::to_string(e.lower));
    if (e.upper != kNone) parts.push_back("x <= " + std::to_string(e.upper));
    if (e.timeLower != kNone) parts.push_back("t >= " + std::to_string(e.timeLower));
    if (e.timeUpper != kNone) parts.push_back("t <= " + std::to_string(e.timeUpper));
    if (e.countAtLeast != kNone) parts.push_back("n >= " + std::to_string(e.countAtLeast));
    if (e.counts) parts.push_back("n < " + std::to_string(kCount));
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : " && ") + part;
    return text;
}

std::string loopDocument(const LoopNetwork& network) {
    using namespace bytecode_testing;
    std::string templates, system, list;
    for (size_t i = 0; i < network.size(); ++i) {
        const LoopProcess& p = network[i];
        std::string body;
        for (int l = 0; l < kLocations; ++l) {
            const int bound = p.invariant[size_t(l)];
            body += location("L" + std::to_string(l), bound != kNone ? "x <= " + std::to_string(bound) : "");
        }
        body += "<init ref=\"L0\"/>";
        for (const LoopEdge& e : p.edges) {
            std::vector<std::pair<std::string, std::string>> labels;
            const std::string guard = guardText(e);
            if (!guard.empty()) labels.push_back({"guard", guard});
            if (e.sync != 0) labels.push_back({"synchronisation", e.sync == 1 ? "c!" : "c?"});
            if (e.reset || e.counts) labels.push_back({"assignment", e.counts ? "x = 0, n++" : "x = 0"});
            body += transition("L" + std::to_string(e.from), "L" + std::to_string(e.to), labels);
        }
        const std::string name = "T" + std::to_string(i);
        templates += automaton(name, "", "clock x;", body);
        system += "P" + std::to_string(i) + " = " + name + "(); ";
        list += (list.empty() ? "" : ", ") + std::string("P") + std::to_string(i);
    }
    return nta("clock t; chan c; int[0," + std::to_string(kCount) + "] n;", templates, system + "system " + list + ";");
}

// A location condition: process, location pairs that must all hold, and the
// counter's value (kNone: any); nothing: true.
struct Condition {
    std::vector<std::pair<int, int>> locations;
    int count = kNone;
};

std::string conditionText(const Condition& condition) {
    std::string text;
    for (const auto& [p, l] : condition.locations) {
        text += (text.empty() ? "" : " && ") + std::string("P") + std::to_string(p) + ".L" + std::to_string(l);
    }
    if (condition.count != kNone)
        text += (text.empty() ? "" : " && ") + std::string("n == ") + std::to_string(condition.count);
    return text.empty() ? "true" : text;
}

// The integer-time states of a network: the locations, then the clocks t,
// x of P0, x of P1, ..., then n; clock `observed` (an index into the clocks)
// is kept up to kCap, the others up to kMaxConstant + 1.
class IntegerReference {
public:
    IntegerReference(const LoopNetwork& network, int observed) : network_(network), observed_(observed) {
        const size_t n = network.size();
        std::vector<int> start(2 * n + 2, 0);
        visit(start);
        while (!work_.empty()) {
            const std::vector<int> s = unpack(work_.back());
            work_.pop_back();
            successors(s);
        }
    }

    // The largest and least value of the observed clock over the states that
    // satisfy the condition; none: kNone.
    std::pair<int, int> bounds(const Condition& condition) const {
        int most = kNone, least = kNone;
        for (uint64_t code : seen_) {
            const std::vector<int> s = unpack(code);
            bool holds = true;
            for (const auto& [p, l] : condition.locations) holds = holds && s[size_t(p)] == l;
            holds = holds && (condition.count == kNone || s.back() == condition.count);
            if (!holds) continue;
            const int v = s[network_.size() + size_t(observed_)];
            most = std::max(most, v);
            least = least == kNone ? v : std::min(least, v);
        }
        return {most, least};
    }

private:
    int capOf(size_t clock) const { return int(clock) == observed_ ? kCap : kMaxConstant + 1; }

    uint64_t pack(const std::vector<int>& s) const {
        uint64_t code = 0;
        for (int v : s) code = code << 6 | uint64_t(v);
        return code;
    }
    std::vector<int> unpack(uint64_t code) const {
        std::vector<int> s(2 * network_.size() + 2);
        for (size_t i = s.size(); i-- > 0; code >>= 6) s[i] = int(code & 63);
        return s;
    }
    void visit(const std::vector<int>& s) {
        const uint64_t code = pack(s);
        if (seen_.insert(code).second) work_.push_back(code);
    }

    int& clock(std::vector<int>& s, size_t c) const { return s[network_.size() + c]; }
    bool invariantsHold(const std::vector<int>& s) const {
        for (size_t i = 0; i < network_.size(); ++i) {
            const int bound = network_[i].invariant[size_t(s[i])];
            if (bound != kNone && s[network_.size() + 1 + i] > bound) return false;
        }
        return true;
    }
    bool enabled(const std::vector<int>& s, size_t i, const LoopEdge& e) const {
        const int x = s[network_.size() + 1 + i], t = s[network_.size()];
        return e.from == s[i] && (e.lower == kNone || x >= e.lower) && (e.upper == kNone || x <= e.upper) &&
               (e.timeLower == kNone || t >= e.timeLower) && (e.timeUpper == kNone || t <= e.timeUpper) &&
               (e.countAtLeast == kNone || s.back() >= e.countAtLeast) && (!e.counts || s.back() < kCount);
    }
    void take(std::vector<int>& s, size_t i, const LoopEdge& e) const {
        s[i] = e.to;
        if (e.reset) clock(s, 1 + i) = 0;
        if (e.counts) ++s.back();
    }

    void successors(const std::vector<int>& s) {
        std::vector<int> later = s;
        for (size_t c = 0; c <= network_.size(); ++c) clock(later, c) = std::min(clock(later, c) + 1, capOf(c));
        if (invariantsHold(later)) visit(later);
        for (size_t i = 0; i < network_.size(); ++i) {
            for (const LoopEdge& e : network_[i].edges) {
                if (e.sync != 0 || !enabled(s, i, e)) continue;
                std::vector<int> next = s;
                take(next, i, e);
                if (invariantsHold(next)) visit(next);
            }
        }
        for (size_t i = 0; i < network_.size(); ++i) {
            for (const LoopEdge& send : network_[i].edges) {
                if (send.sync != 1 || !enabled(s, i, send)) continue;
                for (size_t j = 0; j < network_.size(); ++j) {
                    if (j == i) continue;
                    for (const LoopEdge& receive : network_[j].edges) {
                        if (receive.sync != 2 || !enabled(s, j, receive)) continue;
                        std::vector<int> next = s;
                        take(next, i, send);
                        take(next, j, receive);
                        if (invariantsHold(next)) visit(next);
                    }
                }
            }
        }
    }

    const LoopNetwork& network_;
    int observed_;
    std::unordered_set<uint64_t> seen_;
    std::vector<uint64_t> work_;
};

struct OptionCase {
    const char* name;
    int32_t order, representation, traceMode, criterion, extrapolation;
};

const OptionCase kOptionCases[] = {
    {"breadth first, exact", 0, 0, 0, 0, 0},
    {"depth first, compact", 1, 1, 0, 0, 0},
    {"random depth first, compact", 2, 1, 0, 0, 0},
    {"some trace", 0, 1, 1, 0, 0},
    {"shortest trace", 1, 0, 2, 3, 0},
    {"fastest trace", 0, 1, 2, 1, 0},
    {"difference extrapolation", 0, 1, 0, 0, 2},
    {"local extrapolation", 1, 0, 1, 0, 3},
    {"lower/upper extrapolation", 0, 0, 0, 0, 4},
};

struct Sample {
    Condition condition;
    int clock;  // 0: t, 1 + i: x of Pi
};

std::string clockName(int clock) { return clock == 0 ? "t" : "P" + std::to_string(clock - 1) + ".x"; }

class BoundQueryReferenceTest : public CheckedModelTest {};

TEST_F(BoundQueryReferenceTest, RandomNetworksWithResetLoops) {
    std::mt19937 random(4211);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    int unbounded = 0, beyondCap = 0, finite = 0, unreached = 0, large = 0;
    for (int round = 0; round < 20; ++round) {
        const LoopNetwork network = randomLoopNetwork(random);
        const std::string document = loopDocument(network);
        std::vector<Sample> samples;
        for (int k = 0; k < 4; ++k) {
            Sample sample;
            for (int conjuncts = pick(0, 3) / 2; conjuncts > 0; --conjuncts) {
                sample.condition.locations.push_back({pick(0, int(network.size()) - 1), pick(0, kLocations - 1)});
            }
            if (pick(0, 2) == 0) sample.condition.count = pick(0, kCount);
            sample.clock = pick(0, int(network.size()));
            samples.push_back(sample);
        }
        std::vector<std::pair<int, int>> expected;
        std::map<int, IntegerReference> references;  // by observed clock
        for (const Sample& sample : samples) {
            auto it = references.try_emplace(sample.clock, network, sample.clock).first;
            expected.push_back(it->second.bounds(sample.condition));
        }
        for (const OptionCase& options : kOptionCases) {
            VerifierOptions set;
            set.order = options.order;
            set.representation = options.representation;
            set.traceMode = options.traceMode;
            set.traceCriterion = options.criterion;
            set.extrapolation = options.extrapolation;
            check(document, set);
            for (size_t k = 0; k < samples.size(); ++k) {
                const std::string observed = clockName(samples[k].clock);
                const std::string condition = conditionText(samples[k].condition);
                const auto [most, least] = expected[k];
                for (const bool supremum : {true, false}) {
                    const std::string query = std::string(supremum ? "sup{" : "inf{") + condition + "}: " + observed;
                    SCOPED_TRACE(query + " with " + options.name + " in " + document);
                    base::ObjectRef<Job> job = run(query);
                    ASSERT_EQ(job->getStatus(), options.extrapolation == 4 ? JOB_MAYBE_SATISFIED : JOB_SATISFIED);
                    ASSERT_EQ(checker->getBounds().size(), 1u);
                    const BoundEntry& entry = checker->getBounds()[0];
                    if (most == kNone) {
                        EXPECT_FALSE(entry.seen);
                        ++unreached;
                        continue;
                    }
                    ASSERT_TRUE(entry.seen);
                    const int reference = supremum ? most : least;
                    const int32_t found = supremum ? entry.sup : entry.inf;
                    if (reference < kCap) {
                        EXPECT_EQ(found, dbm::boundLe(reference)) << (supremum ? "x <= " : "x >= ") << reference;
                        ++finite;
                        if (reference > kMaxConstant + 1) ++large;
                    } else if (found == dbm::kInfinity) {
                        EXPECT_TRUE(supremum) << "an infimum is never unbounded";
                        ++unbounded;
                    } else {
                        EXPECT_GE(dbm::constantOf(found), kCap) << "at least the cap";
                        ++beyondCap;
                    }
                }
            }
        }
    }
    // The networks exercise every kind of answer (an answer beyond the cap
    // needs a long way round; none of these networks has one).
    EXPECT_GT(unbounded, 0);
    EXPECT_GT(finite, 0);
    EXPECT_GT(unreached, 0);
    EXPECT_GT(large, 0) << "bounds beyond the first round's constant";
    (void)beyondCap;
}

}  // namespace

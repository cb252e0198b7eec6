// Probability estimates of the engine against an independent reference: a
// simulator of the stochastic semantics written here from its rules, run on
// small random networks of two or three processes.
//
// The networks: each process has its own clock x and locations L0 (initial),
// L1, L2. A location has an invariant x <= c (c an integer, or a real number
// such as 3.5) or, without one, an exponential rate. Edges carry a clock
// guard x >= a or x > a (a an integer, or a real number written 2.5 or 2.0),
// possibly a data guard v == k on the shared variable v, an update v = k,
// and a reset of x (always when the target has an invariant, so that no
// invariant is broken on entry). The first edge of every location has no
// data guard and a clock bound below the invariant's, so no process is ever
// held at its invariant with nothing to take.
//
// The rules the reference follows:
//   - a process samples a delay when it has none: uniform over its enabling
//     window [L, U] (L the earliest delay at which one of its edges whose
//     data guard holds becomes enabled, U the end of its invariant),
//     L plus an exponential delay at the location's rate when no invariant
//     bounds it, none (it waits) when no edge can become enabled;
//   - the processes race: the smallest delay wins, time passes by it, every
//     other process keeps what is left of its delay;
//   - the winner takes one of its edges enabled then, each with the same
//     chance, and samples anew; with none enabled it only samples anew;
//   - time is stepped while an invariant of the model has a real bound, or a
//     current location has an edge whose guard has one: then time passes by
//     at most the time step, every process samples anew at every step, and
//     a guard with a real bound is tested on the clock values only (it
//     cannot be enabled before a step finds it so).
// A predicate on locations and v is checked on the first state and after
// every transition up to the time bound.
//
// Each engine estimate (confidence 0.9999, at most 0.06 wide) must hold the
// reference estimate (8000 runs) up to four of its standard deviations.
#include "smc/checker_testing.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace reference_semantics {

using bytecode_testing::automaton;
using bytecode_testing::nta;
using bytecode_testing::transition;

constexpr int kLocations = 3;
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr int32_t kTimeBound = 8;
constexpr double kTimeStep = 0.1;

// A bound as the document writes it: an integer, or a real number.
struct Bound {
    double value = 0;
    bool real = false;
    std::string text() const {
        std::ostringstream out;
        out << value;
        if (real && value == std::floor(value)) out << ".0";
        return out.str();
    }
};

struct ClockGuard {
    bool present = false;
    Bound bound;  // x >= bound, or x > bound when strict
    bool strict = false;
};

struct Edge {
    int source = 0;
    int target = 0;
    ClockGuard clock;
    int dataGuard = -1;  // v == dataGuard; -1: none
    int assign = -1;     // v = assign; -1: none
    bool reset = false;
};

struct Location {
    bool invariant = false;
    Bound bound;  // x <= bound
    double rate = 1;
};

struct Process {
    std::array<Location, kLocations> locations;
    std::vector<Edge> edges;
};

struct Network {
    std::vector<Process> processes;
    std::vector<std::string> predicates;
};

// ---------------------------------------------------------------- networks

Network randomNetwork(std::mt19937& random, bool realBounds) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    // A real bound: two guards in three, one invariant in six (a real
    // invariant bound makes the whole model step).
    auto bound = [&](int lo, int hi, bool invariant) {
        Bound b{double(pick(lo, hi)), false};
        if (realBounds && (invariant ? pick(0, 5) == 0 : pick(0, 2) != 0)) {
            b.real = true;
            if (pick(0, 1) == 0) b.value += 0.5;
        }
        return b;
    };
    Network n;
    n.processes.resize(static_cast<size_t>(pick(2, 3)));
    for (Process& p : n.processes) {
        for (Location& l : p.locations) {
            l.invariant = pick(0, 1) == 0;
            if (l.invariant) {
                l.bound = bound(3, 5, true);
            } else {
                l.rate = std::array<double, 3>{0.5, 1, 2}[pick(0, 2)];
            }
        }
        auto guard = [&](int location, int highest) {
            ClockGuard g;
            g.present = pick(0, 3) != 0;
            if (!g.present) return g;
            g.bound = bound(0, highest, false);
            const Location& l = p.locations[static_cast<size_t>(location)];
            // Half a unit or more below the invariant's bound, so that the first
            // edge (free of data guards) is enabled before the invariant ends.
            if (l.invariant && g.bound.value > l.bound.value - 0.5) g.bound.value = std::floor(l.bound.value - 0.5);
            g.strict = pick(0, 2) == 0;
            return g;
        };
        for (int l = 0; l < kLocations; ++l) {
            const int count = pick(1, 3);
            for (int k = 0; k < count; ++k) {
                Edge e;
                e.source = l;
                e.target = pick(0, kLocations - 1);
                e.clock = guard(l, k == 0 ? 3 : 5);
                if (k > 0 && pick(0, 1) == 0) e.dataGuard = pick(0, 2);
                if (pick(0, 1) == 0) e.assign = pick(0, 2);
                e.reset = p.locations[static_cast<size_t>(e.target)].invariant || pick(0, 1) == 0;
                p.edges.push_back(e);
            }
        }
    }
    const int last = static_cast<int>(n.processes.size());
    n.predicates = {"P1.L2", "v == 2", "P" + std::to_string(last) + ".L1 && v == 1"};
    return n;
}

std::string documentOf(const Network& n) {
    std::string templates;
    std::string system;
    for (size_t i = 0; i < n.processes.size(); ++i) {
        const Process& p = n.processes[i];
        std::string body;
        for (int l = 0; l < kLocations; ++l) {
            const Location& location = p.locations[static_cast<size_t>(l)];
            const std::string name = "L" + std::to_string(l);
            if (location.invariant) {
                body += bytecode_testing::location(name, "x <= " + location.bound.text());
            } else {
                std::ostringstream rate;
                rate << location.rate;
                body += "<location id=\"" + name + "\"><name>" + name + "</name><label kind=\"exponentialrate\">" +
                        rate.str() + "</label></location>";
            }
        }
        body += "<init ref=\"L0\"/>";
        for (const Edge& e : p.edges) {
            std::string guard;
            if (e.dataGuard >= 0) guard = "v == " + std::to_string(e.dataGuard);
            if (e.clock.present) {
                guard += (guard.empty() ? "" : " && ") + std::string(e.clock.strict ? "x > " : "x >= ") +
                         e.clock.bound.text();
            }
            std::string update;
            if (e.assign >= 0) update = "v = " + std::to_string(e.assign);
            if (e.reset) update += (update.empty() ? "" : ", ") + std::string("x = 0");
            std::vector<std::pair<std::string, std::string>> labels;
            if (!guard.empty()) labels.emplace_back("guard", guard);
            if (!update.empty()) labels.emplace_back("assignment", update);
            body += transition("L" + std::to_string(e.source), "L" + std::to_string(e.target), labels);
        }
        const std::string name = "T" + std::to_string(i + 1);
        templates += automaton(name, "", "clock x;", body);
        system += (i == 0 ? "P" : ", P") + std::to_string(i + 1);
    }
    std::string instances;
    for (size_t i = 0; i < n.processes.size(); ++i) {
        instances += "P" + std::to_string(i + 1) + " = T" + std::to_string(i + 1) + "(); ";
    }
    return nta("int[0,2] v;", templates, instances + "system " + system + ";");
}

// --------------------------------------------------------------- reference

class Reference {
public:
    Reference(const Network& n, uint64_t seed) : n_(n), random_(seed) {
        for (const Process& p : n.processes) {
            for (const Location& l : p.locations)
                floatingInvariant_ = floatingInvariant_ || (l.invariant && l.bound.real);
        }
    }

    // The share of runs in which the predicate holds at some point up to the bound.
    double estimate(const std::function<bool(const std::vector<int>&, int)>& predicate, int runs) {
        int hits = 0;
        for (int r = 0; r < runs; ++r) hits += run(predicate) ? 1 : 0;
        return double(hits) / runs;
    }

private:
    struct Sample {
        bool valid = false;
        double delay = kInfinity;
    };

    bool stepping() const {
        if (floatingInvariant_) return true;
        for (size_t p = 0; p < n_.processes.size(); ++p) {
            for (const Edge& e : n_.processes[p].edges) {
                if (e.source == locations_[p] && e.clock.present && e.clock.bound.real) return true;
            }
        }
        return false;
    }

    bool clockHolds(const ClockGuard& g, double x) const {
        if (!g.present) return true;
        return g.strict ? x > g.bound.value : x >= g.bound.value - 1e-9;
    }
    bool enabled(const Edge& e, size_t p) const {
        return (e.dataGuard < 0 || e.dataGuard == v_) && clockHolds(e.clock, clocks_[p]);
    }

    // The delay of process p from its window; `keep` says whether it may be kept.
    double sample(size_t p, bool steps, bool& keep) {
        const Process& process = n_.processes[p];
        const Location& l = process.locations[static_cast<size_t>(locations_[p])];
        const double x = clocks_[p];
        double lowest = kInfinity;
        for (const Edge& e : process.edges) {
            if (e.source != locations_[p] || (e.dataGuard >= 0 && e.dataGuard != v_)) continue;
            if (clockHolds(e.clock, x)) {
                lowest = 0;
            } else if (!(steps && e.clock.bound.real)) {
                lowest = std::min(lowest, e.clock.bound.value - x);
            }
        }
        keep = !steps;
        if (lowest == kInfinity) {
            keep = false;
            return kInfinity;
        }
        if (!l.invariant) return lowest + std::exponential_distribution<double>(l.rate)(random_);
        const double upper = l.bound.value - x;
        if (upper > lowest) return std::uniform_real_distribution<double>(lowest, upper)(random_);
        return upper == lowest ? lowest : kInfinity;
    }

    bool run(const std::function<bool(const std::vector<int>&, int)>& predicate) {
        const size_t count = n_.processes.size();
        locations_.assign(count, 0);
        clocks_.assign(count, 0.0);
        samples_.assign(count, Sample{});
        v_ = 0;
        double now = 0;
        if (predicate(locations_, v_)) return true;
        for (int step = 0; step < 100000; ++step) {
            const bool stepped = stepping();
            double delay = stepped ? kTimeStep : kInfinity;
            winners_.clear();
            for (size_t p = 0; p < count; ++p) {
                if (stepped || !samples_[p].valid) {
                    bool keep = false;
                    samples_[p].delay = sample(p, stepped, keep);
                    samples_[p].valid = keep;
                }
                const double d = samples_[p].delay;
                if (d < delay) {
                    delay = d;
                    winners_.assign(1, p);
                } else if (d == delay && d < kInfinity) {
                    winners_.push_back(p);
                }
            }
            if (delay == kInfinity || now + delay > kTimeBound) return false;
            now += delay;
            for (size_t p = 0; p < count; ++p) {
                clocks_[p] += delay;
                samples_[p].delay -= delay;
            }
            if (winners_.empty()) continue;
            const size_t w = winners_[std::uniform_int_distribution<size_t>(0, winners_.size() - 1)(random_)];
            samples_[w].valid = false;
            choice_.clear();
            for (const Edge& e : n_.processes[w].edges) {
                if (e.source == locations_[w] && enabled(e, w)) choice_.push_back(&e);
            }
            if (choice_.empty()) continue;
            const Edge& e = *choice_[std::uniform_int_distribution<size_t>(0, choice_.size() - 1)(random_)];
            locations_[w] = e.target;
            if (e.assign >= 0) v_ = e.assign;
            if (e.reset) clocks_[w] = 0;
            if (predicate(locations_, v_)) return true;
        }
        ADD_FAILURE() << "a reference run that does not end";
        return false;
    }

    const Network& n_;
    std::mt19937_64 random_;
    bool floatingInvariant_ = false;
    std::vector<int> locations_;
    std::vector<double> clocks_;
    std::vector<Sample> samples_;
    int v_ = 0;
    std::vector<size_t> winners_;      // the processes whose delay is the least
    std::vector<const Edge*> choice_;  // the winner's enabled edges
};

using smctest::CompiledDocument;
using smctest::Parameters;

// The reference's reading of the three predicates of randomNetwork.
std::function<bool(const std::vector<int>&, int)> referencePredicate(size_t k, size_t processes) {
    if (k == 0) return [](const std::vector<int>& l, int) { return l[0] == 2; };
    if (k == 1) return [](const std::vector<int>&, int v) { return v == 2; };
    return [processes](const std::vector<int>& l, int v) { return l[processes - 1] == 1 && v == 1; };
}

smctest::EstimateInterval engineEstimate(CompiledDocument& d, const std::string& predicate, int32_t seed) {
    Parameters p;
    p.alpha = 0.0001;
    p.epsilon = 0.03;
    p.timeStep = kTimeStep;
    return smctest::estimateInterval(d, predicate, kTimeBound, p, seed);
}

// Networks are drawn until sixteen estimates have been compared, half of
// them on networks with real bounds; a predicate the reference finds (almost)
// never or always met says little and is passed over.
TEST(StochasticReferenceTest, RandomNetworksAgreeWithTheReferenceSimulator) {
    std::mt19937 random(20260501);
    constexpr int kReferenceRuns = 8000;
    constexpr int kWanted = 8;
    int compared[2] = {0, 0};  // by integer or real bounds
    for (int k = 0; k < 60 && (compared[0] < kWanted || compared[1] < kWanted); ++k) {
        const bool real = k % 2 == 1;
        if (compared[real ? 1 : 0] >= kWanted) continue;
        const Network n = randomNetwork(random, real);
        const std::string document = documentOf(n);
        SCOPED_TRACE(document);
        CompiledDocument d(document);
        Reference reference(n, 1000 + static_cast<uint64_t>(k));
        for (size_t q = 0; q < n.predicates.size() && compared[real ? 1 : 0] < kWanted; ++q) {
            const auto predicate = referencePredicate(q, n.processes.size());
            const double rough = reference.estimate(predicate, kReferenceRuns / 10);
            if (rough < 0.05 || rough > 0.95) continue;
            const double expected = reference.estimate(predicate, kReferenceRuns);
            const double spread = 4 * std::sqrt(expected * (1 - expected) / kReferenceRuns);
            const smctest::EstimateInterval e = engineEstimate(d, n.predicates[q], 40 + k);
            EXPECT_LE(e.lower, expected + spread) << n.predicates[q] << ": [" << e.lower << ", " << e.upper << "]";
            EXPECT_GE(e.upper, expected - spread) << n.predicates[q] << ": [" << e.lower << ", " << e.upper << "]";
            ++compared[real ? 1 : 0];
        }
    }
    EXPECT_EQ(compared[0], kWanted);
    EXPECT_EQ(compared[1], kWanted);
}

}  // namespace reference_semantics

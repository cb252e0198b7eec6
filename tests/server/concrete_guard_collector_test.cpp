// GuardCollector against a direct computation: for random clock values
// (multiples of 0.5) and random sets of clock constraints with integer
// constants, the interval it collects must hold exactly the delays d, on a
// grid of quarter steps, at which every constraint holds at the values + d;
// and it must answer false exactly when there is none.
#include "server/concrete_guard_collector.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "concrete_testing.h"
#include "dbm/bound.h"

namespace {

using concrete_testing::LoadedModel;
using server::GuardCollector;

// values holds clocks 1 to 3; clock 0 is the reference and is not stored.
struct GuardCase {
    std::vector<double> values;  // clocks 1..3
    std::vector<dbm::DiffConstraint> constraints;
};

GuardCase randomGuardCase(std::mt19937& random) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    GuardCase c;
    for (int k = 0; k < 3; ++k) c.values.push_back(0.5 * pick(0, 12));
    const int count = pick(1, 4);
    for (int k = 0; k < count; ++k) {
        const bool strict = pick(0, 1) == 1;
        uint32_t i = 0, j = 0;
        int32_t constant = 0;
        switch (pick(0, 2)) {
        // Case 0 bounds a clock from above, case 1 bounds it from below (for example -x_j <= -3
        // means x_j >= 3), and the default case bounds a difference between two clocks.
        case 0: i = static_cast<uint32_t>(pick(1, 3)), constant = pick(0, 8); break;   // x_i <= c
        case 1: j = static_cast<uint32_t>(pick(1, 3)), constant = pick(-8, 0); break;  // -x_j <= c
        default:
            i = static_cast<uint32_t>(pick(1, 3));
            // Picks the next clock cyclically (1→2, 2→3, 3→1), so j never equals i.
            j = i % 3 + 1;
            constant = pick(-4, 4);
        }
        c.constraints.push_back({i, j, strict ? dbm::boundLt(constant) : dbm::boundLe(constant)});
    }
    return c;
}

// Whether every constraint holds at the values delayed by d.
bool holdsAfter(const GuardCase& c, double d) {
    for (const dbm::DiffConstraint& k : c.constraints) {
        // The reference clock stays 0 under delay; for a difference x_i - x_j the delay cancels,
        // so only bounds against clock 0 depend on d.
        auto at = [&](uint32_t clock) { return clock == 0 ? 0.0 : c.values[clock - 1] + d; };
        const double difference = at(k.i) - at(k.j);
        const double bound = dbm::constantOf(k.bound);
        if (dbm::isStrict(k.bound) ? !(difference < bound) : !(difference <= bound)) return false;
    }
    return true;
}

// Mirrors the collector's interval test, honoring the strictness of each end.
bool inInterval(const GuardCollector& g, double d) {
    const bool aboveLower = g.lowerStrict ? d > g.lower : d >= g.lower;
    const bool belowUpper = g.upperStrict ? d < g.upper : d <= g.upper;
    return aboveLower && belowUpper;
}

TEST(GuardCollector, CollectsExactlyTheDelaysThatSatisfyTheConstraints) {
    LoadedModel model(concrete_testing::kThreeClocks);
    std::mt19937 random(20261214);
    int nonEmptyCases = 0;
    for (int n = 0; n < 3000; ++n) {
        const GuardCase c = randomGuardCase(random);
        auto state = model.state(c.values);
        GuardCollector listed(state.get());
        // Applies all the constraints in one call, while single applies them one at a time; the
        // two must agree.
        const bool nonEmpty = listed.constrain(c.constraints.data(), static_cast<uint32_t>(c.constraints.size()));
        GuardCollector single(state.get());
        bool eachHolds = true;
        for (const dbm::DiffConstraint& k : c.constraints) {
            // eachHolds comes last so that && never skips a call: every constraint must narrow
            // single.
            eachHolds = single.satisfiesDouble(static_cast<int32_t>(k.i), static_cast<int32_t>(k.j),
                                               dbm::constantOf(k.bound), dbm::isStrict(k.bound)) &&
                        eachHolds;
        }
        bool anyDelay = false;
        for (double d = 0.0; d <= 12.0; d += 0.25) {
            const bool holds = holdsAfter(c, d);
            anyDelay = anyDelay || holds;
            if (nonEmpty) {
                ASSERT_EQ(inInterval(listed, d), holds) << "case " << n << " delay " << d;
            }
        }
        // The quarter-step grid up to 12 covers every crossing point, since values are multiples
        // of 0.5 and constants are integers.
        ASSERT_EQ(nonEmpty, anyDelay) << "case " << n;
        ASSERT_EQ(eachHolds, nonEmpty) << "case " << n;
        if (nonEmpty) {
            ++nonEmptyCases;
            // Only the ends are compared here; strictness is checked through inInterval.
            EXPECT_EQ(single.lower, listed.lower);
            EXPECT_EQ(single.upper, listed.upper);
        }
    }
    // Both answers are well represented.
    EXPECT_GT(nonEmptyCases, 600);
    // These limits guard against a generator that makes one answer rare.
    EXPECT_LT(nonEmptyCases, 2400);
}

// A new collector holds the delay interval [0, +∞), open at the top.
TEST(GuardCollector, StartsUnboundedAndKeepsStrictnessOfEqualEnds) {
    LoadedModel model(concrete_testing::kThreeClocks);
    auto state = model.state({2.0, 0.0, 0.0});
    GuardCollector collector(state.get());
    EXPECT_EQ(collector.lower, 0.0);
    EXPECT_FALSE(collector.lowerStrict);
    EXPECT_TRUE(collector.upperStrict);
    // x <= 5 and y < 3 both end the interval at 3: the end is strict.
    const dbm::DiffConstraint bounds[] = {{1, 0, dbm::boundLe(5)}, {2, 0, dbm::boundLt(3)}};
    EXPECT_TRUE(collector.constrain(bounds, 2));
    EXPECT_EQ(collector.upper, 3.0);
    EXPECT_TRUE(collector.upperStrict);
    // Forbidding delay leaves the closed interval [0, 0], which stays non-empty because the lower
    // end is 0 and weak.
    collector.forbidDelay();
    EXPECT_EQ(collector.upper, 0.0);
    EXPECT_FALSE(collector.upperStrict);
    EXPECT_TRUE(collector.nonEmpty());
}

// The clock exceeds 5 by 1e-15. The collector counts this as meeting x <= 5, so the interval
// becomes [0, 0] instead of empty.
TEST(GuardCollector, AWeakBoundMetWithinTheToleranceLeavesTheZeroDelay) {
    LoadedModel model(concrete_testing::kThreeClocks);
    auto state = model.state({5.0 + 1e-15, 0.0, 0.0});
    GuardCollector collector(state.get());
    const dbm::DiffConstraint bound{1, 0, dbm::boundLe(5)};
    EXPECT_TRUE(collector.constrain(&bound, 1));
    EXPECT_EQ(collector.upper, 0.0);
    EXPECT_FALSE(collector.upperStrict);
}

}  // namespace

/*
 * Checks the bound collector used for clock extrapolation: per-clock lower and upper bounds plus a
 * list of difference constraints. The collector is fed by visiting constraint expressions,
 * locations and edge labels, and is then merged, compared and remapped between collectors. Each
 * test builds its own collectors, so nothing is shared between tests. Encoded bounds follow the
 * difference-bound form, where b stands for the constant b >> 1 and is non-strict when b is odd. A
 * bound of kMinusInfinity is never stored, and sup and inf expressions mark clocks with
 * kNeverAbstract instead of a number.
 */
#include "runtime/extrapolation_info.h"
#include "runtime/clock_bound_expr.h"
#include "runtime/clock_expr.h"
#include "runtime/connectives.h"
#include "runtime/constant.h"
#include "runtime/location.h"
#include "runtime/simple_constraint_expr.h"

#include "base/exceptions.h"
#include "fake_state.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Ref = ExpressionRef;
// The value every getter answers for a clock that has no recorded bound.
constexpr int32_t kAbsent = ExtrapolationInfo::kMinusInfinity;

// Wraps one encoded difference constraint; for example simple(1, 0, 11) is x1 - x0 <= 5, because
// 11 >> 1 is 5 and the low bit 1 makes it non-strict.
Ref simple(uint32_t i, uint32_t j, int32_t bound) { return Ref(new SimpleConstraintExpr({i, j, bound})); }

// x_i - x_j <= c (or < c) for i in clocksI, j in clocksJ, c in [min, max].
Ref ranged(ClockSet clocksI, ClockSet clocksJ, int32_t min, int32_t max, bool strict) {
    // The Constraint gets constant operands 0, 0 and min; the expectations below depend only on
    // the min, max and strict arguments and the two clock sets.
    return Ref(new ClockExpr(Constraint(constant(0), constant(0), constant(min), strict, std::move(clocksI),
                                        std::move(clocksJ), min, max, {})));
}

// Flattens the collector's difference constraints into (i, j, bound) tuples in the order the
// collector keeps them, so whole lists can be compared with EXPECT_EQ.
std::vector<std::tuple<uint32_t, uint32_t, int32_t>> differences(const ExtrapolationInfo& info) {
    std::vector<std::tuple<uint32_t, uint32_t, int32_t>> out;
    for (const auto& d : info.getDifferenceConstraints()) out.emplace_back(d.i, d.j, d.bound);
    return out;
}

using Diffs = std::vector<std::tuple<uint32_t, uint32_t, int32_t>>;

// A new collector already holds clock 0 with both bounds at 0; every other clock reads back as
// kAbsent.
TEST(ExtrapolationInfo, StartsWithClockZeroAtZero) {
    ExtrapolationInfo info;
    EXPECT_EQ(info.getLowerBound(0), 0);
    EXPECT_EQ(info.getUpperBound(0), 0);
    EXPECT_EQ(info.getLowerBound(1), kAbsent);
    EXPECT_EQ(info.getDifferenceConstraintCount(), 0u);
}

// raiseLowerBound and raiseUpperBound return true only when the stored bound grows: 4 over nothing
// is a change, 4 again or 2 is not, and kMinusInfinity leaves no entry at all.
TEST(ExtrapolationInfo, RaisingReportsWhetherTheBoundGrew) {
    ExtrapolationInfo info;
    EXPECT_TRUE(info.raiseLowerBound(1, 4));
    EXPECT_FALSE(info.raiseLowerBound(1, 4));
    EXPECT_FALSE(info.raiseLowerBound(1, 2));
    EXPECT_FALSE(info.raiseUpperBound(2, kAbsent)) << "minus infinity is never recorded";
    EXPECT_EQ(info.getUpperBounds().count(2), 0u);
}

// setBounds overwrites both bounds, even downward (lower 9 becomes 5); setting kMinusInfinity
// erases both entries and leaves a collector equal to a fresh one.
TEST(ExtrapolationInfo, SettingBoundsReplacesBothAndMinusInfinityRemovesThem) {
    ExtrapolationInfo info;
    info.raiseLowerBound(1, 9);
    info.raiseUpperBound(1, 2);
    info.setBounds(1, 5);
    EXPECT_EQ(info.getLowerBound(1), 5) << "lowered, not only raised";
    EXPECT_EQ(info.getUpperBound(1), 5);
    info.setBounds(1, kAbsent);
    EXPECT_EQ(info.getLowerBounds().count(1), 0u);
    EXPECT_EQ(info.getUpperBounds().count(1), 0u);
    EXPECT_TRUE(info.equals(ExtrapolationInfo()));
}

// A difference x_i - x_j <= c with c > 0 raises both bounds of x_i to c, and with c < 0 raises
// both bounds of x_j to -c; c = 0 sets all four to 0, and i = j records nothing. Against clock 0,
// only a positive constant is kept: {0,1,1} means 0 - x <= 0 and {1,0,-3} means x <= -2, and both
// are dropped.
TEST(ExtrapolationInfo, SimpleConstraintsGiveLowerUpperAndDifferenceBounds) {
    const struct {
        dbm::DiffConstraint constraint;
        int32_t lower1, upper1, lower2, upper2;
        size_t differences;
    } cases[] = {
        {{1, 0, 11}, kAbsent, 5, kAbsent, kAbsent, 0},        // x <= 5
        {{0, 1, -6}, 3, kAbsent, kAbsent, kAbsent, 0},        // x > 3
        {{0, 1, 1}, kAbsent, kAbsent, kAbsent, kAbsent, 0},   // 0 - x <= 0: no lower bound
        {{1, 0, -3}, kAbsent, kAbsent, kAbsent, kAbsent, 0},  // x <= -2: negative upper bound ignored
        {{1, 2, -3}, kAbsent, kAbsent, 2, 2, 1},              // x - y <= -2
        {{1, 2, 1}, 0, 0, 0, 0, 1},                           // x - y <= 0
        {{1, 2, 7}, 3, 3, kAbsent, kAbsent, 1},               // x - y <= 3
        {{2, 2, 7}, kAbsent, kAbsent, kAbsent, kAbsent, 0},
    };
    // Each row uses a fresh collector, so its expectations see only its own constraint.
    for (const auto& c : cases) {
        ExtrapolationInfo info;
        simple(c.constraint.i, c.constraint.j, c.constraint.bound)->accept(info);
        const std::string what = std::to_string(c.constraint.i) + "," + std::to_string(c.constraint.j) + "," +
                                 std::to_string(c.constraint.bound);
        EXPECT_EQ(info.getLowerBound(1), c.lower1) << what;
        EXPECT_EQ(info.getUpperBound(1), c.upper1) << what;
        EXPECT_EQ(info.getLowerBound(2), c.lower2) << what;
        EXPECT_EQ(info.getUpperBound(2), c.upper2) << what;
        EXPECT_EQ(info.getDifferenceConstraintCount(), c.differences) << what;
    }
}

// The non-strict constants 2, 3 and 4 are stored as 5, 7 and 9. The clock bounds take only the
// largest, 4, and a range wholly above zero adds no negated constraints.
TEST(ExtrapolationInfo, ClockExpressionsRecordEveryBoundOfTheirRange) {
    ExtrapolationInfo info;
    ranged({1}, {2}, 2, 4, false)->accept(info);
    EXPECT_EQ(info.getLowerBound(1), 4);
    EXPECT_EQ(info.getUpperBound(1), 4);
    EXPECT_EQ(info.getLowerBound(2), kAbsent);
    EXPECT_EQ(differences(info), (Diffs{{1, 2, 5}, {1, 2, 7}, {1, 2, 9}}));
}

// The strict constants -1, 0 and 1 encode as -2, 0 and 2. Their negations y - x <= -k encode as 3,
// 1 and -1 and are listed under the pair (2, 1). The -1 end gives y a lower bound of 1, and the 1
// end gives x an upper bound of 1.
TEST(ExtrapolationInfo, RangesAcrossZeroRecordTheNegationsToo) {
    ExtrapolationInfo info;
    ranged({1}, {2}, -1, 1, true)->accept(info);  // x - y < k, k in [-1, 1]
    EXPECT_EQ(info.getUpperBound(1), 1);
    EXPECT_EQ(info.getLowerBound(2), 1);
    EXPECT_EQ(differences(info), (Diffs{{1, 2, -2}, {1, 2, 0}, {1, 2, 2}, {2, 1, -1}, {2, 1, 1}, {2, 1, 3}}));
}

// An empty clock set means the reference clock 0. Every clock in the first set gets upper bound 6
// and no lower bound, and 0 - y <= -4 gives y a lower bound of 4.
TEST(ExtrapolationInfo, ClockExpressionsAgainstTheReferenceClock) {
    ExtrapolationInfo upper;
    ranged({1, 3}, {}, 0, 6, false)->accept(upper);
    EXPECT_EQ(upper.getUpperBound(1), 6);
    EXPECT_EQ(upper.getUpperBound(3), 6);
    EXPECT_EQ(upper.getLowerBound(1), kAbsent);
    ExtrapolationInfo lower;
    ranged({}, {2}, -4, -4, false)->accept(lower);  // 0 - y <= -4
    EXPECT_EQ(lower.getLowerBound(2), 4);
}

// A range of two billion constants is rejected with an exception. The 65536 constants from -32768
// to 32767 cross zero, so each is stored together with its negation, giving 131072 entries.
TEST(ExtrapolationInfo, AHugeRangeOfDifferencesIsRefused) {
    ExtrapolationInfo info;
    Ref wide = ranged({1}, {2}, -1000000000, 1000000000, false);
    try {
        wide->accept(info);
        FAIL();
    } catch (const RuntimeException& e) {
        EXPECT_STREQ(e.what(),
                     "Clock difference constraint with bounds from -1000000000 to 1000000000 has too "
                     "many bounds for extrapolation");
    }
    ExtrapolationInfo fits;
    ranged({1}, {2}, -32768, 32767, false)->accept(fits);  // an int of the default range
    EXPECT_EQ(fits.getDifferenceConstraintCount(), 2u * 65536u);
}

// The failed visit leaves clock 1 without an upper bound, so the range check runs before any bound
// is recorded.
TEST(ExtrapolationInfo, BoundsBeyondTheClockConstantsAreRefused) {
    ExtrapolationInfo info;
    try {
        ranged({1}, {}, 0, 2000000000, false)->accept(info);
        FAIL();
    } catch (const RuntimeException& e) {
        EXPECT_STREQ(e.what(), "Clock constraint with bounds from 0 to 2000000000 is out of range");
    }
    EXPECT_EQ(info.getUpperBound(1), kAbsent);
}

// After the guard x <= 5, a sup over clock 1 sets only the lower bound to kNeverAbstract and keeps
// the upper 5; an inf over clock 1 on a fresh collector sets both bounds to the mark.
TEST(ExtrapolationInfo, SupremumClocksMustNeverBeAbstracted) {
    ExtrapolationInfo guarded;
    simple(1, 0, 11)->accept(guarded);  // x <= 5
    Ref(new ClockSupExpr(constant(1), {1}))->accept(guarded);
    EXPECT_EQ(guarded.getUpperBound(1), 5);
    EXPECT_EQ(guarded.getLowerBound(1), ExtrapolationInfo::kNeverAbstract);

    ExtrapolationInfo bare;
    Ref(new ClockInfExpr(constant(1), {1}))->accept(bare);
    EXPECT_EQ(bare.getUpperBound(1), ExtrapolationInfo::kNeverAbstract);
    EXPECT_EQ(bare.getLowerBound(1), ExtrapolationInfo::kNeverAbstract);
}

// What the rounds of bound queries read: the largest constant that is not
// the never-abstract mark, the clocks above a constant, and whether a clock
// takes part in a difference constraint.
TEST(ExtrapolationInfo, ConstantsTheBoundRoundsRead) {
    ExtrapolationInfo info;
    EXPECT_EQ(info.largestFiniteConstant(), 0);
    EXPECT_TRUE(info.clocksAbove(ExtrapolationInfo::kNeverAbstract - 1).empty());
    simple(1, 0, 11)->accept(info);   // x1 <= 5
    simple(0, 2, -13)->accept(info);  // x2 >= 7
    Ref(new ClockSupExpr(constant(3), {3}))->accept(info);
    Ref(new ClockSupExpr(constant(1), {1}))->accept(info);  // upper 5 stays, lower never abstracted
    // The 7 comes from x2 >= 7 (encoded -13); the kNeverAbstract marks on clocks 1 and 3 do not
    // count as finite constants.
    EXPECT_EQ(info.largestFiniteConstant(), 7);
    EXPECT_EQ(info.clocksAbove(ExtrapolationInfo::kNeverAbstract - 1), (std::vector<int32_t>{1, 3}));
    // clocksAbove(c) lists, in ascending order, the clocks with some bound above c. At 5, clock 2
    // qualifies by its lower 7 and clocks 1 and 3 by their marks; clock 1's upper 5 alone would
    // not qualify.
    EXPECT_EQ(info.clocksAbove(5), (std::vector<int32_t>{1, 2, 3}));
    // At 7 clock 2 drops out, so the comparison is strict.
    EXPECT_EQ(info.clocksAbove(7), (std::vector<int32_t>{1, 3}));
    // comparesDifference becomes true for both clocks of a recorded difference and stays false for
    // clock 3, which takes part in none.
    EXPECT_FALSE(info.comparesDifference(1));
    simple(1, 2, 5)->accept(info);  // x1 - x2 <= 2
    EXPECT_TRUE(info.comparesDifference(1));
    EXPECT_TRUE(info.comparesDifference(2));
    EXPECT_FALSE(info.comparesDifference(3));
}

// The visit passes through both operands of the AndExpr, collecting x1 <= 5 from one and x2 > 3
// (encoded -6) from the other.
TEST(ExtrapolationInfo, ConjunctionsAreWalkedThroughTheirOperands) {
    ExtrapolationInfo info;
    Ref both(new AndExpr(simple(1, 0, 11), simple(0, 2, -6)));
    both->accept(info);
    EXPECT_EQ(info.getUpperBound(1), 5);
    EXPECT_EQ(info.getLowerBound(2), 3);
}

// With no invariant, visiting the location adds nothing beyond clock 0's entry. After setting y <=
// 10 (21 >> 1), the visit records 10, and collectEdgeLabels with encoded 5 and a null second
// argument records x3 <= 2.
TEST(ExtrapolationInfo, LocationsContributeTheirInvariant) {
    Location location(0, 0, 0, "L", false, false);
    ExtrapolationInfo info;
    location.accept(info);
    EXPECT_EQ(info.getUpperBounds().size(), 1u);
    location.setInvariant(simple(2, 0, 21), "y <= 10");
    location.accept(info);
    EXPECT_EQ(info.getUpperBound(2), 10);
    info.collectEdgeLabels(simple(3, 0, 5).get(), nullptr);
    EXPECT_EQ(info.getUpperBound(3), 2);
}

// propagate merges another collector's bounds and differences and returns true only when something
// changed. Merging the same input a second time, or merging from an equal copy, returns false.
TEST(ExtrapolationInfo, PropagateMergesAndReportsChange) {
    ExtrapolationInfo a, b;
    simple(1, 2, 7)->accept(a);
    b.raiseUpperBound(4, 9);
    EXPECT_TRUE(b.propagate(a));
    EXPECT_EQ(b.getUpperBound(1), 3);
    EXPECT_EQ(b.getUpperBound(4), 9);
    EXPECT_EQ(b.getDifferenceConstraintCount(), 1u);
    EXPECT_FALSE(b.propagate(a));
    ExtrapolationInfo copy(b);
    EXPECT_TRUE(copy.equals(b));
    EXPECT_FALSE(copy.propagate(b)) << "propagating into an equal collector changes nothing";
    EXPECT_FALSE(a.equals(b));
}

// mergeExcept takes bounds for every clock except the listed ones: clock 1's upper 5 is skipped,
// clock 2's lower 6 arrives, and the call reports a change.
TEST(ExtrapolationInfo, MergeExceptSkipsExcludedClocks) {
    ExtrapolationInfo a, b;
    a.raiseUpperBound(1, 5);
    a.raiseLowerBound(2, 6);
    EXPECT_TRUE(b.mergeExcept(a, {1}));
    EXPECT_EQ(b.getUpperBound(1), kAbsent);
    EXPECT_EQ(b.getLowerBound(2), 6);
}

// remap reads only the listed source clocks and gives their bounds to every target clock. A
// difference is carried when either of its ends is mapped, with the mapped end replaced by each
// target in turn; pairs whose ends become equal are dropped.
TEST(ExtrapolationInfo, RemapCarriesBoundsAndDifferencesToTheTargetClocks) {
    ExtrapolationInfo source;
    source.raiseUpperBound(1, 5);
    source.raiseLowerBound(1, 2);
    source.raiseUpperBound(9, 8);     // not in the mapped set
    simple(1, 3, 7)->accept(source);  // x1 - x3 <= 3: only i is mapped
    simple(4, 1, 3)->accept(source);  // x4 - x1 <= 1: only j is mapped
    simple(1, 1, 3)->accept(source);  // ignored (i = j)
    // With no target clocks, the result equals an empty collector.
    const ExtrapolationInfo none = ExtrapolationInfo::remap(source, {1}, {});
    EXPECT_TRUE(none.equals(ExtrapolationInfo()));
    const ExtrapolationInfo mapped = ExtrapolationInfo::remap(source, {1}, {3, 5});
    EXPECT_EQ(mapped.getUpperBound(3), 5);
    EXPECT_EQ(mapped.getUpperBound(5), 5);
    EXPECT_EQ(mapped.getLowerBound(5), 3) << "x1 - x3 <= 3 raised both bounds of x1";
    EXPECT_EQ(mapped.getUpperBound(9), kAbsent);
    // x4 - x1 <= 1 (encoded 3) becomes one entry per target. x1 - x3 <= 3 yields only (5, 3),
    // because (3, 3) has equal ends.
    EXPECT_EQ(differences(mapped), (Diffs{{4, 3, 3}, {4, 5, 3}, {5, 3, 7}}));

    ExtrapolationInfo pair;
    simple(1, 2, 7)->accept(pair);
    // Here both ends are mapped and each source clock goes to every target, so the single
    // difference gives (6, 7) and (7, 6); (6, 6) and (7, 7) are dropped.
    EXPECT_EQ(differences(ExtrapolationInfo::remap(pair, {1, 2}, {6, 7})), (Diffs{{6, 7, 7}, {7, 6, 7}}));
}

}  // namespace

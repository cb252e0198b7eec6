/*
 * Runs the constraint expressions on ZoneState, whose zones field is a dbm federation that
 * constraints narrow, split or empty. Most tests use the OneClock fixture with the reference clock
 * 0 and a clock x; clockLe, atMost and atLeast build x_i - x_j <= c, x <= c and x >= c. Checks
 * cover cached lists shared between states, and and or on zones, negation, real-valued bounds with
 * and without RealClockBounds::ExactScope, and the supremum and infimum of x over the zones.
 */
#include "runtime/clock_bound_expr.h"
#include "runtime/clock_expr.h"
#include "runtime/connectives.h"
#include "runtime/constant.h"
#include "runtime/double_clock_expr.h"
#include "runtime/real_clock_bounds.h"
#include "runtime/runtime_errors.h"
#include "runtime/simple_constraint_expr.h"

#include "zone_state.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using Ref = ExpressionRef;

// x_i - x_j <= c with constant operands, as a ClockExpr.
Ref clockLe(int32_t i, int32_t j, int32_t c) {
    return Ref(new ClockExpr(Constraint(constant(i), constant(j), constant(c), false, {i}, {j}, c, c, {})));
}

Ref atMost(int32_t c) { return clockLe(1, 0, c); }    // x <= c
// x >= c is written as 0 - x <= -c, so the reference clock comes first and the bound is negated.
Ref atLeast(int32_t c) { return clockLe(0, 1, -c); }  // x >= c

// Zones over the reference clock and one clock x.
class OneClock : public ::testing::Test {
protected:
    // Two clocks: the reference clock 0 and x; at the start the zones contain x = 100.
    ZoneState state{2};
    // Narrows the fixture zones to low <= x <= high; ASSERT stops the test if either step empties
    // them.
    void restrictTo(int32_t low, int32_t high) {
        ASSERT_EQ(atLeast(low)->evaluate(state), 1);
        ASSERT_EQ(atMost(high)->evaluate(state), 1);
    }
};

// Both states are narrowed by the same cached list (equal lastList) and store 11 at (1, 2), the
// encoding of x1 - x2 <= 5.
TEST(ClockExprOnZones, RestrictsEveryStateWithTheCachedList) {
    Ref e = clockLe(1, 2, 5);
    ZoneState first(3), second(3);
    EXPECT_EQ(e->evaluate(first), 1);
    EXPECT_EQ(e->evaluate(second), 1);
    EXPECT_EQ(first.zones.firstZone().at(1, 2), 11);
    EXPECT_EQ(second.zones.firstZone().at(1, 2), 11);
    EXPECT_EQ(first.lastList, second.lastList);
    EXPECT_EQ(static_cast<ClockExpr*>(e.get())->getStrategy(), ClockExpr::Strategy::Cached);
}

TEST(ClockExprOnZones, AnUnsatisfiableConjunctionEmptiesTheZones) {
    ZoneState state(2);
    // x <= 2 and x >= 3 share no value, so evaluation answers 0 and leaves no zone.
    Ref both = makeConjunction(atMost(2), atLeast(3));
    EXPECT_EQ(both->evaluate(state), 0);
    EXPECT_TRUE(state.zones.isEmpty());
}

TEST_F(OneClock, AndNarrowsByBothOperands) {
    Ref both(new AndExpr(atLeast(2), atMost(4)));
    EXPECT_EQ(both->evaluate(state), 1);
    EXPECT_TRUE(state.contains({0, 3}));
    EXPECT_FALSE(state.contains({0, 1}));
    EXPECT_FALSE(state.contains({0, 5}));
}

TEST_F(OneClock, OrLeavesTheUnionOfBothRestrictions) {
    // OrExpr keeps each operand's restriction as its own zone: x <= 2 and x >= 5 give two zones,
    // with 3 in neither.
    Ref either(new OrExpr(atMost(2), atLeast(5)));
    EXPECT_EQ(either->evaluate(state), 1);
    EXPECT_EQ(state.zones.size(), 2u);
    EXPECT_TRUE(state.contains({0, 1}));
    EXPECT_TRUE(state.contains({0, 6}));
    EXPECT_FALSE(state.contains({0, 3}));
}

TEST_F(OneClock, OrWithOnlyTheRightSatisfiableLeavesTheRightRestriction) {
    // After narrowing to [4, 10] only x >= 5 can hold, so one zone [5, 10] remains and 4.5 is out.
    restrictTo(4, 10);
    Ref either(new OrExpr(atMost(2), atLeast(5)));
    EXPECT_EQ(either->evaluate(state), 1);
    EXPECT_EQ(state.zones.size(), 1u);
    EXPECT_TRUE(state.contains({0, 6}));
    EXPECT_FALSE(state.contains({0, 4.5}));
}

TEST_F(OneClock, OrWithOnlyTheLeftSatisfiableLeavesTheLeftRestriction) {
    // Within [0, 3] only x <= 2 holds, so 2.5 drops out.
    restrictTo(0, 3);
    Ref either(new OrExpr(atMost(2), atLeast(5)));
    EXPECT_EQ(either->evaluate(state), 1);
    EXPECT_TRUE(state.contains({0, 1}));
    EXPECT_FALSE(state.contains({0, 2.5}));
}

TEST_F(OneClock, OrWithNeitherSatisfiableAnswersZeroAndLeavesNothing) {
    // Within [3, 4] neither side holds: the answer is 0 and the federation is empty.
    restrictTo(3, 4);
    Ref either(new OrExpr(atMost(2), atLeast(5)));
    EXPECT_EQ(either->evaluate(state), 0);
    EXPECT_TRUE(state.zones.isEmpty());
}

TEST_F(OneClock, OrDoesNotDisturbAnotherHolderOfTheZones) {
    // before is a copy taken first; the evaluation rewrites state.zones, but before still has its
    // one zone with x = 3.
    const dbm::fed_t before = state.zones;
    Ref either(new OrExpr(atMost(2), atLeast(5)));
    either->evaluate(state);
    EXPECT_EQ(before.size(), 1u);
    EXPECT_TRUE(before.containsRealPoint(std::initializer_list<double>{0, 3}.begin(), 2));
}

TEST_F(OneClock, NegatedConstraintsHoldExactlyOutside) {
    ZoneState inside(2), outside(2);
    // inside and outside are fresh two-clock states. x <= 5 keeps 5; its negation x > 5 drops 5
    // and keeps 5.01.
    Ref guard = atMost(5);
    EXPECT_EQ(guard->evaluate(inside), 1);
    EXPECT_EQ(guard->negate()->evaluate(outside), 1);
    EXPECT_TRUE(inside.contains({0, 5}));
    EXPECT_FALSE(outside.contains({0, 5}));
    EXPECT_TRUE(outside.contains({0, 5.01}));
}

TEST_F(OneClock, RealValuedComparisonsNeverNarrowZones) {
    // A DoubleClockExpr outside an exact scope answers 1 without narrowing, so x = 100 stays.
    Ref e(new DoubleClockExpr(constant(1), constant(0), Ref(new DoubleConstant(1.5)), false, false));
    EXPECT_EQ(e->evaluate(state), 1);
    EXPECT_TRUE(state.contains({0, 100}));
}

// x_i - x_j <= d (or < d) with the real constant bound d and, when given, the
// integer form that the compiler hands over for a whole d.
Ref realBound(int32_t i, int32_t j, double d, bool strict, bool integerForm) {
    // form stays null unless integerForm is set; the cast truncates d, so integerForm is only
    // meaningful for a whole d.
    Ref form;
    if (integerForm) {
        const auto c = static_cast<int32_t>(d);
        form = Ref(new ClockExpr(Constraint(constant(i), constant(j), constant(c), strict, {i}, {j}, c, c, {})));
    }
    return Ref(new DoubleClockExpr(constant(i), constant(j), Ref(new DoubleConstant(d)), strict, false, false, form));
}

TEST_F(OneClock, ExactZonesTakeAWholeRealBoundAsItsIntegerForm) {
    // Inside the scope a whole real bound narrows zones through its integer form: x <= 5 keeps 5
    // and drops 5.01, its negation gives x > 5, a zone with x >= 6 empties, and strict 0 - x < -2
    // keeps only x > 2.
    const RealClockBounds::ExactScope exact;
    const Ref atMost5 = realBound(1, 0, 5.0, false, true);
    EXPECT_EQ(atMost5->evaluate(state), 1);
    EXPECT_TRUE(state.contains({0, 5}));
    EXPECT_FALSE(state.contains({0, 5.01}));

    ZoneState above(2);
    EXPECT_EQ(atMost5->negate()->evaluate(above), 1) << "x > 5";
    EXPECT_FALSE(above.contains({0, 5}));
    EXPECT_TRUE(above.contains({0, 5.01}));

    ZoneState late(2);
    ASSERT_EQ(atLeast(6)->evaluate(late), 1);
    EXPECT_EQ(atMost5->evaluate(late), 0);
    EXPECT_TRUE(late.zones.isEmpty());

    ZoneState strictly(2);
    EXPECT_EQ(realBound(0, 1, -2.0, true, true)->evaluate(strictly), 1) << "x > 2";
    EXPECT_FALSE(strictly.contains({0, 2}));
    EXPECT_TRUE(strictly.contains({0, 2.01}));
}

TEST_F(OneClock, ExactZonesRefuseARealBoundWithoutIntegerForm) {
    // Each row lacks an integer form: 1.5, its negation, -0.25 over two clocks, and a bound that
    // is a plain constant expression. Each must throw CannotEvaluateExpression with the row's text
    // after the fixed prefix, call constrain zero times and keep the point (0, 100, 0).
    const RealClockBounds::ExactScope exact;
    const struct {
        Ref expression;
        const char* text;
    } rows[] = {
        {realBound(1, 0, 1.5, false, false), "#1 <= 1.5"},
        {realBound(1, 0, 1.5, false, false)->negate(), "#1 > 1.5"},
        {realBound(1, 2, -0.25, true, false), "#1 - #2 < -0.25"},
        // A bound that is no constant: its value is not computed on zones.
        {Ref(new DoubleClockExpr(constant(1), constant(0), constant(3), false, false)), "#1 <= a real expression"},
    };
    for (const auto& row : rows) {
        ZoneState zones(3);
        try {
            row.expression->evaluate(zones);
            ADD_FAILURE() << "answered " << row.text;
        } catch (const CannotEvaluateExpression& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("SymbolicState: clock constraint with a real bound: ") + row.text);
        }
        EXPECT_EQ(zones.constrainCalls, 0) << row.text;
        EXPECT_TRUE(zones.contains({0, 100, 0})) << row.text;
    }
}

// Outside a symbolic search zones keep what they had; concrete states and
// tests of clock values answer on values inside one too.
TEST_F(OneClock, RealBoundsOutsideZonesAnswerAsBefore) {
    // With no scope the zone is not narrowed even though an integer form exists.
    Ref whole = realBound(1, 0, 5.0, false, true);
    EXPECT_EQ(whole->evaluate(state), 1);
    EXPECT_TRUE(state.contains({0, 100})) << "no scope: the zone is not narrowed";

    const RealClockBounds::ExactScope exact;
    // On FakeState the real bound is compared with the clock value, 5.5 failing and 5.0 holding,
    // and the integer form is not used.
    FakeState values;
    values.clocks[1] = 5.5;
    EXPECT_EQ(whole->evaluate(values), 0);
    values.clocks[1] = 5.0;
    EXPECT_EQ(whole->evaluate(values), 1);
    EXPECT_EQ(values.constrainCalls, 0) << "the integer form is for zones only";

    // With its sixth argument set the expression answers 1 and keeps x = 100 even inside the
    // scope.
    Ref test(new DoubleClockExpr(constant(1), constant(0), Ref(new DoubleConstant(1.5)), false, false, true));
    EXPECT_EQ(test->evaluate(state), 1);
    EXPECT_TRUE(state.contains({0, 100}));
}

TEST_F(OneClock, SupremumAndInfimumOfABoundedClock) {
    // For 1 <= x <= 5 the supremum is <= 5, 2*5+1 = 11, and the infimum >= 1, 2*1+1 = 3.
    restrictTo(1, 5);
    EXPECT_EQ(Ref(new ClockSupExpr(constant(1), {1}))->evaluate(state), 11);
    EXPECT_EQ(Ref(new ClockInfExpr(constant(1), {1}))->evaluate(state), 3);
}

TEST_F(OneClock, InfimumKeepsTheStrictnessOfTheLowerBound) {
    // {0, 1, -6} is 0 - x < -3, that is x > 3; the infimum keeps the strictness, 2*3 = 6, while x
    // >= 3 gives 7.
    Ref strictlyAbove(new SimpleConstraintExpr({0, 1, -6}));  // x > 3
    ASSERT_EQ(strictlyAbove->evaluate(state), 1);
    EXPECT_EQ(Ref(new ClockInfExpr(constant(1), {1}))->evaluate(state), 6);
    ZoneState atLeast3(2);
    ASSERT_EQ(atLeast(3)->evaluate(atLeast3), 1);
    EXPECT_EQ(Ref(new ClockInfExpr(constant(1), {1}))->evaluate(atLeast3), 7);
}

TEST_F(OneClock, SupremumOfAnUnboundedClockIsNoBound) {
    // Without an upper bound on x the supremum is dbm::kInfinity.
    EXPECT_EQ(Ref(new ClockSupExpr(constant(1), {1}))->evaluate(state), dbm::kInfinity);
}

TEST_F(OneClock, BoundsOverSeveralZonesAreTheLoosest) {
    // Zones [1, 2] and [4, 5]: the supremum comes from the higher zone (11) and the infimum from
    // the lower one (3).
    Ref either(new OrExpr(makeConjunction(atLeast(1), atMost(2)), makeConjunction(atLeast(4), atMost(5))));
    ASSERT_EQ(either->evaluate(state), 1);
    ASSERT_EQ(state.zones.size(), 2u);
    EXPECT_EQ(Ref(new ClockSupExpr(constant(1), {1}))->evaluate(state), 11);
    EXPECT_EQ(Ref(new ClockInfExpr(constant(1), {1}))->evaluate(state), 3);
}

TEST_F(OneClock, BoundsOfNoZoneAreTheLeastInteger) {
    // The failed x <= 2 empties the zones; both bounds then answer INT_MIN.
    restrictTo(3, 4);
    ASSERT_EQ(atMost(2)->evaluate(state), 0);
    EXPECT_EQ(Ref(new ClockSupExpr(constant(1), {1}))->evaluate(state), INT_MIN);
    EXPECT_EQ(Ref(new ClockInfExpr(constant(1), {1}))->evaluate(state), INT_MIN);
}

}  // namespace

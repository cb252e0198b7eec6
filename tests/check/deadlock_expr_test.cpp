// The deadlock predicate against a reference that searches delays on a grid:
// a valuation of the zone is deadlocked when no delay within the zone (none
// from a committed location) brings it into the guard of a transition within
// the invariant.
#include "check/deadlock_expr.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "check/check_testing.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"
#include "runtime/system.h"
#include "runtime/variable.h"

namespace {

using check_testing::automatonModel;
using check_testing::label;

// A guard (with the source invariant folded in) on a valuation of x and y.
using Guard = std::function<bool(double x, double y)>;

struct Case {
    const char* name;
    const char* invariantA;
    const char* guard;   // of A -> B
    const char* guard2;  // of a second transition A -> B, "" for none
    bool committed;
    Guard enabled;  // the guards and the invariant, as the reference sees them
};

// The zone 0 <= x, y <= 10.
dbm::fed_t box(uint32_t dimension) {
    dbm::fed_t zone(dimension);
    zone.resetToUnconstrained();
    for (uint32_t clock = 1; clock < dimension; ++clock) {
        zone.restrictBound(clock, 0, 2 * 10 + 1);
        zone.restrictBound(0, clock, 1);
    }
    return zone;
}

// Transitions leave from the valuations of the zone: a delay must stay in it.
bool referenceDeadlocked(const Case& c, double x, double y) {
    const double last = c.committed ? 0.0 : 20.0;
    for (double d = 0.0; d <= last && x + d <= 10.0 && y + d <= 10.0; d += 0.25) {
        if (c.enabled(x + d, y + d)) return false;
    }
    return true;
}

class DeadlockExprTest : public check_testing::CheckedModelTest {
protected:
    std::string document(const Case& c) {
        std::string extra;
        if (*c.guard2 != '\0') {
            extra = "<transition><source ref=\"a\"/><target ref=\"b\"/>" + label("guard", c.guard2) + "</transition>";
        }
        std::string doc = automatonModel("clock x, y;", c.invariantA, c.guard, extra);
        if (c.committed) {
            const std::string a = "<location id=\"a\"><name>A</name>";
            doc.replace(doc.find(a), a.size(), a + "<committed/>");
            // A committed location's element must end with the flag; move the label before it.
            const std::string flagged = a + "<committed/>" + label("invariant", c.invariantA);
            if (*c.invariantA != '\0')
                doc.replace(doc.find(flagged), flagged.size(), a + label("invariant", c.invariantA) + "<committed/>");
        }
        return doc;
    }
};

TEST_F(DeadlockExprTest, KeepsExactlyTheValuationsWithoutAFutureTransition) {
    const Case cases[] = {
        {"window", "", "x >= 2 && x <= 4", "", false, [](double x, double) { return x >= 2 && x <= 4; }},
        {"guard beyond the invariant", "x <= 5", "x >= 6", "", false,
         [](double x, double) { return x >= 6 && x <= 5; }},
        {"guard within the invariant", "x <= 5", "x >= 2", "", false,
         [](double x, double) { return x >= 2 && x <= 5; }},
        {"no guard", "", "", "", false, [](double, double) { return true; }},
        {"committed source", "", "x >= 2", "", true, [](double x, double) { return x >= 2; }},
        {"two transitions", "", "x <= 1 && y >= 5", "y <= 3 && x >= 8", false,
         [](double x, double y) { return (x <= 1 && y >= 5) || (y <= 3 && x >= 8); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        VESK::TimedAutomataSystem model;
        const std::string doc = document(c);
        ASSERT_EQ(VESK::loadXmlBuffer(doc.c_str(), model, true), 0);
        ASSERT_FALSE(model.anyErrors()) << model.errorList()[0].message << " in " << doc;
        checker = ModelCheckerRef(new ModelChecker(model, VerifierOptions{}, base::EnvironmentSwitches{}));
        checker->initialise();
        ASSERT_FALSE(model.anyErrors()) << model.errorList()[0].message;
        System& system = *checker->system();
        const auto dimension = static_cast<uint32_t>(system.getClockCount());

        ExpressionRef deadlock(new DeadlockExpr(checker->getFilterConfiguration(), checker->getSystem()));
        ExpressionRef enabled = deadlock->negate();
        SymbolicState* state = stateAt({0}, box(dimension));
        SymbolicState* other = state->copy();
        const int32_t anyDeadlock = deadlock->evaluate(*state);
        const int32_t anyEnabled = enabled->evaluate(*other);

        bool sawDeadlock = false;
        bool sawEnabled = false;
        for (double x = 0.0; x <= 10.0; x += 0.5) {
            for (double y = 0.0; y <= 10.0; y += 0.5) {
                const double point[] = {0.0, x, y};
                const bool expected = referenceDeadlocked(c, x, y);
                sawDeadlock |= expected;
                sawEnabled |= !expected;
                EXPECT_EQ(state->zone.containsRealPoint(point, dimension), expected) << "x=" << x << " y=" << y;
                EXPECT_EQ(other->zone.containsRealPoint(point, dimension), !expected) << "x=" << x << " y=" << y;
            }
        }
        EXPECT_EQ(anyDeadlock, sawDeadlock ? 1 : 0);
        EXPECT_EQ(anyEnabled, sawEnabled ? 1 : 0);
        state->release();
        other->release();
        deadlock.reset();
        enabled.reset();
        checker.reset();  // before its model goes
    }
}

}  // namespace

namespace {

TEST_F(DeadlockExprTest, AGuardThatFailsToEvaluateLeavesTheStateWithItsOwner) {
    check(automatonModel("int a[2]; int[0,5] i = 3;", "", "a[i] == 0"));
    ExpressionRef deadlock(new DeadlockExpr(checker->getFilterConfiguration(), checker->getSystem()));
    SymbolicState* state = checker->system()->makeInitialSymbolicState();
    const dbm::fed_t zone = state->zone;
    EXPECT_THROW(deadlock->evaluate(*state), CannotEvaluateExpression);
    EXPECT_EQ(state->zone.compareZoneWise(zone), dbm::Relation::Equal) << "the zone before the evaluation";
    checker->system()->findVariable("i")->setValue(*state, 1);
    EXPECT_EQ(deadlock->evaluate(*state), 0) << "the state serves again";
    state->release();
}

}  // namespace

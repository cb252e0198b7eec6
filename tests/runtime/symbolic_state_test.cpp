/*
 * Tests SymbolicState: its wire text for the client, its readable constraint text and print lines,
 * and copy and clone with shared zones. It also covers the relation between states with and
 * without a key function, delay under stopped clocks, and the public state operations on the zone.
 * Tests build the model through TestModel and the initial() helper, then release the states they
 * take back to the system's pool.
 */
#include "test_model.h"

#include "runtime/concrete_state.h"
#include "runtime/constant.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <utility>

namespace {

// One process P (idle, busy) and clocks x (1) and y (2) unless a test adds
// more; the zone helpers impose constraints on a state's zone.
class Symbolic : public ::testing::Test {
protected:
    // One test sets the static tauClockIndex, so resetSettings runs on both sides of each test to
    // keep such static settings from carrying over.
    void SetUp() override { SymbolicState::resetSettings(); }
    void TearDown() override { SymbolicState::resetSettings(); }
    SymbolicState* initial() {
        // A test that needs its own process adds it before calling initial(); otherwise the
        // default process P is added and the model is finished once.
        if (m.system->getProcessCount() == 0) {
            m.addProcess("P", {"idle", "busy"});
            m.finish();
        }
        return m.system->makeInitialSymbolicState();
    }
    static void restrict(SymbolicState* s, std::initializer_list<dbm::DiffConstraint> constraints) {
        s->zone.restrictAll(constraints.begin(), static_cast<uint32_t>(constraints.size()));
    }
    static std::string wire(SymbolicState* s, bool minimal) {
        std::ostringstream out;
        s->writeForClient(out, minimal);
        return out.str();
    }
    static std::string readable(SymbolicState* s) {
        std::ostringstream out;
        s->printConstraints(out);
        return out.str();
    }
    TestModel m;
};

TEST_F(Symbolic, WireTextOfThePointInFormatZero) {
    m.system->addClock("x", 0.0, false);
    SymbolicState* s = initial();
    // The layout is the location indices, then one "i j bound" entry per constraint each closed by
    // ".", a "." ending the zone, and the variable line closed by ".". Here x is exactly 0, so
    // every entry is 0, and the minimal form drops the diagonal entries 0 0 and 1 1.
    EXPECT_EQ(wire(s, false), "0 \n.\n0 0 0\n.\n0 1 0\n.\n1 0 0\n.\n1 1 0\n.\n.\n\n.\n");
    EXPECT_EQ(wire(s, true), "0 \n.\n0 1 0\n.\n1 0 0\n.\n.\n\n.\n");
    s->release();
}

TEST_F(Symbolic, WireTextOfAnIntervalInBothFormats) {
    m.system->addClock("x", 0.0, false);
    SymbolicState* s = initial();
    s->zone.resetToUnconstrained();
    restrict(s, {{0, 1, dbm::boundLe(-1)}, {1, 0, dbm::boundLt(5)}});
    // Location index 1 is busy, which gives the leading "1 " of the text.
    s->setLocation(0, m.at("P.busy"));
    // Format 0: every finite bound, the diagonal included; <= c is 2c, < c is 2c + 1.
    EXPECT_EQ(wire(s, false), "1 \n.\n0 0 0\n.\n0 1 -2\n.\n1 0 11\n.\n1 1 0\n.\n.\n\n.\n");
    EXPECT_EQ(wire(s, true), "1 \n.\n0 1 -2\n.\n1 0 11\n.\n.\n\n.\n");
    s->release();
}

TEST_F(Symbolic, WireTextNeverShowsTheTauClock) {
    m.system->addClock("x", 0.0, false);
    m.system->addClock("#tau", 0.0, false);
    SymbolicState* s = initial();
    s->zone.resetToUnconstrained();
    restrict(s, {{1, 2, dbm::boundLe(3)}, {2, 0, dbm::boundLe(4)}, {1, 0, dbm::boundLe(9)}});
    // The index is set only after the zone is built, so it affects the writing alone. The loop
    // parses each line of three numbers as an entry and checks that neither index is 2.
    SymbolicState::tauClockIndex = 2;
    for (bool minimal : {false, true}) {
        std::istringstream lines(wire(s, minimal));
        std::string line;
        int constraints = 0;
        while (std::getline(lines, line)) {
            int i = -1;
            int j = -1;
            long b = 0;
            std::istringstream fields(line);
            if (!(fields >> i >> j >> b)) continue;
            ++constraints;
            EXPECT_NE(i, 2) << line;
            EXPECT_NE(j, 2) << line;
        }
        EXPECT_GT(constraints, 0);
    }
    // x <= tau + 3 <= 7 tightened x <= 9; freeing tau keeps x <= 7.
    EXPECT_NE(wire(s, true).find("1 0 14\n"), std::string::npos);
    s->release();
}

TEST_F(Symbolic, WireTextOfAStateWithoutZonesHasAnEmptyZoneBlock) {
    m.system->addClock("x", 0.0, false);
    SymbolicState* s = initial();
    // An empty zone writes no entries, only the "." that closes the zone block, in both formats.
    s->zone.makeEmpty();
    EXPECT_EQ(wire(s, false), "0 \n.\n.\n\n.\n");
    EXPECT_EQ(wire(s, true), "0 \n.\n.\n\n.\n");
    s->release();
}

TEST_F(Symbolic, WireTextVariablesLeaveOutHashMetaVariables) {
    m.system->addStateVariable("v", 0, 9, 7, false);
    m.system->addStateMetaVariable("m", 0, 9, 3);
    m.system->addDepthVariable();
    m.system->addStateVariable("w", -9, 9, -4, false);
    SymbolicState* s = initial();
    // With no clocks only the 0 0 0 entry remains. The variable line lists v = 7 and w = -4, then
    // the meta m = 3, while the depth variable added between them does not appear.
    EXPECT_EQ(wire(s, false), "0 \n.\n0 0 0\n.\n.\n7 -4 3 \n.\n");
    s->release();
}

TEST_F(Symbolic, ReadableConstraints) {
    m.system->addClock("x", 0.0, false);
    SymbolicState* s = initial();
    s->zone.resetToUnconstrained();
    // An unconstrained zone has no finite bound to print.
    EXPECT_EQ(readable(s), "");
    restrict(s, {{0, 1, dbm::boundLe(-1)}, {1, 0, dbm::boundLe(5)}});
    EXPECT_EQ(readable(s), "x>=1, x<=5");
    s->zone.makeEmpty();
    EXPECT_EQ(readable(s), "");
    s->release();
}

TEST_F(Symbolic, ReadableConstraintsWithDifferencesAndStrictBounds) {
    m.system->addClock("x", 0.0, false);
    m.system->addClock("y", 0.0, false);
    SymbolicState* s = initial();
    s->zone.resetToUnconstrained();
    // Every finite bound of the closed zone: y <= x - 1 < 4 and x - y is in (0, 2].
    restrict(s, {{0, 1, dbm::boundLt(-1)}, {1, 0, dbm::boundLt(5)}, {1, 2, dbm::boundLe(2)}, {2, 1, dbm::boundLe(-1)}});
    // The text lists x's bounds, x-y, then y's bound and y-x, comma separated.
    EXPECT_EQ(readable(s), "x>1, x<5, x-y<=2, y<4, y-x<=-1");
    s->zone.makeEmpty();
    EXPECT_EQ(readable(s), "");
    s->release();
}

TEST_F(Symbolic, ReadableUnionJoinsZonesWithOr) {
    m.system->addClock("x", 0.0, false);
    SymbolicState* s = initial();
    dbm::zoneref_t low(2);
    low.resetToUnconstrained();
    low.restrictBound(1, 0, dbm::boundLe(2));
    dbm::zoneref_t high(2);
    high.resetToUnconstrained();
    high.restrictBound(0, 1, dbm::boundLe(-4));
    s->zone.assignZone(low);
    s->zone.addZone(high);
    ASSERT_EQ(s->zone.size(), 2u);
    const std::string text = readable(s);
    // Each zone of the union is printed in parentheses and joined by " or "; the test accepts
    // either order.
    EXPECT_TRUE(text == "(x<=2) or (x>=4)" || text == "(x>=4) or (x<=2)") << text;
    s->release();
}

TEST_F(Symbolic, PrintWritesTheStateLineThenTheZone) {
    m.system->addClock("x", 0.0, false);
    m.system->addStateVariable("v", 0, 9, 2, false);
    SymbolicState* s = initial();
    std::ostringstream out;
    s->print(out);
    // print starts with the same location and variable line as printState, and the zone text
    // follows, ending with a newline.
    EXPECT_EQ(out.str().substr(0, 16), "( P.idle ) v=2 \n");
    EXPECT_EQ(out.str().back(), '\n');
    EXPECT_GT(out.str().size(), 17u);
    std::ostringstream full;
    s->printFull(full, nullptr);
    // printFull with a null argument writes a blank line, the locations, then the zone constraints
    // (x<=0 for the initial point) ahead of the variables.
    EXPECT_EQ(full.str(), "\n( P.idle )\nx<=0 v=2 \n");
    s->release();
}

TEST_F(Symbolic, CopiesShareTheZoneAndCarryMarkAndTag) {
    m.system->addClock("x", 0.0, false);
    m.system->addFPVariable("f", 0.0, false);
    Variable* v = m.system->addStateVariable("v", 0, 9, 2, false);
    SymbolicState* s = initial();
    s->mark = 1;
    s->tag = 42;
    s->getMutableFloats()[0] = 9.5;
    // copy shares the zone's header rather than duplicating it and keeps mark and tag, but the
    // float written to s is not seen in c, which reads 0.
    SymbolicState* c = s->copy();
    EXPECT_NE(c, s);
    EXPECT_TRUE(c->zone.sharesHeaderWith(s->zone));
    EXPECT_EQ(c->mark, 1);
    EXPECT_EQ(c->tag, 42);
    EXPECT_EQ(c->getFloats()[0], 0.0);
    EXPECT_TRUE(c->equalsDiscrete(*s));
    EXPECT_EQ(c->relation(*s), dbm::Equal);
    // Delaying c gives it its own zone, which contains s's point zone, so c relates to s as
    // Superset and s to c as Subset.
    c->delay();
    EXPECT_FALSE(c->zone.sharesHeaderWith(s->zone));
    EXPECT_EQ(c->relation(*s), dbm::Superset);
    EXPECT_EQ(s->relation(*c), dbm::Subset);
    v->setValue(*c, 3);
    EXPECT_FALSE(c->equalsDiscrete(*s));
    // Once a discrete value differs the relation is Different, whatever the zones.
    EXPECT_EQ(c->relation(*s), dbm::Different);
    SymbolicState* d = s->cloneDiscrete();
    EXPECT_TRUE(d->equalsDiscrete(*s));
    SymbolicState* e = s->clone();
    // clone shares the zone header like copy; cloneDiscrete is checked only for equal discrete
    // parts.
    EXPECT_TRUE(e->zone.sharesHeaderWith(s->zone));
    for (SymbolicState* state : {s, c, d, e}) state->release();
    // The four released states go back to the system's pool.
    EXPECT_EQ(m.system->getPoolSize(), 4u);
}

TEST_F(Symbolic, MetaVariablesAndFloatsDoNotCountForEquality) {
    m.system->addStateMetaVariable("m", 0, 9, 0);
    SymbolicState* s = initial();
    SymbolicState* c = s->copy();
    // Meta variables are left out of equalsDiscrete, but a location change is not.
    c->getMetaVariables()[0] = 5;
    EXPECT_TRUE(c->equalsDiscrete(*s));
    c->setLocation(0, m.at("P.busy"));
    EXPECT_FALSE(c->equalsDiscrete(*s));
    s->release();
    c->release();
}

int32_t keyFromTag(const SymbolicState& s) { return s.tag; }

TEST_F(Symbolic, KeyFunctionRefinesTheRelation) {
    m.system->addClock("x", 0.0, false);
    SymbolicState* a = initial();
    SymbolicState* b = a->copy();
    // The guard installs keyFromTag so keys come from tag. The optional lets the test end the
    // guard early at search.reset().
    std::optional<SymbolicState::ScopedKeyFunction> search(std::in_place, keyFromTag);
    struct Case {
        int32_t keyA, keyB;
        bool delayA, delayB;
        dbm::Relation expected;
    };
    using dbm::Different, dbm::Equal, dbm::Subset, dbm::Superset;
    // With equal zones the smaller key acts as the larger state, so a with key 3 over b with key 5
    // is Superset. When the zones differ, the key order must agree with the zone order or the
    // result is Different: a delayed with key 3 is Superset, a delayed with key 5 is Different.
    const Case cases[] = {
        {3, 5, false, false, Superset}, {5, 3, false, false, Subset},   {4, 4, false, false, Equal},
        {3, 5, true, false, Superset},  {5, 3, true, false, Different}, {3, 5, false, true, Different},
        {5, 3, false, true, Subset},
    };
    for (const Case& c : cases) {
        a->zone.resetToOrigin();
        b->zone.resetToOrigin();
        if (c.delayA) a->delay();
        if (c.delayB) b->delay();
        a->tag = c.keyA;
        b->tag = c.keyB;
        EXPECT_EQ(a->relation(*b), c.expected) << c.keyA << " " << c.keyB;
    }
    // The last case left a's tag at 5.
    EXPECT_EQ(a->keyOf(), 5);
    {
        SymbolicState::ScopedKeyFunction inner(nullptr);
        // A guard given nullptr removes the key function for its scope, and keyOf then gives 0.
        EXPECT_EQ(a->keyOf(), 0);
    }
    EXPECT_EQ(a->keyOf(), 5);  // the inner search's guard restored the outer key function
    search.reset();
    // Destroying the outer guard leaves no key function at all.
    EXPECT_EQ(SymbolicState::keyFunction(), nullptr);
    EXPECT_EQ(a->keyOf(), 0);
    a->release();
    b->release();
}

TEST_F(Symbolic, DelayHonoursStoppedClocks) {
    Variable* x = m.system->addClock("x", 0.0, false);
    m.system->addClock("y", 0.0, false);
    m.addProcess("P", {"idle"});
    m.finish();
    // x gets rate 0 in P.idle; the rate takes effect only once flags.clockRates is set below.
    m.at("P.idle")->addClockRate(ExpressionRef(x), ExpressionRef(new DoubleConstant(0.0)), 0);
    SymbolicState* s = m.system->makeInitialSymbolicState();
    s->delay();  // clock rates not in use: both clocks run
    const double both[] = {0, 3, 3};
    // The point (x, y) = (3, 3) shows that both clocks advanced together.
    EXPECT_TRUE(s->zone.containsRealPoint(both, 3));
    EXPECT_FALSE(m.system->flags.stopWatchUsed);
    s->zone.resetToOrigin();
    m.system->flags.clockRates = true;
    s->delay();
    const double stopped[] = {0, 0, 3};
    // With rates in use x stays at 0 while y reaches 3, and the system records that a stopwatch
    // was used.
    EXPECT_TRUE(s->zone.containsRealPoint(stopped, 3));
    EXPECT_FALSE(s->zone.containsRealPoint(both, 3));
    EXPECT_TRUE(m.system->flags.stopWatchUsed);
    s->release();
}

TEST_F(Symbolic, ClockValuesCannotBeReadOrWritten) {
    m.system->addClock("x", 0.0, false);
    SymbolicState* s = initial();
    double value = 0;
    try {
        // A symbolic state has no single clock value, so reads and writes throw
        // CannotEvaluateExpression. The exception names the clock, has index -1 and covers the
        // whole text.
        s->getClockValue(1, value);
        FAIL();
    } catch (const CannotEvaluateExpression& e) {
        EXPECT_STREQ(e.what(), "SymbolicState: clock: x -> double");
        EXPECT_EQ(e.getContext(), "x");
        EXPECT_EQ(e.getIndex(), -1);
        EXPECT_EQ(e.getPosition(), std::make_pair(0, kWholeText));
    }
    try {
        s->setClockValue(1, 1.0);
        FAIL();
    } catch (const CannotEvaluateExpression& e) {
        EXPECT_STREQ(e.what(), "SymbolicState: clock: x <- double");
    }
    s->release();
}

TEST_F(Symbolic, PublicStateOperationsWorkOnTheZone) {
    m.system->addClock("x", 0.0, false);
    m.system->addClock("y", 0.0, false);
    SymbolicState* s = initial();
    EXPECT_EQ(s->asSymbolic(), s);
    EXPECT_EQ(s->asConcrete(), nullptr);
    EXPECT_EQ(s->getFederation(), &s->zone);
    EXPECT_EQ(s->getSpawnedCount(), 0);
    s->delay();
    EXPECT_TRUE(s->satisfies(1, 0, dbm::boundLe(100)));
    EXPECT_TRUE(s->satisfiesDouble(1, 0, -5.0, true));
    // Reset x to 0, require y >= 2, then copy x into y, which sets y to 0. Now y < 0 cannot hold,
    // so constrain returns false and leaves the zone empty.
    s->resetClock(1, 0);
    const dbm::DiffConstraint late = {0, 2, dbm::boundLe(-2)};
    EXPECT_TRUE(s->constrain(&late, 1));
    s->copyClock(2, 1);
    const dbm::DiffConstraint past = {2, 0, dbm::boundLt(0)};
    EXPECT_FALSE(s->constrain(&past, 1));
    EXPECT_TRUE(s->zone.isEmpty());
    s->release();
}

TEST_F(Symbolic, AssignDiscreteFromAConcreteState) {
    m.system->addClock("x", 0.0, false);
    Variable* v = m.system->addStateVariable("v", 0, 9, 0, false);
    SymbolicState* s = initial();
    ConcreteState concrete(m.system.get());
    concrete.setLocation(0, m.at("P.busy"));
    v->setValue(concrete, 6);
    // assignDiscrete takes the location and variable values from the concrete state. The zone then
    // admits x = 1000, so it is no longer the single initial point.
    s->assignDiscrete(concrete);
    EXPECT_EQ(s->getLocation(0), m.at("P.busy"));
    EXPECT_EQ(v->getValue(*s), 6);
    const double far[] = {0, 1000};
    EXPECT_TRUE(s->zone.containsRealPoint(far, 2));
    s->release();
}

}  // namespace

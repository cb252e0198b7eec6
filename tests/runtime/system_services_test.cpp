/*
 * Tests the system services on states: printing state lines, building initial symbolic and
 * concrete states, and checking invariants with location masks and spawned slots. Further tests
 * cover applying edge updates, replaying resets backwards over a zone, finding stopped clocks from
 * clock rates, naming clocks and printing location and edge statistics. ServicesModel builds the
 * shared model in SetUp; tests add invariants, edges or rates and call m.finish() before making
 * states.
 */
#include "test_model.h"

#include "runtime/concrete_state.h"
#include "runtime/constant.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"
#include "runtime/system_clock_accessor.h"

#include "base/exceptions.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// P: idle, busy; Q: busy, idle (initial busy); state variables x = 1, y = 0;
// clocks c (1) and d (2).
class ServicesModel : public ::testing::Test {
protected:
    void SetUp() override {
        c = m.system->addClock("c", 0.0, false);
        d = m.system->addClock("d", 0.0, false);
        x = m.system->addStateVariable("x", 0, 10, 1, false);
        y = m.system->addStateVariable("y", 0, 10, 0, false);
        p = m.addProcess("P", {"idle", "busy"});
        q = m.addProcess("Q", {"busy", "idle"});
    }
    TestModel m;
    Variable* c = nullptr;
    Variable* d = nullptr;
    Variable* x = nullptr;
    Variable* y = nullptr;
    Process* p = nullptr;
    Process* q = nullptr;
};

TEST_F(ServicesModel, PrintStateLine) {
    m.finish();
    SymbolicState* s = m.system->makeInitialSymbolicState();
    std::ostringstream out;
    m.system->printState(*s, out);
    // The line lists each process's location in brackets, then name=value for each state variable,
    // each followed by a space.
    EXPECT_EQ(out.str(), "( P.idle Q.busy ) x=1 y=0 \n");
    std::ostringstream viaState;
    s->printWithMask(viaState, nullptr);
    EXPECT_EQ(viaState.str(), out.str());
    // The mask holds one byte per process, and a zero leaves that process out of the brackets.
    const uint8_t onlyQ[] = {0, 1};
    std::ostringstream masked;
    m.system->printLocations(*s, masked, onlyQ);
    EXPECT_EQ(masked.str(), "( Q.busy )");
    const uint8_t none[] = {0, 0};
    std::ostringstream empty;
    m.system->printLocations(*s, empty, none);
    EXPECT_EQ(empty.str(), "( )");
    // A null location is skipped rather than printed.
    s->setLocation(0, nullptr);
    std::ostringstream skipped;
    m.system->printLocations(*s, skipped);
    EXPECT_EQ(skipped.str(), "( Q.busy )");
    s->release();
}

TEST_F(ServicesModel, InitialSymbolicStateWithoutInvariants) {
    m.finish();
    SymbolicState* s = m.system->makeInitialSymbolicState();
    EXPECT_EQ(s->getLocation(0), m.at("P.idle"));
    EXPECT_EQ(s->getLocation(1), m.at("Q.busy"));
    EXPECT_EQ(x->getValue(*s), 1);
    ASSERT_EQ(s->zone.size(), 1u);
    // Without invariants or delay the initial zone holds only the origin.
    EXPECT_TRUE(s->zone.containsRealPoint(std::vector<double>{0, 0, 0}.data(), 3));
    EXPECT_FALSE(s->zone.containsRealPoint(std::vector<double>{0, 1, 1}.data(), 3));
    s->release();
}

TEST_F(ServicesModel, FailingInitialInvariantGivesTheStateBack) {
    // clockBound(0, 1, <= -1) is 0 - c <= -1, that is c >= 1, which the initial point c = 0 fails.
    m.at("Q.busy")->setInvariant(clockBound(0, 1, dbm::boundLe(-1)), "c >= 1");
    m.finish();
    const size_t before = m.system->getPoolSize();
    try {
        m.system->makeInitialSymbolicState();
        FAIL();
    } catch (const InitialStateUndefinedException& e) {
        EXPECT_STREQ(e.what(), "The initial state is undefined");
    }
    // The failed state is returned to the pool, which grows by one.
    EXPECT_EQ(m.system->getPoolSize(), before + 1);
    const uint8_t onlyP[] = {1, 0};
    // Masking out Q skips Q.busy's invariant, so the same model then yields an initial state.
    SymbolicState* s = m.system->makeInitialSymbolicState(onlyP);
    s->release();
    EXPECT_THROW(delete m.system->makeInitialConcreteState(), InitialStateUndefinedException);
}

// An invariant whose evaluation fails.
class Throwing : public TrivialExpression {
public:
    // evaluate always throws CannotEvaluateExpression with position (3, 4), and accept does
    // nothing.
    Throwing() { trivial = true; }
    void accept(ExpressionVisitor&) override {}
    int32_t evaluate(PublicState&) override { throw CannotEvaluateExpression("boom", 3, 4); }
};

TEST_F(ServicesModel, EvaluationFaultGivesTheInitialStateBack) {
    m.at("P.idle")->setInvariant(ExpressionRef(new Throwing()), "");
    m.finish();
    EXPECT_THROW(m.system->makeInitialSymbolicState(), CannotEvaluateExpression);
    // Even when evaluation throws, the taken state goes back to the pool, leaving one pooled
    // state.
    EXPECT_EQ(m.system->getPoolSize(), 1u);
}

TEST_F(ServicesModel, CheckInvariantsHonoursTheMask) {
    m.at("P.idle")->setInvariant(ExpressionRef(new VarEquals(x, 2)), "x == 2");
    m.finish();
    ConcreteState state(m.system.get());
    state.setLocation(0, m.at("P.idle"));
    state.setLocation(1, m.at("Q.busy"));
    EXPECT_FALSE(m.system->checkInvariants(state));
    const uint8_t none[] = {0, 0};
    // A zero mask byte for P skips P.idle's invariant x == 2, which x = 1 would fail.
    EXPECT_TRUE(m.system->checkInvariants(state, none));
    x->setValue(state, 2);
    EXPECT_TRUE(m.system->checkInvariants(state));
}

// A spawned process's invariant applies like a static one's; the mask, which
// names static processes, cannot switch it off.
TEST_F(ServicesModel, CheckInvariantsCoversSpawnedSlots) {
    m.at("P.idle")->setInvariant(ExpressionRef(new VarEquals(x, 2)), "x == 2");
    m.finish();
    ConcreteState state(m.system.get());
    state.setLocation(0, m.at("P.busy"));
    state.setLocation(1, m.at("Q.busy"));
    EXPECT_TRUE(m.system->checkInvariants(state));
    // growLocationVector(2) adds slots 2 and 3, which stay empty until set.
    ASSERT_TRUE(state.growLocationVector(2));
    EXPECT_TRUE(m.system->checkInvariants(state));  // empty slots are skipped
    state.setLocation(3, m.at("P.idle"));
    EXPECT_FALSE(m.system->checkInvariants(state));
    const uint8_t none[] = {0, 0};
    // The mask has bytes only for the two static processes, so slot 3's invariant still applies.
    EXPECT_FALSE(m.system->checkInvariants(state, none));
    x->setValue(state, 2);
    EXPECT_TRUE(m.system->checkInvariants(state));
    // The same check on a symbolic state: its zone is cleared to the clock dimension and set to
    // the origin, then spawned slot 2 is given P.idle with x back at 1.
    SymbolicState* symbolic = m.system->takeState();
    symbolic->assign(state);
    symbolic->zone.clearToDimension(uint32_t(m.system->getClockCount()));
    symbolic->zone.resetToOrigin();
    ASSERT_TRUE(symbolic->growLocationVector(1));
    symbolic->setLocation(2, m.at("P.idle"));
    x->setValue(*symbolic, 1);
    EXPECT_FALSE(m.system->checkInvariants(*symbolic));
    symbolic->release();
}

TEST_F(ServicesModel, InitialConcreteState) {
    Variable* f = m.system->addFPVariable("f", 2.5, false);
    Variable* late = m.system->addClock("late", 0.0, false);
    (void)late;
    m.finish();
    std::unique_ptr<ConcreteState> s(m.system->makeInitialConcreteState());
    EXPECT_EQ(s->getLocation(1), m.at("Q.busy"));
    EXPECT_EQ(x->getValue(*s), 1);
    EXPECT_DOUBLE_EQ(f->getDoubleValue(*s), 2.5);
    // Three clocks plus the reference clock at index 0 give 4 values, with late added after the
    // fixture's clocks.
    EXPECT_EQ(s->getClockValues().totalCount, 4);
}

TEST_F(ServicesModel, ApplyUpdatesWithoutUpdatesChangesNothing) {
    Edge* e = m.edge(p, "idle", "busy");
    m.finish();
    SymbolicState* s = m.system->makeInitialSymbolicState();
    Edge* t[] = {e, nullptr};
    // The edge list ends with nullptr.
    m.system->applyUpdates(*s, t);
    EXPECT_EQ(x->getValue(*s), 1);
    EXPECT_EQ(y->getValue(*s), 0);
    s->release();
}

TEST_F(ServicesModel, ModestUpdatesReadTheValuesFromBeforeTheStep) {
    Edge* e = m.edge(p, "idle", "busy");
    e->setUpdate(ExpressionRef(new SetVar(x, 0, y)), "x = y");
    Edge* f = m.edge(q, "busy", "idle");
    f->setUpdate(ExpressionRef(new SetVar(y, 0, x)), "y = x");
    m.finish();
    Edge* t[] = {e, f, nullptr};
    SymbolicState* s = m.system->makeInitialSymbolicState();
    // In modest mode both updates read x = 1 and y = 0 from before the step, so the values swap.
    // Without it they run in order: after y = 5, x = y gives 5 and y = x keeps 5.
    m.system->flags.modest = true;
    m.system->applyUpdates(*s, t);
    EXPECT_EQ(x->getValue(*s), 0);
    EXPECT_EQ(y->getValue(*s), 1);
    m.system->flags.modest = false;
    y->setValue(*s, 5);
    m.system->applyUpdates(*s, t);
    EXPECT_EQ(x->getValue(*s), 5);
    EXPECT_EQ(y->getValue(*s), 5);
    s->release();
}

// Backward replay on a zone over clocks c (1) and d (2).
class ResetReplay : public ServicesModel {
protected:
    // Builds a zone over the reference clock, c and d, starting unconstrained and then applying
    // the given constraints.
    dbm::fed_t zoneOf(std::initializer_list<dbm::DiffConstraint> constraints) {
        dbm::fed_t z(3);
        z.resetToUnconstrained();
        z.restrictAll(constraints.begin(), static_cast<uint32_t>(constraints.size()));
        return z;
    }
    bool has(const dbm::fed_t& z, double cv, double dv) {
        const double v[] = {0, cv, dv};
        return z.containsRealPoint(v, 3);
    }
};

TEST_F(ResetReplay, ResetToZeroUndoesOnTheZone) {
    Edge* e = m.edge(p, "idle", "busy");
    e->setUpdate(ExpressionRef(new ClockAssign(c, 0)), "c = 0");
    m.finish();
    SymbolicState* s = m.system->makeInitialSymbolicState();
    Edge* t[] = {e, nullptr};
    dbm::fed_t late = zoneOf({{0, 1, dbm::boundLe(-5)}});
    // computeResets turns the target zone into the source valuations that reach it over the edge.
    // After c = 0 no target has c >= 5, so the result is empty. Every target after the reset has c
    // <= 5, so any source c, here 100, qualifies.
    m.system->computeResets(*s, t, late);
    EXPECT_TRUE(late.isEmpty());
    dbm::fed_t early = zoneOf({{1, 0, dbm::boundLe(5)}});
    m.system->computeResets(*s, t, early);
    EXPECT_TRUE(has(early, 100, 3));
    EXPECT_EQ(s->zone.size(), 1u);  // the source state is not changed
    s->release();
}

TEST_F(ResetReplay, ClockCopiesAreReplayed) {
    // c := d, then the target zone c <= 3 comes from sources with d <= 3 and
    // any c.
    Edge* e = m.edge(p, "idle", "busy");
    e->setUpdate(ExpressionRef(new ClockAssign(c, 0, d)), "c = d");
    m.finish();
    SymbolicState* s = m.system->makeInitialSymbolicState();
    Edge* t[] = {e, nullptr};
    dbm::fed_t z = zoneOf({{1, 0, dbm::boundLe(3)}});
    // Source (50, 2) maps to c = 2, d = 2 and lands in c <= 3; source (2, 4) maps to c = 4 and
    // does not.
    m.system->computeResets(*s, t, z);
    EXPECT_TRUE(has(z, 50, 2));
    EXPECT_FALSE(has(z, 2, 4));
    s->release();
}

TEST_F(ResetReplay, GuardsInvariantsAndTheExtraConditionAreImposed) {
    m.at("P.idle")->setInvariant(clockBound(1, 0, dbm::boundLe(8)), "c <= 8");
    Edge* e = m.edge(p, "idle", "busy");
    e->setGuard(ExpressionRef(), clockBound(0, 1, dbm::boundLe(-2)), "c >= 2");
    m.finish();
    SymbolicState* s = m.system->makeInitialSymbolicState();
    Edge* t[] = {e, nullptr};
    dbm::fed_t z = zoneOf({});
    ExpressionRef extra = clockBound(2, 0, dbm::boundLt(1));
    // The result must meet the guard c >= 2, P.idle's invariant c <= 8 and the extra d < 1; each
    // point excluded below fails exactly one of them.
    m.system->computeResets(*s, t, z, extra.get());
    EXPECT_TRUE(has(z, 2, 0.5));
    EXPECT_FALSE(has(z, 1, 0.5));
    EXPECT_FALSE(has(z, 9, 0.5));
    EXPECT_FALSE(has(z, 3, 1));
    const uint8_t onlyQ[] = {0, 1};
    dbm::fed_t masked = zoneOf({});
    // With P masked out c = 9 is kept although P.idle's invariant says c <= 8. It still passes the
    // guard c >= 2, and with no extra condition d = 5 is allowed too.
    m.system->computeResets(*s, t, masked, nullptr, -1, onlyQ);
    EXPECT_TRUE(has(masked, 9, 5));
    s->release();
}

TEST_F(ServicesModel, StoppedClocks) {
    Location* idle = m.at("P.idle");
    idle->addClockRate(ExpressionRef(c), ExpressionRef(new DoubleConstant(0.0)), 0);
    idle->addClockRate(ExpressionRef(d), ExpressionRef(new DoubleConstant(1.0)), 0);
    m.finish();
    SymbolicState* s = m.system->makeInitialSymbolicState();
    uint32_t bits[2] = {0xffffffffu, 0xffffffffu};
    // bits[0] receives the stopped clocks and bits[1] the clocks that have a rate, one bit per
    // clock index. Here c is stopped (bit 1), and both c and d have rates (bits 1 and 2); the call
    // returns true because a clock is stopped.
    EXPECT_TRUE(m.system->getStoppedClocks(*s, bits));
    EXPECT_EQ(bits[0], 1u << 1);
    EXPECT_EQ(bits[1], (1u << 1) | (1u << 2));
    s->release();
}

TEST_F(ServicesModel, StoppedClocksRefuseOtherRates) {
    m.at("Q.busy")->addClockRate(ExpressionRef(c), ExpressionRef(new DoubleConstant(2.0)), 0);
    m.finish();
    SymbolicState* s = m.system->makeInitialSymbolicState();
    uint32_t bits[2] = {};
    try {
        m.system->getStoppedClocks(*s, bits);
        FAIL();
    } catch (const RuntimeException& e) {
        // A rate other than 0 or 1 is rejected, and the message names the location and the clock.
        EXPECT_STREQ(e.what(), "[Q.busy:c] Clock rate(2) must be 0 or 1.");
    }
    s->release();
}

TEST_F(ServicesModel, StoppedClocksConflictAndOnlyRunningClocks) {
    m.at("P.idle")->addClockRate(ExpressionRef(c), ExpressionRef(new DoubleConstant(1.0)), 0);
    m.finish();
    SymbolicState* s = m.system->makeInitialSymbolicState();
    uint32_t bits[2] = {7, 7};
    // With only a running clock the call returns false, and bits[0] is still overwritten with 0.
    EXPECT_FALSE(m.system->getStoppedClocks(*s, bits));
    EXPECT_EQ(bits[0], 0u);
    EXPECT_EQ(bits[1], 1u << 1);
    m.at("P.idle")->addClockRate(ExpressionRef(d), ExpressionRef(new DoubleConstant(0.0)), 0);
    m.at("Q.busy")->addClockRate(ExpressionRef(d), ExpressionRef(new DoubleConstant(1.0)), 0);
    try {
        // d is 0 in P.idle and 1 in Q.busy within the same state, which throws.
        m.system->getStoppedClocks(*s, bits);
        FAIL();
    } catch (const RuntimeException& e) {
        EXPECT_STREQ(e.what(), "[Q.busy] Conflicting d'==1");
    }
    s->release();
}

TEST_F(ServicesModel, HybridClocksAreSkipped) {
    d->setHybrid(true);
    m.at("P.idle")->addClockRate(ExpressionRef(d), ExpressionRef(new DoubleConstant(5.0)), 0);
    m.finish();
    SymbolicState* s = m.system->makeInitialSymbolicState();
    uint32_t bits[2] = {9, 9};
    // A hybrid clock's rate, even 5, is not checked; with no other rates the call returns false.
    EXPECT_FALSE(m.system->getStoppedClocks(*s, bits));
    EXPECT_EQ(bits[0], 9u);  // untouched: no entry was taken
    s->release();
}

TEST_F(ServicesModel, ClockAccessorNamesClocksByIndex) {
    m.finish();
    SymbolicState* s = m.system->makeInitialSymbolicState();
    base::ObjectRef<SystemClockAccessor> names(new SystemClockAccessor(m.system.get(), *s));
    // Index 0 is the reference clock and is named t(0); the other indices give the clock's name.
    EXPECT_EQ(names->nameOfClock(0), "t(0)");
    EXPECT_EQ(names->nameOfClock(2), "d");
    s->release();
}

TEST_F(ServicesModel, Statistics) {
    Edge* e = m.edge(p, "idle", "busy");
    e->setGuard(ExpressionRef(), ExpressionRef(), "g");
    e->setSync(ExpressionRef(), {}, "tau");
    m.finish();
    m.at("P.idle")->countEntry();
    m.at("Q.idle")->addTimeSpent(1.5);
    e->visits = 4;
    std::ostringstream out;
    m.system->printStatistics(out);
    // Locations are listed in process order, and each edge shows its guard and sync text followed
    // by its visit count.
    EXPECT_EQ(out.str(),
              "\nEntered locations:\nP.idle => 1\nP.busy => 0\nQ.busy => 0\nQ.idle => 0\n"
              "\nTime spent in locations:\nP.idle => 0\nP.busy => 0\nQ.busy => 0\nQ.idle => 1.5\n"
              "\nVisited edges: \nP.idle->P.busy { g, tau,  } => 4\n");
    // resetStatistics clears entry counts, time spent and edge visits.
    m.system->resetStatistics();
    EXPECT_EQ(m.at("P.idle")->getEntered(), 0);
    EXPECT_EQ(m.at("Q.idle")->getTimeSpent(), 0.0);
    EXPECT_EQ(e->visits, 0);
}

TEST(SystemStatistics, EmptyTableStillWritesTheHeadings) {
    TestModel m;
    std::ostringstream out;
    m.system->printStatistics(out);
    // The headings are written even when there are no locations or edges.
    EXPECT_EQ(out.str(), "\nEntered locations:\n\nTime spent in locations:\n\nVisited edges: \n");
}

}  // namespace

#include "smc/concrete_delay.h"

#include "smc/semantics_testing.h"

#include "base/exceptions.h"
#include "pipeline/property_values.h"
#include "runtime/clock_comparison.h"
#include "runtime/connectives.h"
#include "runtime/runtime_errors.h"
#include "smc/cs_decorator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <sstream>

using smc::ConcreteDelay;
using smc::CSDecorator;
using smctest::SemanticsModel;
using smctest::StateRecorder;
using smctest::SuccessorRecorder;

namespace {

using smctest::kInf;

// One delay stage over a model, wired to its own flags and recorders.
struct DelayFixture {
    explicit DelayFixture(SemanticsModel& model, bool watch = false, int32_t seed = 7)
        : delay((RandomStream::setSeedBase(seed), watch)) {
        delay.setErrorFlag(&error);
        delay.setRunEnded(&runEnded);
        delay.setStopConditionMet(&stopMet);
        delay.setQuerySink(&query);
        pipeline::send<pipeline::keys::kSystem>(delay, model.system.get());
        pipeline::send<pipeline::keys::kFeedback>(delay, &message);
        delay.connect(&next);
    }
    // One step from a fresh copy of the state (the cache is forgotten first).
    bool step(ConcreteState& from) {
        delay.reset();
        ConcreteState copy(from);
        return delay.put(&copy);
    }

    ConcreteDelay delay;
    SuccessorRecorder next;
    StateRecorder query;
    bool error = false;
    bool runEnded = false;
    bool stopMet = false;
    std::string message;
};

// Makes m (fresh) the model in which P leaves L0 (x <= 2) once x >= 2, so a
// delay from x < 2 ends at x = 2 with P acting. The model is finished;
// answers the index of x.
int32_t actsAtTwo(SemanticsModel& m) {
    const int32_t x = m.clock("x");
    Process* p = m.addProcess("P", {"L0", "L1"});
    m.invariant("P.L0", SemanticsModel::upTo(x, 2));
    SemanticsModel::guard(m.edge(p, "L0", "L1"), SemanticsModel::from(x, 2));
    m.finish();
    return x;
}

TEST(ConcreteDelayTest, BoundedWindowIsSampledUniformlyBetweenGuardAndInvariant) {
    SemanticsModel m;
    const int32_t x = m.clock("x");
    Process* p = m.addProcess("P", {"L0", "L1"});
    m.invariant("P.L0", SemanticsModel::upTo(x, 5));
    SemanticsModel::guard(m.edge(p, "L0", "L1"), SemanticsModel::from(x, 3));
    m.finish();
    std::unique_ptr<ConcreteState> s(m.initial());
    DelayFixture f(m);
    const int n = 4000;
    int lowerHalf = 0;
    for (int k = 0; k < n; ++k) ASSERT_TRUE(f.step(*s));
    ASSERT_EQ(f.next.entries.size(), static_cast<size_t>(n));
    double low = kInf;
    double high = -kInf;
    for (const SuccessorRecorder::Entry& e : f.next.entries) {
        EXPECT_EQ(e.process, 0);
        EXPECT_FALSE(e.immediate);
        EXPECT_EQ(e.before[x], 0.0);
        low = std::min(low, e.clocks[x]);
        high = std::max(high, e.clocks[x]);
        if (e.clocks[x] < 4.0) ++lowerHalf;
    }
    EXPECT_GE(low, 3.0);
    EXPECT_LT(high, 5.0);
    EXPECT_LT(low, 3.01);
    EXPECT_GT(high, 4.99);
    EXPECT_NEAR(lowerHalf, n / 2, smctest::binomialBand(n, 0.5));
    EXPECT_FALSE(f.error);
}

TEST(ConcreteDelayTest, UnboundedWindowAddsExponentialDelayToEarliestGuard) {
    SemanticsModel m;
    const int32_t x = m.clock("x");
    Process* p = m.addProcess("P", {"L0", "L1"});
    m.rate("P.L0", 2.0);
    SemanticsModel::guard(m.edge(p, "L0", "L1"), SemanticsModel::from(x, 2));
    m.finish();
    std::unique_ptr<ConcreteState> s(m.initial());
    DelayFixture f(m);
    const int n = 4000;
    double sum = 0.0;
    int belowMedian = 0;
    for (int k = 0; k < n; ++k) ASSERT_TRUE(f.step(*s));
    for (const SuccessorRecorder::Entry& e : f.next.entries) {
        ASSERT_GE(e.clocks[x], 2.0);
        const double extra = e.clocks[x] - 2.0;
        sum += extra;
        if (extra < std::log(2.0) / 2.0) ++belowMedian;
    }
    // Exponential with rate 2: mean 0.5, standard deviation 0.5.
    EXPECT_NEAR(sum / n, 0.5, 5 * 0.5 / std::sqrt(n));
    EXPECT_NEAR(belowMedian, n / 2, smctest::binomialBand(n, 0.5));
}

TEST(ConcreteDelayTest, UnboundedDelayWithoutRateNamesTheLocation) {
    SemanticsModel m;
    const int32_t x = m.clock("x");
    Process* p = m.addProcess("P", {"L0", "L1"});
    SemanticsModel::guard(m.edge(p, "L0", "L1"), SemanticsModel::from(x, 1));
    m.finish();
    std::unique_ptr<ConcreteState> s(m.initial());
    DelayFixture f(m);
    try {
        f.step(*s);
        FAIL() << "no exception";
    } catch (const SystemException& e) {
        EXPECT_STREQ(e.what(), "Location P.L0 has unbounded delay but no positive rate.");
    }
}

// A rate of 0 (or at most 2^-52) keeps the process out of the step: nothing
// acts, all of time passes, the run ends and the clock is infinite, never an
// integer made of infinity; a stopped clock stays where it was.
TEST(ConcreteDelayTest, NegligibleRateEndsTheRunWithAnInfiniteDelay) {
    for (double rate : {0.0, 1e-17}) {
        SemanticsModel m;
        const int32_t x = m.clock("x");
        const int32_t y = m.clock("y");
        Process* p = m.addProcess("P", {"L0", "L1"});
        m.rate("P.L0", rate);
        m.at("P.L0")->addClockRate(ExpressionRef(new Constant(y)), ExpressionRef(new DoubleConstant(0.0)), 0);
        SemanticsModel::guard(m.edge(p, "L0", "L1"), SemanticsModel::from(x, 1));
        m.finish();
        std::unique_ptr<ConcreteState> s(m.initial({0.0, 3.0}));
        DelayFixture f(m);
        ASSERT_TRUE(f.step(*s));
        ASSERT_EQ(f.next.entries.size(), 1u);
        EXPECT_EQ(f.next.entries[0].process, -1);
        EXPECT_EQ(f.next.entries[0].clocks[x], kInf);
        EXPECT_EQ(f.next.entries[0].clocks[y], 3.0);
        EXPECT_TRUE(f.runEnded);
    }
}

TEST(ConcreteDelayTest, TimeBoundCarriesAStuckRunJustPastTheBound) {
    SemanticsModel m;
    const int32_t x = m.clock("x");
    m.addProcess("P", {"L0"});
    m.finish();
    std::unique_ptr<ConcreteState> s(m.initial({4.0}));
    DelayFixture f(m);
    f.delay.setBound(10, ExpressionRef(new Constant(x)));
    ASSERT_TRUE(f.step(*s));
    EXPECT_NEAR(f.next.entries[0].clocks[x], 10.1, 1e-12);
    EXPECT_FALSE(f.runEnded);
}

TEST(ConcreteDelayTest, CommittedAndUrgentLocationsActAtOnce) {
    struct Case {
        const char* name;
        std::vector<std::string> committed;
        std::vector<std::string> urgent;
    };
    for (const Case& c : {Case{"committed", {"L0"}, {}}, Case{"urgent", {}, {"L0"}}}) {
        SCOPED_TRACE(c.name);
        SemanticsModel m;
        const int32_t x = m.clock("x");
        Process* p = m.addProcess("P", {"L0", "L1"}, c.committed, c.urgent);
        m.edge(p, "L0", "L1");
        // Q would need a rate to be sampled: it is not, once P acts at once.
        Process* idle = m.addProcess("Q", {"M0", "M1"});
        SemanticsModel::guard(m.edge(idle, "M0", "M1"), SemanticsModel::from(x, 0));
        m.finish();
        std::unique_ptr<ConcreteState> s(m.initial({1.5}));
        DelayFixture f(m);
        ASSERT_TRUE(f.step(*s));
        ASSERT_EQ(f.next.entries.size(), 1u);
        EXPECT_EQ(f.next.entries[0].process, 0);
        EXPECT_TRUE(f.next.entries[0].immediate);
        EXPECT_EQ(f.next.entries[0].clocks[x], 1.5);
    }
}

TEST(ConcreteDelayTest, InvariantMetExactlyMakesTheProcessActAtOnce) {
    SemanticsModel m;
    const int32_t x = m.clock("x");
    Process* p = m.addProcess("P", {"L0", "L1"});
    m.invariant("P.L0", SemanticsModel::upTo(x, 5));
    SemanticsModel::guard(m.edge(p, "L0", "L1"), SemanticsModel::from(x, 3));
    m.finish();
    std::unique_ptr<ConcreteState> s(m.initial({5.0}));
    DelayFixture f(m);
    ASSERT_TRUE(f.step(*s));
    EXPECT_TRUE(f.next.entries[0].immediate);
    EXPECT_EQ(f.next.entries[0].process, 0);
    EXPECT_EQ(f.next.entries[0].clocks[x], 5.0);
}

TEST(ConcreteDelayTest, TimeLockReportsNameTheStateOrTheProcess) {
    {
        SCOPED_TRACE("committed location without edges");
        SemanticsModel m;
        m.clock("x");
        m.addProcess("P", {"C"}, {"C"});
        m.addProcess("Q", {"M"});
        m.finish();
        std::unique_ptr<ConcreteState> s(m.initial({0.1}));
        DelayFixture f(m);
        EXPECT_FALSE(f.step(*s));
        EXPECT_TRUE(f.error);
        EXPECT_TRUE(f.next.entries.empty());
        EXPECT_EQ(f.message, "State\n( P.C Q.M )\n[ x=0.10000000000000000555111512312578 ]\n\nis time-locked.\n");
    }
    for (const bool strict : {false, true}) {
        // Time passes up to the bound first (just short of a strict one);
        // there the process holds time with nothing to take, and the report
        // names it.
        SCOPED_TRACE(strict ? "x < 5, no edge can become enabled" : "x <= 5, no edge can become enabled");
        SemanticsModel m;
        const int32_t x = m.clock("x");
        Process* p = m.addProcess("P", {"L0", "L1"});
        m.system->addStateVariable("v", 0, 3, 1, false);
        m.invariant("P.L0", SemanticsModel::upTo(x, 5, strict));
        SemanticsModel::guard(m.edge(p, "L0", "L1"), SemanticsModel::upTo(x, -1));
        m.finish();
        std::unique_ptr<ConcreteState> s(m.initial({1.5}));
        DelayFixture f(m);
        EXPECT_TRUE(f.delay.put(s.get()));
        ASSERT_EQ(f.next.entries.size(), 1u);
        EXPECT_EQ(f.next.entries[0].process, 0);
        EXPECT_FALSE(f.next.entries[0].immediate);
        const double reached = f.next.entries[0].clocks[x];
        if (strict) {
            EXPECT_LT(reached, 5.0);
            EXPECT_NEAR(reached, 5.0, 2e-9);
        } else {
            EXPECT_EQ(reached, 5.0);
        }
        EXPECT_FALSE(f.error);
        EXPECT_FALSE(f.delay.put(s.get()));
        EXPECT_TRUE(f.error);
        EXPECT_EQ(f.next.entries.size(), 1u);
        std::ostringstream clock;
        clock.precision(32);
        clock << reached;
        EXPECT_EQ(f.message, "Location P.L0\n[ x=" + clock.str() + " ]\nv=1 \nis time-locked.\n");
    }
    {
        SCOPED_TRACE("two processes held at their bounds");
        SemanticsModel m;
        const int32_t x = m.clock("x");
        m.addProcess("P", {"L0"});
        m.addProcess("Q", {"M0"});
        m.invariant("P.L0", SemanticsModel::upTo(x, 5));
        m.invariant("Q.M0", SemanticsModel::upTo(x, 5));
        m.finish();
        std::unique_ptr<ConcreteState> s(m.initial({5.0}));
        DelayFixture f(m);
        EXPECT_FALSE(f.step(*s));
        EXPECT_TRUE(f.error);
        EXPECT_EQ(f.message, "State\n( P.L0 Q.M0 )\n[ x=5 ]\n\nis time-locked.\n");
    }
    {
        SCOPED_TRACE("no message string: only the flag");
        SemanticsModel m;
        m.addProcess("P", {"C"}, {"C"});
        m.finish();
        std::unique_ptr<ConcreteState> s(m.initial());
        DelayFixture f(m);
        f.delay.setMessage(nullptr);
        EXPECT_FALSE(f.step(*s));
        EXPECT_TRUE(f.error);
        EXPECT_TRUE(f.message.empty());
    }
}

TEST(ConcreteDelayTest, GeneralHybridGuardNeedsAnUrgentChannel) {
    for (bool urgent : {false, true}) {
        SemanticsModel m;
        const int32_t x = m.clock("x");
        const int32_t c = m.channel("c", urgent);
        Process* p = m.addProcess("P", {"L0", "L1"});
        Process* q = m.addProcess("Q", {"M0", "M1"});
        Edge* e = SemanticsModel::sync(SemanticsModel::guard(m.edge(p, "L0", "L1"), SemanticsModel::from(x, 0)), c);
        e->generalHybridGuard = true;
        SemanticsModel::sync(m.edge(q, "M0", "M1"), -c);
        m.finish();
        std::unique_ptr<ConcreteState> s(m.initial());
        DelayFixture f(m);
        EXPECT_EQ(f.step(*s), urgent);
        EXPECT_EQ(f.error, !urgent);
        if (urgent) {
            EXPECT_EQ(f.next.entries[0].process, 0);
            EXPECT_EQ(f.next.entries[0].clocks[x], 0.0);
        } else {
            EXPECT_EQ(f.message,
                      "Location P.L0\n[ x=0 ]\n\nhas a general hybrid guard enabled without urgent channel.");
        }
    }
}

TEST(ConcreteDelayTest, UrgentSendBoundsAnOtherwiseUnboundedWindow) {
    SemanticsModel m;
    const int32_t x = m.clock("x");
    const int32_t c = m.channel("c", true);
    Process* p = m.addProcess("P", {"L0", "L1"});
    SemanticsModel::sync(SemanticsModel::guard(m.edge(p, "L0", "L1"), SemanticsModel::from(x, 2)), c);
    m.finish();
    std::unique_ptr<ConcreteState> s(m.initial());
    DelayFixture f(m);
    ASSERT_TRUE(f.step(*s));  // no rate needed: the urgent send fixes the delay
    EXPECT_DOUBLE_EQ(f.next.entries[0].clocks[x], 2.0);
}

// Degenerate windows: P acts at 3.2 (clock y starts at 0.8 and must reach
// exactly 4), Q at 1.0; after Q acts P keeps its remaining 2.2.
TEST(ConcreteDelayTest, CachedDelayShrinksByTheDelayOfAnotherProcess) {
    SemanticsModel m;
    const int32_t x = m.clock("x");
    const int32_t y = m.clock("y");
    Process* p = m.addProcess("P", {"L0", "L1"});
    Process* q = m.addProcess("Q", {"M0", "M1"});
    m.invariant("P.L0", SemanticsModel::upTo(y, 4));
    SemanticsModel::guard(m.edge(p, "L0", "L1"), SemanticsModel::from(y, 4));
    m.invariant("Q.M0", SemanticsModel::upTo(x, 1));
    SemanticsModel::guard(m.edge(q, "M0", "M1"), SemanticsModel::from(x, 1));
    m.finish();
    std::unique_ptr<ConcreteState> s(m.initial({0.0, 0.8}));
    DelayFixture f(m);
    ASSERT_TRUE(f.delay.put(s.get()));
    EXPECT_EQ(f.next.entries[0].process, 1);
    EXPECT_DOUBLE_EQ(f.delay.getSampledDelays()[0], 2.2);
    EXPECT_TRUE((*f.delay.getDelayValid())[0]);
}

TEST(ConcreteDelayTest, TiesOfEqualDelaysAreBrokenUniformly) {
    SemanticsModel m;
    const int32_t x = m.clock("x");
    for (const char* name : {"P", "Q"}) {
        Process* p = m.addProcess(name, {"L0", "L1"});
        m.invariant(std::string(name) + ".L0", SemanticsModel::upTo(x, 2));
        SemanticsModel::guard(m.edge(p, "L0", "L1"), SemanticsModel::from(x, 2));
    }
    m.finish();
    std::unique_ptr<ConcreteState> s(m.initial());
    DelayFixture f(m);
    const int n = 2000;
    int first = 0;
    for (int k = 0; k < n; ++k) ASSERT_TRUE(f.step(*s));
    for (const SuccessorRecorder::Entry& e : f.next.entries) {
        EXPECT_EQ(e.clocks[x], 2.0);
        if (e.process == 0) ++first;
    }
    EXPECT_NEAR(first, n / 2, smctest::binomialBand(n, 0.5));
}

TEST(ConcreteDelayTest, WatchedExpressionStopsTheDelayWhereItBecomesTrue) {
    SemanticsModel m;
    const int32_t x = actsAtTwo(m);
    std::unique_ptr<ConcreteState> s(m.initial({0.3}));
    DelayFixture f(m, true);
    pipeline::send<pipeline::keys::kExpression>(f.delay, new SimpleConstraintExpr(SemanticsModel::from(x, 1)));
    EXPECT_TRUE(f.delay.put(s.get()));
    EXPECT_TRUE(f.next.entries.empty());
    ASSERT_EQ(f.query.clocks.size(), 1u);
    EXPECT_DOUBLE_EQ(f.query.clocks[0][x], 1.0);
}

// The same delay (x from 0.3, acting at 2) watched for clock tests of
// compiled code and for a disjunction: the delay ends where the watched
// expression becomes true (a strict bound just past it), and the state goes to
// the query sink instead of a transition.
TEST(ConcreteDelayTest, WatchedCodeAndDisjunctionsStopTheDelayWhereTheyBecomeTrue) {
    namespace cc = clock_comparison;
    using smctest::ClockComparison;
    using smctest::ClockTest;
    const int32_t x = 1;
    const auto constraint = [](dbm::DiffConstraint c) { return ExpressionRef(new SimpleConstraintExpr(c)); };
    const struct {
        const char* name;
        ExpressionRef watched;
        double reachedX;
    } cases[] = {
        {"code x >= 1", ExpressionRef(new ClockTest(SemanticsModel::from(x, 1))), 1.0},
        {"code x > 1.5", ExpressionRef(new ClockComparison(x, 0, 1.5, cc::kNegated)), 1.5 + CSDecorator::kStrictMargin},
        {"x >= 5 || x >= 1",
         ExpressionRef(new OrExpr(constraint(SemanticsModel::from(x, 5)), constraint(SemanticsModel::from(x, 1)))),
         1.0},
        {"x >= 5 || code x > 1.5",
         ExpressionRef(new OrExpr(constraint(SemanticsModel::from(x, 5)),
                                  ExpressionRef(new ClockComparison(x, 0, 1.5, cc::kNegated)))),
         1.5 + CSDecorator::kStrictMargin},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SemanticsModel m;
        ASSERT_EQ(actsAtTwo(m), x);
        std::unique_ptr<ConcreteState> s(m.initial({0.3}));
        DelayFixture f(m, true);
        pipeline::send<pipeline::keys::kExpression>(f.delay, c.watched.get());
        EXPECT_TRUE(f.delay.put(s.get()));
        EXPECT_TRUE(f.next.entries.empty());
        ASSERT_EQ(f.query.clocks.size(), 1u);
        EXPECT_NEAR(f.query.clocks[0][x], c.reachedX, 1e-12);
    }
}

TEST(ConcreteDelayTest, ClocksSnapToNearbyIntegersOnlyWhenFinite) {
    SemanticsModel m;
    m.clock("x");
    m.clock("y");
    m.addProcess("P", {"L0"});
    m.finish();
    std::unique_ptr<ConcreteState> s(m.initial({4.99999999999, 1.0}));
    const double rates[] = {1.0, 1.0, 0.0};
    ConcreteDelay::advanceClocks(*s, 0.0, rates);
    EXPECT_EQ(s->getClockValues().values[1], 5.0);
    ConcreteDelay::advanceClocks(*s, kInf, rates);
    EXPECT_EQ(s->getClockValues().values[1], kInf);
    EXPECT_EQ(s->getClockValues().values[2], 1.0);
}

}  // namespace

namespace {

// The stop condition ends the delay where it becomes true, or is met already
// before the delay; either way the state goes to the query sink.
TEST(ConcreteDelayTest, StopConditionIsWatchedInsideAndBeforeTheDelay) {
    struct Case {
        const char* name;
        int32_t from;     // the stop condition is x >= from
        double reachedX;  // x when the state reaches the query sink
    };
    for (const Case& c : {Case{"becomes true at 1", 1, 1.0}, Case{"true before the delay", 0, 2.0}}) {
        SCOPED_TRACE(c.name);
        SemanticsModel m;
        const int32_t x = actsAtTwo(m);
        std::unique_ptr<ConcreteState> s(m.initial({0.0}));
        DelayFixture f(m);
        pipeline::send<pipeline::keys::kSmcStopCondition>(f.delay,
                                                          new SimpleConstraintExpr(SemanticsModel::from(x, c.from)));
        EXPECT_TRUE(f.delay.put(s.get()));
        EXPECT_TRUE(f.stopMet);
        EXPECT_TRUE(f.next.entries.empty());
        ASSERT_EQ(f.query.clocks.size(), 1u);
        EXPECT_DOUBLE_EQ(f.query.clocks[0][x], c.reachedX);
    }
}

}  // namespace

namespace {

// Stepped time: the step length caps every delay, nothing is cached, and a
// bounded invariant without an enabled edge is not a time-lock yet.
TEST(ConcreteDelayTest, SteppedTimeAdvancesByTheStepLength) {
    struct Case {
        const char* name;
        bool systemFlag;
        bool locationFlag;
    };
    for (const Case& c : {Case{"double invariant", true, false}, Case{"double-guard location", false, true}}) {
        SCOPED_TRACE(c.name);
        SemanticsModel m;
        const int32_t x = m.clock("x");
        Process* p = m.addProcess("P", {"L0", "L1"});
        m.rate("P.L0", 1.0);
        SemanticsModel::guard(m.edge(p, "L0", "L1"), SemanticsModel::from(x, 2));
        Process* q = m.addProcess("Q", {"M0", "M1"});
        m.invariant("Q.M0", SemanticsModel::upTo(x, 5));
        SemanticsModel::guard(m.edge(q, "M0", "M1"), SemanticsModel::upTo(x, -1));
        m.system->flags.floatingInvariant = c.systemFlag;
        m.at("P.L0")->setDoubleGuard(c.locationFlag);
        m.finish();
        std::unique_ptr<ConcreteState> s(m.initial({1.0}));
        DelayFixture f(m);
        const double step = 0.25;
        pipeline::send<pipeline::keys::kDeltaTime>(f.delay, &step);
        ASSERT_TRUE(f.step(*s));
        EXPECT_FALSE(f.error);
        EXPECT_EQ(f.next.entries[0].process, -1);
        EXPECT_DOUBLE_EQ(f.next.entries[0].clocks[x], 1.25);
        EXPECT_FALSE((*f.delay.getDelayValid())[0]);
        EXPECT_FALSE((*f.delay.getDelayValid())[1]);
    }
}

}  // namespace

namespace {

// P waits in W for v == 1 (rate 1, no invariant) while Q leaves M0 within
// [2, 4]; P goes last, so the two models number Q alike.
struct WaitingModel : SemanticsModel {
    explicit WaitingModel(bool withWaiter) {
        y = clock("y");
        Process* q = addProcess("Q", {"M0", "M1"});
        invariant("Q.M0", upTo(y, 4));
        guard(edge(q, "M0", "M1"), from(y, 2));
        v = system->addStateVariable("v", 0, 1, 0, false);
        if (withWaiter) {
            Process* p = addProcess("P", {"W", "Done"});
            rate("P.W", 1.0);
            when(edge(p, "W", "Done"), v, 1);
        }
        finish();
    }
    int32_t y = 0;
    Variable* v = nullptr;
};

// A process whose edges wait for data takes no part in timing the step: it
// draws nothing (the steps are those of the model without it, draw for draw),
// keeps no delay, and is looked at again once the data has changed.
TEST(ConcreteDelayTest, WaitingProcessDrawsNothingAndIsLookedAtAgain) {
    WaitingModel alone(false);
    WaitingModel both(true);
    DelayFixture without(alone, false, 21);
    DelayFixture with(both, false, 21);
    std::unique_ptr<ConcreteState> s(both.initial());
    for (int k = 0; k < 50; ++k) {
        std::unique_ptr<ConcreteState> t(alone.initial());
        ASSERT_TRUE(without.step(*t));
        ASSERT_TRUE(with.step(*s));
    }
    for (size_t k = 0; k < without.next.entries.size(); ++k) {
        ASSERT_EQ(with.next.entries[k].process, 0);
        ASSERT_EQ(with.next.entries[k].clocks, without.next.entries[k].clocks) << k;
    }
    EXPECT_FALSE((*with.delay.getDelayValid())[1]);
    EXPECT_EQ(with.delay.getSampledDelays()[1], kInf);

    // Q has moved and set v, as its transition would: P samples now.
    s->setLocation(0, both.at("Q.M1"));
    (*with.delay.getDelayValid())[0] = false;
    both.v->setValue(*s, 1);
    ASSERT_TRUE(with.delay.put(s.get()));
    EXPECT_EQ(with.next.entries.back().process, 1);
    EXPECT_GT(with.next.entries.back().clocks[both.y], 0.0);
    EXPECT_TRUE((*with.delay.getDelayValid())[1]);
}

// P waits in W (x <= 5) for v == 1; Q leaves M0 at rate 0.001 once y >= from,
// so long after 5. The step is cut at P's bound and hands P on (Q keeps its
// delay); at the bound P holds time: Q must act at once when it can, and
// otherwise the state is time-locked in P's location.
TEST(ConcreteDelayTest, WaitingProcessHoldsTimeAtItsInvariantBound) {
    struct Case {
        const char* name;
        int32_t from;
        bool locked;
    };
    for (const Case& c : {Case{"Q can act at the bound", 1, false}, Case{"nobody can act", 7, true}}) {
        SCOPED_TRACE(c.name);
        SemanticsModel m;
        const int32_t x = m.clock("x");
        const int32_t y = m.clock("y");
        Variable* v = m.system->addStateVariable("v", 0, 1, 0, false);
        Process* p = m.addProcess("P", {"W", "Done"});
        m.invariant("P.W", SemanticsModel::upTo(x, 5));
        SemanticsModel::when(m.edge(p, "W", "Done"), v, 1);
        Process* q = m.addProcess("Q", {"M0", "M1"});
        m.rate("Q.M0", 0.001);
        SemanticsModel::guard(m.edge(q, "M0", "M1"), SemanticsModel::from(y, c.from));
        m.finish();
        std::unique_ptr<ConcreteState> s(m.initial());
        DelayFixture f(m);
        ASSERT_TRUE(f.delay.put(s.get()));
        ASSERT_EQ(f.next.entries.size(), 1u);
        EXPECT_EQ(f.next.entries[0].process, 0);
        EXPECT_FALSE(f.next.entries[0].immediate);
        EXPECT_EQ(f.next.entries[0].clocks[x], 5.0);
        EXPECT_TRUE((*f.delay.getDelayValid())[1]);
        EXPECT_GT(f.delay.getSampledDelays()[1], 0.0);

        EXPECT_EQ(f.delay.put(s.get()), !c.locked);
        EXPECT_EQ(f.error, c.locked);
        if (c.locked) {
            EXPECT_EQ(f.next.entries.size(), 1u);
            EXPECT_EQ(f.message, "Location P.W\n[ x=5 y=5 ]\nv=0 \nis time-locked.\n");
        } else {
            ASSERT_EQ(f.next.entries.size(), 2u);
            EXPECT_EQ(f.next.entries[1].process, 1);
            EXPECT_TRUE(f.next.entries[1].immediate);
            EXPECT_EQ(f.next.entries[1].clocks[x], 5.0);
        }
    }
}

// A process at its bound whose only edge receives does not act by itself: a
// sender in an urgent location is the candidate.
TEST(ConcreteDelayTest, ReceiverAtItsBoundWaitsForTheSender) {
    SemanticsModel m;
    const int32_t x = m.clock("x");
    const int32_t c = m.channel("c", false, true);
    Process* p = m.addProcess("P", {"W", "Done"});
    m.invariant("P.W", SemanticsModel::upTo(x, 5));
    SemanticsModel::sync(m.edge(p, "W", "Done"), -c);
    Process* q = m.addProcess("Q", {"U", "V"}, {}, {"U"});
    SemanticsModel::sync(m.edge(q, "U", "V"), c);
    m.finish();
    std::unique_ptr<ConcreteState> s(m.initial({5.0}));
    DelayFixture f(m);
    for (int k = 0; k < 20; ++k) ASSERT_TRUE(f.step(*s));
    for (const SuccessorRecorder::Entry& e : f.next.entries) {
        EXPECT_EQ(e.process, 1);
        EXPECT_TRUE(e.immediate);
    }
}

}  // namespace

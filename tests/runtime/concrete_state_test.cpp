/*
 * Tests ConcreteState, which holds a location for each process slot and a real value for each
 * clock; index 0 is the clock that difference constraints measure against. The tests cover
 * tolerance in bound checks and clock writes. They also cover copying after the System gains a
 * clock or the state grows its own clocks, and dynamic-instance records shared by copies but freed
 * only by their owner. Swap-removal of instances and printing are checked last.
 */
#include "test_model.h"

#include "runtime/concrete_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace {

class Concrete : public ::testing::Test {
protected:
    void SetUp() override {
        // x and y become clock indices 1 and 2, so the constraint {1, 0, bound} bounds x alone.
        m.system->addClock("x", 0.0, false);
        m.system->addClock("y", 0.0, false);
        m.addProcess("P", {"a"});
        m.finish();
    }
    TestModel m;
};

TEST_F(Concrete, ConstrainUsesATolerateOnNonStrictBounds) {
    ConcreteState s(m.system.get());
    struct Case {
        double x;
        dbm::EncodedBound bound;
        bool holds;
    };
    // A value 5e-15 above 3 still meets ≤ 3 while one 1e-13 above fails, so the tolerance lies in
    // between. A strict < 3 gets no tolerance, and exactly 3 fails.
    const Case cases[] = {
        {3.0 + 5e-15, dbm::boundLe(3), true},
        {3.0 + 1e-13, dbm::boundLe(3), false},
        {3.0, dbm::boundLt(3), false},
        {2.999, dbm::boundLt(3), true},
    };
    for (const Case& c : cases) {
        s.setClockValue(1, c.x);
        const dbm::DiffConstraint d = {1, 0, c.bound};
        EXPECT_EQ(s.constrain(&d, 1), c.holds) << c.x;
        EXPECT_EQ(s.satisfies(1, 0, c.bound), c.holds) << c.x;
    }
    // An empty constraint list holds.
    EXPECT_TRUE(s.constrain(nullptr, 0));
    s.setClockValue(1, 2.0);
    s.setClockValue(2, 0.5);
    // x − y = 2 − 0.5 = 1.5: strict < 1.5 fails, non-strict ≤ 1.5 holds, and strict < 1.6 holds.
    EXPECT_FALSE(s.satisfiesDouble(1, 2, 1.5, true));
    EXPECT_TRUE(s.satisfiesDouble(1, 2, 1.5, false));
    EXPECT_TRUE(s.satisfiesDouble(1, 2, 1.6, true));
}

TEST_F(Concrete, ClockWrites) {
    ConcreteState s(m.system.get());
    s.setClockValue(2, 4.25);
    s.copyClock(1, 2);
    double v = 0;
    s.getClockValue(1, v);
    EXPECT_EQ(v, 4.25);
    s.resetClock(2, 7);
    s.getClockValue(2, v);
    EXPECT_EQ(v, 7.0);
    // A concrete state is its own concrete view, has no symbolic view, and its clock part is its
    // ClockValues.
    EXPECT_EQ(s.asConcrete(), &s);
    EXPECT_EQ(s.asSymbolic(), nullptr);
    EXPECT_EQ(s.getClockPart(), &s.getClockValues());
}

TEST_F(Concrete, CopyAfterTheSystemGainedAnExtraClock) {
    ConcreteState s(m.system.get());
    s.setClockValue(1, 1.5);
    s.setClockValue(2, 2.5);
    m.system->addClock("extra", 0.0, true);
    // The copy is sized to the System's current count (3 + 1 extra = 4): the old values are kept
    // and the new slot starts at 0.
    ConcreteState copy(s);
    ASSERT_EQ(copy.getClockValues().totalCount, 4);
    EXPECT_EQ(copy.getClockValues().extraCount, 1);
    EXPECT_EQ(copy.getClockValues().values[1], 1.5);
    EXPECT_EQ(copy.getClockValues().values[2], 2.5);
    EXPECT_EQ(copy.getClockValues().values[3], 0.0);
}

// A source that grew clocks for spawned processes beyond the System's lists
// is copied whole.
TEST_F(Concrete, CopyKeepsClocksOfSpawnedProcesses) {
    ConcreteState s(m.system.get());
    ClockValues& cv = s.getClockValues();
    // Growing the source to 5 clocks, past the System's 3, stands for clocks added by spawned
    // processes; the copy keeps the larger size.
    cv.values = static_cast<double*>(std::realloc(cv.values, sizeof(double) * 5));
    cv.values[3] = 3.5;
    cv.values[4] = 4.5;
    cv.totalCount = 5;
    cv.extraCount = 2;
    ConcreteState copy(s);
    ASSERT_EQ(copy.getClockValues().totalCount, 5);
    EXPECT_EQ(copy.getClockValues().extraCount, 2);
    EXPECT_EQ(copy.getClockValues().values[4], 4.5);
}

TEST_F(Concrete, InstanceRecordsAreSharedAndFreedByTheirOwner) {
    auto* records = new std::vector<DynamicInstances>(1);
    auto s = std::make_unique<ConcreteState>(m.system.get());
    // true hands ownership of the heap records to s. A copy shares the same pointer without owning
    // it, so destroying the copy leaves them intact.
    s->setInstances(records, true);
    {
        ConcreteState copy(*s);
        EXPECT_EQ(copy.getInstances(), records);
        EXPECT_FALSE(copy.ownsInstances());
    }
    EXPECT_EQ(s->getInstances()->size(), 1u);
    s.reset();  // frees the records (checked by the sanitizer and leak checks)
}

TEST_F(Concrete, RemoveInstanceSwapsWithTheLastLiveInstance) {
    ProcessRef a(new Process(1, "A"));
    ProcessRef b(new Process(1, "B"));
    ProcessRef c(new Process(1, "C"));
    int32_t slot = m.system->getProcessCount();
    // Three processes of dynamic template 0 take consecutive slots after the existing ones.
    for (const ProcessRef& p : {a, b, c}) {
        m.system->addProcess(p, true);
        p->dynamicTemplateIndex = 0;
        p->slot = slot++;
    }
    ConcreteState s(m.system.get());
    auto* records = new std::vector<DynamicInstances>(1);
    DynamicInstances& r = (*records)[0];
    r.liveCount = 3;
    r.processes = {a, b, c};
    r.slots = {a->slot, b->slot, c->slot};
    for (int32_t i = 0; i < 3; ++i) r.processes[i]->poolPosition = i;
    s.setInstances(records, true);
    for (const ProcessRef& p : {a, b, c}) s.setLocation(p->slot, m.at("P.a"));
    // Removing a (pool position 0) clears its location, moves the last live instance c into
    // position 0 with its poolPosition updated, and parks a past the live range. slots keeps only
    // the live ones in the new order.
    s.removeInstance(a->getNumber());
    EXPECT_EQ(s.getLocation(a->slot), nullptr);
    EXPECT_EQ(r.liveCount, 2);
    EXPECT_EQ(r.processes[0].get(), c.get());
    EXPECT_EQ(c->poolPosition, 0);
    EXPECT_EQ(r.processes[2].get(), a.get());
    EXPECT_EQ(r.slots, (std::vector<int32_t>{c->slot, b->slot}));
    const std::span<const int32_t> live = s.getLiveInstances(0);
    EXPECT_EQ(std::vector<int32_t>(live.begin(), live.end()), r.slots);
    // A template index without records gives an empty span.
    EXPECT_TRUE(s.getLiveInstances(3).empty());
}

TEST_F(Concrete, PrintAppendsTheClockValues) {
    ConcreteState s(m.system.get());
    s.setLocation(0, m.at("P.a"));
    s.setClockValue(1, 1.5);
    std::ostringstream out;
    s.print(out);
    // Locations print on the first line; the clock line lists name=value separated by spaces, with
    // an unset clock showing 0.
    EXPECT_EQ(out.str(), "( P.a ) \nx=1.5 y=0\n");
}

TEST(ConcreteOnlyReference, PrintWritesAnEmptyClockLine) {
    TestModel m;
    m.addProcess("P", {"a"});
    m.finish();
    std::unique_ptr<ConcreteState> s(m.system->makeInitialConcreteState());
    std::ostringstream out;
    s->print(out);
    // With no clocks, the clock line is empty, so the output ends in two newlines.
    EXPECT_EQ(out.str(), "( P.a ) \n\n");
}

}  // namespace

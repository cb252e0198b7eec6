/*
 * Tests the two concrete sinks that take a state through put. A query sink reports through two
 * bool outputs whether its expression holds. A value sink writes to a double either the
 * expression's real result or, when marked as a clock, that clock's value in the state. Each test
 * sends the expression under kExpression before calling put.
 */
#include "smc/concrete_sinks.h"

#include "smc/semantics_testing.h"

#include "pipeline/property_values.h"

#include <gtest/gtest.h>

#include <memory>

using smc::ConcreteQuery;
using smc::ConcreteValue;
using smctest::SemanticsModel;

namespace {

TEST(ConcreteSinksTest, QueryRaisesBothFlagsOnlyWhenThePredicateHolds) {
    SemanticsModel m;
    m.addProcess("P", {"L0", "L1"});
    m.finish();
    std::unique_ptr<ConcreteState> s(m.initial());
    ConcreteQuery query;
    bool satisfied = false;
    bool hit = false;
    query.setOutputs(&satisfied, &hit);
    pipeline::send<pipeline::keys::kExpression>(query, m.atLocation("P.L1").get());
    // In the initial state P sits at L0, so the predicate fails: put returns false and both flags
    // stay false.
    EXPECT_FALSE(query.put(s.get()));
    EXPECT_FALSE(satisfied || hit);
    // Moving process 0 to L1 makes the same state satisfy the predicate, and put now raises both
    // flags.
    s->setLocation(0, m.at("P.L1"));
    EXPECT_TRUE(query.put(s.get()));
    EXPECT_TRUE(satisfied && hit);
}

TEST(ConcreteSinksTest, ValueIsTheRealResultOrTheNamedClock) {
    SemanticsModel m;
    const int32_t x = m.clock("x");
    m.addProcess("P", {"L0"});
    m.finish();
    // The state starts with the clock value 2.5, which the clock case below reads back.
    std::unique_ptr<ConcreteState> s(m.initial({2.5}));
    double value = 0.0;
    ConcreteValue real;
    real.setOutput(&value);
    pipeline::send<pipeline::keys::kExpression>(real, new DoubleConstant(0.75));
    EXPECT_TRUE(real.put(s.get()));
    EXPECT_EQ(value, 0.75);
    ConcreteValue clock;
    clock.setOutput(&value);
    // With the clock mode set, the constant x acts as a clock index: the sink writes that clock's
    // value, 2.5, rather than the number x.
    clock.setIsClock(true);
    pipeline::send<pipeline::keys::kExpression>(clock, new Constant(x));
    EXPECT_TRUE(clock.put(s.get()));
    EXPECT_EQ(value, 2.5);
}

}  // namespace

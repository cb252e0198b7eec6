// The watch decorator on hand-made states: the clock tests of compiled code
// answer their truth now and report when it changes (worked out by hand from
// the clock values and rates), constraints narrow the window as before and,
// in the mode for expressions that are no conjunction, report their changes
// too; which expressions the window serves.
#include "smc/watch_decorator.h"

#include "smc/semantics_testing.h"

#include "runtime/clock_comparison.h"
#include "runtime/clock_expr.h"
#include "runtime/connectives.h"
#include "runtime/constant.h"
#include "runtime/simple_constraint_expr.h"
#include "runtime/sum_expr.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using smc::CSDecorator;
using smc::WatchDecorator;
using smctest::SemanticsModel;

namespace {

namespace cc = clock_comparison;

constexpr double kNever = std::numeric_limits<double>::infinity();
constexpr double kMargin = CSDecorator::kStrictMargin;
constexpr int32_t kX = 1;
constexpr int32_t kY = 2;

// Clocks x (value 0.3, rate 1) and y (value 0, rate 0.5).
struct TwoClocks : smctest::ClockState {
    TwoClocks() : ClockState({"x", "y"}, {0.3, 0.0}) {}
    const double rates[3] = {1.0, 1.0, 0.5};
};

void expectDelay(double actual, double expected) {
    if (expected == kNever) {
        EXPECT_EQ(actual, kNever);
    } else {
        EXPECT_NEAR(actual, expected, 1e-12);
    }
}

struct CodeTestCase {
    const char* name;
    ExpressionRef test;
    bool now;
    double change;  // the delay at which the truth changes
};

TEST(WatchDecoratorTest, CodeClockTestsReportWhenTheirTruthChanges) {
    using smctest::ClockComparison;
    using smctest::ClockTest;
    const CodeTestCase cases[] = {
        // x reaches 1 after 0.7 and 2 after 1.7; a change at a bound the test
        // does not take there yet is reported just past it.
        {"x >= 1", ExpressionRef(new ClockTest(SemanticsModel::from(kX, 1))), false, 0.7},
        {"x > 1", ExpressionRef(new ClockTest(SemanticsModel::from(kX, 1, true))), false, 0.7 + kMargin},
        {"x <= 2", ExpressionRef(new ClockTest(SemanticsModel::upTo(kX, 2))), true, 1.7 + kMargin},
        {"x < 2", ExpressionRef(new ClockTest(SemanticsModel::upTo(kX, 2, true))), true, 1.7},
        {"x - y >= 1: the difference grows at 0.5",
         ExpressionRef(new ClockTest(SemanticsModel::constraint(kY, kX, -1, false))), false, 1.4},
        {"x > 1.5 as !(x <= 1.5)", ExpressionRef(new ClockComparison(kX, 0, 1.5, cc::kNegated)), false, 1.2 + kMargin},
        {"x >= 1.5 as !(x < 1.5)", ExpressionRef(new ClockComparison(kX, 0, 1.5, cc::kStrict | cc::kNegated)), false,
         1.2},
        {"1.5 > x as !(1.5 <= x)", ExpressionRef(new ClockComparison(kX, 0, 1.5, cc::kBoundFirst | cc::kNegated)), true,
         1.2},
        {"-y < -1", ExpressionRef(new ClockComparison(0, kY, -1, cc::kStrict)), false, 2 + kMargin},
        {"y <= 0 met now", ExpressionRef(new ClockComparison(kY, 0, 0, 0)), true, kMargin},
        {"y >= 0 for ever", ExpressionRef(new ClockComparison(kY, 0, 0, cc::kStrict | cc::kNegated)), true, kNever},
        {"x - x > 1 never moves", ExpressionRef(new ClockComparison(kX, kX, 1, cc::kNegated)), false, kNever},
    };
    TwoClocks clocks;
    for (const CodeTestCase& c : cases) {
        SCOPED_TRACE(c.name);
        WatchDecorator watch(clocks.state.get(), clocks.rates, false);
        EXPECT_EQ(c.test->evaluate(watch), c.now ? 1 : 0);
        expectDelay(watch.firstChange, c.change);
        expectDelay(watch.firstTrue(), c.change);
        EXPECT_EQ(watch.lower, -1.0) << "code does not touch the window";
        // Evaluated as it is on the state itself.
        EXPECT_EQ(c.test->evaluate(*clocks.state), c.now ? 1 : 0);
    }
}

// x >= 5 || y >= 1 becomes true when y reaches 1, after 2. The window takes
// the later of the two (the conjunction's rule); watched part by part, the
// earlier counts.
TEST(WatchDecoratorTest, DisjunctionIsWatchedFromItsEarliestPart) {
    TwoClocks clocks;
    const ExpressionRef either(new OrExpr(ExpressionRef(new SimpleConstraintExpr(SemanticsModel::from(kX, 5))),
                                          ExpressionRef(new SimpleConstraintExpr(SemanticsModel::from(kY, 1)))));
    WatchDecorator byWindow(clocks.state.get(), clocks.rates, false);
    either->evaluate(byWindow);
    EXPECT_NEAR(byWindow.firstTrue(), 4.7, 1e-12);
    WatchDecorator partByPart(clocks.state.get(), clocks.rates, true);
    either->evaluate(partByPart);
    EXPECT_NEAR(partByPart.lower, 4.7, 1e-12) << "the window is narrowed as before";
    EXPECT_NEAR(partByPart.firstTrue(), 2.0, 1e-12);
}

TEST(WatchDecoratorTest, TheWindowServesConjunctionsOnly) {
    const auto constraint = [](dbm::DiffConstraint c) { return ExpressionRef(new SimpleConstraintExpr(c)); };
    const ExpressionRef data(new Constant(1));
    const ExpressionRef lower = constraint(SemanticsModel::from(kX, 1));
    const ExpressionRef upper = constraint(SemanticsModel::upTo(kY, 3));
    auto* sum = new SumExpr();
    const ExpressionRef sumOf(sum);
    sum->addTerm(lower);
    sum->addTerm(upper);
    const struct {
        const char* name;
        ExpressionRef expression;
        bool window;
    } cases[] = {
        {"a constraint", lower, true},
        {"data only", data, true},
        {"a conjunction of constraints and data",
         ExpressionRef(new AndExpr(ExpressionRef(new AndExpr(lower, data)), upper)), true},
        {"a disjunction", ExpressionRef(new OrExpr(lower, upper)), false},
        {"a disjunction inside a conjunction",
         ExpressionRef(new AndExpr(data, ExpressionRef(new OrExpr(lower, upper)))), false},
        {"a sum of constraints", sumOf, false},
        {"a code clock test", ExpressionRef(new smctest::ClockTest(SemanticsModel::from(kX, 1))), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WatchDecorator::windowBounds(*c.expression), c.window) << c.name;
    }
}

}  // namespace

#include "smc/cs_decorator.h"
#include "smc/pcs_decorator.h"

#include "smc/semantics_testing.h"

#include "runtime/clock_comparison.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using smc::CSDecorator;
using smc::PCSDecorator;
using smctest::SemanticsModel;

namespace {

using smctest::kInf;
constexpr double kMargin = CSDecorator::kStrictMargin;

struct WindowCase {
    const char* name;
    double x;     // value of clock x (y is 0)
    double rate;  // rate of clock x (y has rate 0.5)
    dbm::DiffConstraint constraint;
    bool holds;
    double lower;
    double upper;
    bool atBound;
};

TEST(CSDecoratorTest, ClockConstraintsAreSolvedForTheDelay) {
    const int32_t x = 1;
    const int32_t y = 2;
    const std::vector<WindowCase> cases = {
        {"x <= 5 from 0", 0, 1, SemanticsModel::upTo(x, 5), true, -1, 5, false},
        {"x < 5 from 0", 0, 1, SemanticsModel::upTo(x, 5, true), true, -1, 5 - kMargin, false},
        {"x <= 5 met exactly", 5, 1, SemanticsModel::upTo(x, 5), true, -1, kInf, true},
        {"x <= 5 already broken", 6, 1, SemanticsModel::upTo(x, 5), false, -1, kInf, false},
        {"x <= 5 with x stopped", 3, 0, SemanticsModel::upTo(x, 5), true, -1, kInf, false},
        {"x <= 5 from 6 falling", 6, -1, SemanticsModel::upTo(x, 5), false, 1, kInf, false},
        {"x >= 3 from 0", 0, 1, SemanticsModel::from(x, 3), false, 3, kInf, false},
        {"x > 3 from 0", 0, 1, SemanticsModel::from(x, 3, true), false, 3 + kMargin, kInf, false},
        {"x >= 3 from 4", 4, 1, SemanticsModel::from(x, 3), true, -1, kInf, false},
        {"x >= 3 from 4 falling", 4, -1, SemanticsModel::from(x, 3), true, -1, 1, false},
        {"x >= 3 met exactly falling", 3, -1, SemanticsModel::from(x, 3), true, -1, kInf, true},
        {"x >= 3 with x stopped below", 2, 0, SemanticsModel::from(x, 3), false, -1, kInf, false},
        {"x - y <= 2 holding until 2", 1, 1, SemanticsModel::constraint(x, y, 2, false), true, -1, 2, false},
        {"x - y <= 2 true from 4", 4, 0, SemanticsModel::constraint(x, y, 2, false), false, 4, kInf, false},
        // A strict bound on a difference is kept off the window's ends like
        // one on a single clock: at the instant itself it does not hold.
        {"x - y < 2 holding until 2", 1, 1, SemanticsModel::constraint(x, y, 2, true), true, -1, 2 - kMargin, false},
        {"x - y > 3 true from 6", 0, 1, SemanticsModel::constraint(y, x, -3, true), false, 6 + kMargin, kInf, false},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        smctest::ClockState at({"x", "y"}, {c.x, 0.0});
        const double rates[] = {1.0, c.rate, 0.5};
        CSDecorator d(at.state.get(), rates);
        EXPECT_EQ(d.constrain(&c.constraint, 1), c.holds);
        EXPECT_NEAR(d.lower, c.lower, 1e-15);
        if (std::isinf(c.upper)) {
            EXPECT_EQ(d.upper, kInf);
        } else {
            EXPECT_NEAR(d.upper, c.upper, 1e-15);
        }
        EXPECT_EQ(d.atBound, c.atBound);
        EXPECT_TRUE(d.satisfies(x, 0, dbm::boundLe(-100)));  // clock tests of programs count as satisfied
    }
}

TEST(CSDecoratorTest, ConstraintListStopsAtTheFirstFalseEntry) {
    smctest::ClockState at({"x"}, {0.0});
    const double rates[] = {1.0, 1.0};
    const dbm::DiffConstraint both[] = {SemanticsModel::from(1, 3), SemanticsModel::upTo(1, 4)};
    CSDecorator d(at.state.get(), rates);
    EXPECT_FALSE(d.constrain(both, 2));
    EXPECT_EQ(d.lower, 3.0);
    EXPECT_EQ(d.upper, kInf);
}

// Two bracketed sub-expressions: the earlier switch wins; a sub-expression
// whose window never switches does not count.
TEST(PCSDecoratorTest, EarliestSwitchOfTheBracketedPartsIsKept) {
    smctest::ClockState at({"x"}, {1.0});
    const double rates[] = {1.0, 1.0};
    PCSDecorator d(at.state.get(), rates);
    auto part = [&](dbm::DiffConstraint c) {
        d.beginEvaluation();
        d.constrain(&c, 1);
        d.endEvaluation();
    };
    part(SemanticsModel::upTo(1, 6));  // true until 5
    EXPECT_EQ(d.nextChange, 5.0);
    part(SemanticsModel::from(1, 3));  // true from 2
    EXPECT_EQ(d.nextChange, 2.0);
    part(SemanticsModel::from(1, 0));  // true for ever
    EXPECT_EQ(d.nextChange, 2.0);
}

// Clock tests of compiled code fold the delay at which their truth changes
// into nextChange, bracketed or not, and answer their truth now.
TEST(PCSDecoratorTest, CodeClockTestsReportTheirChanges) {
    smctest::ClockState at({"x"}, {1.0});
    const double rates[] = {1.0, 1.0};
    PCSDecorator d(at.state.get(), rates);
    EXPECT_TRUE(d.satisfies(1, 0, dbm::boundLe(6)));  // true until 5
    EXPECT_EQ(d.nextChange, 5.0 + kMargin);
    EXPECT_FALSE(d.compareClocks(1, 0, 3.5, clock_comparison::kNegated));  // x > 3.5 from 2.5
    EXPECT_EQ(d.nextChange, 2.5 + kMargin);
    d.beginEvaluation();
    EXPECT_FALSE(d.satisfies(0, 1, dbm::boundLe(-2)));  // x >= 2 from 1
    d.endEvaluation();
    EXPECT_EQ(d.nextChange, 1.0);
    EXPECT_TRUE(d.satisfies(0, 1, dbm::boundLe(0)));  // x >= 0 for ever
    EXPECT_EQ(d.nextChange, 1.0);
}

}  // namespace

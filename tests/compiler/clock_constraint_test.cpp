// Clock comparisons in normal form x - y < c / <= c, their rewriting,
// bound ranges, double bounds and clock-rate equations.
#include "compiled_model.h"

#include <gtest/gtest.h>

#include "compiler/no_state.h"
#include "runtime/clock_expr.h"
#include "runtime/connectives.h"
#include "runtime/double_clock_expr.h"
#include "runtime/location.h"
#include "runtime/process.h"
#include "runtime/runtime_errors.h"

namespace bytecode_testing {
namespace {

// The range of edge is exactly the bound range that BoundRangesReadsAndClockSets accepts. The
// upper end of over lies one past that range.
const char* const kClocks =
    "clock x; clock y; clock c[3]; int[0,2] i; int[0,10] n; double r = 0.5; "
    "int[-1073741822,1073741822] edge; int[0,1073741823] over;";

// A compiled model of kClocks with one empty process; its clock numbers:
// x 1, y 2, c[0..2] 3..5.
struct Constraints : ::testing::Test {
    CompiledModel m;
    void SetUp() override {
        model_testing::loadModel(m.parsed, kClocks);
        m.compile();
    }
    // Goes through the compiler's clock-constraint entry point, not the general expression
    // compiler, so the result is a ClockExpr, DoubleClockExpr or OrExpr as the tests expect.
    ExpressionRef compile(const std::string& text) { return m.compiler->compileClockConstraint(m.expression(text)); }
    // The only constraint of a ClockExpr.
    Constraint single(const std::string& text) {
        ExpressionRef e = compile(text);
        auto* clock = dynamic_cast<ClockExpr*>(e.get());
        EXPECT_NE(clock, nullptr) << text;
        // When the text gives no ClockExpr, the failure is already recorded. The returned empty
        // Constraint has a null getI, and callers skip such rows on that.
        if (clock == nullptr) return Constraint({}, {}, {}, false, {}, {}, 0, 0, {});
        EXPECT_EQ(clock->getConstraints().size(), 1u) << text;
        return clock->getConstraints()[0];
    }
    NoState none;
    TestState state;
};

// Clock 0 is the reference clock, so every row takes the form clock i - clock j < or <= bound. For
// example, "x >= 3" becomes 0 - x <= -3, and "x - 2 < 5" moves the 2 across to give x - 0 < 7.
// Constant bounds have equal minimum and maximum.
TEST_F(Constraints, NormalForm) {
    struct Row {
        const char* text;
        int32_t i, j, bound;
        bool strict;
    } rows[] = {
        {"x < 5", 1, 0, 5, true},      {"5 < x", 0, 1, -5, true},      {"x >= 3", 0, 1, -3, false},
        {"x > 3", 0, 1, -3, true},     {"x <= 0", 1, 0, 0, false},     {"x - y <= 4", 1, 2, 4, false},
        {"x - y > 2", 2, 1, -2, true}, {"x <= y + 1", 1, 2, 1, false}, {"x - 2 < 5", 1, 0, 7, true},
        {"x <= y", 1, 2, 0, false},
    };
    for (const Row& row : rows) {
        const Constraint c = single(row.text);
        if (c.getI() == nullptr) continue;
        EXPECT_EQ(c.getI()->evaluate(none), row.i) << row.text;
        EXPECT_EQ(c.getJ()->evaluate(none), row.j) << row.text;
        EXPECT_EQ(c.getBound()->evaluate(none), row.bound) << row.text;
        EXPECT_EQ(c.isStrict(), row.strict) << row.text;
        EXPECT_EQ(c.getBoundMin(), row.bound) << row.text;
        EXPECT_EQ(c.getBoundMax(), row.bound) << row.text;
    }
}

TEST_F(Constraints, BoundRangesReadsAndClockSets) {
    // With n in [0,10], the bound n + 2 ranges over [2,12], and n appears among the reads.
    const Constraint sum = single("x - y <= n + 2");
    EXPECT_EQ(sum.getBoundMin(), 2);
    EXPECT_EQ(sum.getBoundMax(), 12);
    EXPECT_EQ(sum.getReads().count(m.variable("n")->getId()), 1u);
    EXPECT_EQ(sum.getClocksI(), (ClockSet{1}));
    EXPECT_EQ(sum.getClocksJ(), (ClockSet{2}));

    // Because i ranges over [0,2], the left clock may be any of c[0..2], numbered 3..5. The reads
    // include both the index i and the element c[1].
    const Constraint element = single("c[i] < 3");
    EXPECT_EQ(element.getClocksI(), (ClockSet{3, 4, 5}));
    EXPECT_TRUE(element.getClocksJ().empty()) << "the reference clock";
    EXPECT_EQ(element.getReads().count(m.variable("i")->getId()), 1u);
    EXPECT_EQ(element.getReads().count(m.variable("c[1]")->getId()), 1u);

    const Constraint widest = single("x < edge");
    EXPECT_EQ(widest.getBoundMin(), -1073741822);
    EXPECT_EQ(widest.getBoundMax(), 1073741822);
}

TEST_F(Constraints, BoundsBeyondTheEncodableRangeAreCompileErrors) {
    // Each text needs a bound of 1073741823. For "x > edge - 1", the form 0 - x < -(edge - 1)
    // reaches 1073741823 when edge = -1073741822. The error's position must equal the span of the
    // whole expression.
    for (const char* text : {"x < over", "x < 1073741823", "x - y >= -1073741823", "x > edge - 1"}) {
        const VESK::expression_t e = m.expression(text);
        try {
            m.compiler->compileClockConstraint(e);
            ADD_FAILURE() << "accepted " << text;
        } catch (const CompileError& error) {
            EXPECT_STREQ(error.what(), "$Out_of_range_clock_constraint") << text;
            EXPECT_EQ(error.getPosition(),
                      std::make_pair(static_cast<int32_t>(e.span().start), static_cast<int32_t>(e.span().end)));
        }
    }
}

// The upper constraint comes first, then the lower one. An inequality cannot be one conjunction of
// constraints, so it becomes an OrExpr.
TEST_F(Constraints, EqualityGivesBothBoundsAndInequalityADisjunction) {
    const ExpressionRef equality = compile("x == 4");
    auto* both = dynamic_cast<ClockExpr*>(equality.get());
    ASSERT_NE(both, nullptr) << "(x <= 4) && (x >= 4) as one conjunction of constraints";
    ASSERT_EQ(both->getConstraints().size(), 2u);
    const Constraint& upper = both->getConstraints()[0];
    const Constraint& lower = both->getConstraints()[1];
    EXPECT_EQ(upper.getI()->evaluate(none), 1);
    EXPECT_EQ(upper.getJ()->evaluate(none), 0);
    EXPECT_EQ(upper.getBound()->evaluate(none), 4);
    EXPECT_FALSE(upper.isStrict());
    EXPECT_EQ(lower.getI()->evaluate(none), 0);
    EXPECT_EQ(lower.getJ()->evaluate(none), 1);
    EXPECT_EQ(lower.getBound()->evaluate(none), -4);
    EXPECT_FALSE(lower.isStrict());

    EXPECT_NE(dynamic_cast<OrExpr*>(compile("x != 4").get()), nullptr);
}

// Real bounds, whether literal or the double variable r, give a DoubleClockExpr and raise the
// system's doubleConstraints flag.
TEST_F(Constraints, DoubleBoundsAreNotRangeChecked) {
    for (const char* text : {"x < 2.5", "x >= r", "x - y > 1.5"}) {
        EXPECT_NE(dynamic_cast<DoubleClockExpr*>(compile(text).get()), nullptr) << text;
    }
    EXPECT_TRUE(m.system->flags.doubleConstraints);
}

// Constant terms beside the clocks, on either side, go to the bound of the
// normal form x - y < c or <= c; a real term makes the bound real.
TEST_F(Constraints, ConstantTermsOnEitherSideGoToTheBound) {
    const struct {
        const char* text;
        int32_t i, j;
        double bound;
        bool strict;
        bool real;
    } rows[] = {
        {"x + 1 > 4.5", 0, 1, -3.5, true, true},      {"4.5 < x + 1", 0, 1, -3.5, true, true},
        {"4.5 < x + 1.0", 0, 1, -3.5, true, true},    {"x - 0 > 3.5", 0, 1, -3.5, true, true},
        {"x + 1 >= 4.5", 0, 1, -3.5, false, true},    {"1 - x < 2.5", 0, 1, 1.5, true, true},
        {"x - y + 2 <= 3.5", 1, 2, 1.5, false, true}, {"2 + x <= y + 3.5", 1, 2, 1.5, false, true},
        {"x - y + 2 <= 3", 1, 2, 1, false, false},    {"x + 1 <= 4", 1, 0, 3, false, false},
        {"4 < x + 1", 0, 1, -3, true, false},         {"y + n < x + 2", 2, 1, -8, true, false},
    };
    ASSERT_TRUE(m.variable("n")->setValue(state, 10));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_TRUE(Compiler::isClockComparison(m.expression(row.text)));
        const ExpressionRef e = compile(row.text);
        if (!row.real) {
            const Constraint c = single(row.text);
            if (c.getI() == nullptr) continue;
            EXPECT_EQ(c.getI()->evaluate(state), row.i);
            EXPECT_EQ(c.getJ()->evaluate(state), row.j);
            EXPECT_EQ(c.getBound()->evaluate(state), row.bound);
            EXPECT_EQ(c.isStrict(), row.strict);
            continue;
        }
        // A real bound is not stored as a Constraint. It is seen only when evaluated: TestState
        // records it through satisfiesDouble and answers true, so evaluate gives 1 with exactly
        // one record.
        ASSERT_NE(dynamic_cast<DoubleClockExpr*>(e.get()), nullptr);
        // Clearing the record leaves only this row's call in realBounds.
        state.realBounds.clear();
        EXPECT_EQ(e->evaluate(state), 1);
        ASSERT_EQ(state.realBounds.size(), 1u);
        EXPECT_EQ(state.realBounds[0], std::make_tuple(row.i, row.j, row.bound, row.strict));
    }
}

// Only sums and differences of clocks and of numbers free of clocks, with at
// most one clock on each side of the normal form, compare clocks.
TEST_F(Constraints, WhatComparesClocks) {
    // These are refused for several reasons. Two clocks on one side, a product, no clock at all,
    // or a clock that is a double variable do not compare clocks. In the fourth text the y terms
    // do not cancel.
    for (const char* text : {"x + y > 2.5", "x * 2.0 > 3", "n > 3", "x + 1.5 == x + 2.5 + y + y", "r < 2.0"}) {
        EXPECT_FALSE(Compiler::isClockComparison(m.expression(text))) << text;
    }
    // "x - x > 0.5" keeps one clock on each side, and "-(1 - x)" unfolds to x - 1, so both still
    // compare clocks.
    for (const char* text : {"x > 2.5", "x - y + 1 < 2.5", "x == 2.5", "x - x > 0.5", "-(1 - x) >= 2.0"}) {
        EXPECT_TRUE(Compiler::isClockComparison(m.expression(text))) << text;
    }
}

// A clock compared with a real number is the test compiled code makes on the
// clock values; its constraint says so: on a symbolic state it reads the
// clock values (a symbolic state refuses them) instead of holding always as
// a constraint with a real bound of the model does, and it is not counted as
// one of those.
TEST_F(Constraints, ComparisonsWithRealNumbersAreTestsOfValues) {
    // A symbolic TestState throws whenever clock values are read. A test of values is therefore
    // told apart from a constraint by whether it throws.
    TestState symbolic(TestState::Kind::Symbolic);
    for (const char* text : {"x > 2.5", "x + 1 >= 4.5", "4.5 < x + 1.0", "x - y - 1 > 0.5"}) {
        ASSERT_TRUE(m.expression(text).typeOf().isIntLike()) << text;
        const ExpressionRef e = compile(text);
        EXPECT_THROW(e->evaluate(symbolic), CannotEvaluateExpression) << text;
        EXPECT_THROW(e->negate()->evaluate(symbolic), CannotEvaluateExpression) << text;
    }
    // The flag is checked between the loops because only the second loop raises it. The first
    // loop's tests must leave it false.
    EXPECT_FALSE(m.system->flags.doubleConstraints);
    for (const char* text : {"2.5 < x", "x - y <= 1.5"}) {
        const ExpressionRef e = compile(text);
        EXPECT_EQ(e->evaluate(symbolic), 1) << text;
        EXPECT_EQ(e->negate()->evaluate(symbolic), 1) << text;
    }
    EXPECT_TRUE(m.system->flags.doubleConstraints);
}

TEST_F(Constraints, OtherKindsAndRatesOutsideALocationAreRefused) {
    // A clock expression that is no comparison is an internal fault (Bug), not a compile error.
    EXPECT_THROW(m.compiler->compileClockConstraint(m.expression("x + 1")), Bug);
    const VESK::expression_t rate = m.expression("x' == 2");
    try {
        m.compiler->compileClockConstraint(rate);
        ADD_FAILURE() << "a rate without a location";
    } catch (const CompileError& e) {
        EXPECT_STREQ(e.what(), "$Clock_rates_are_only_allowed_in_invariants");
    }
}

// Each invariant compiles in a model of its own, so flags do not carry over from one row to the
// next. Location A is the only location of the only process.
TEST(ClockRates, RateEquationsOfInvariantsBecomeRateEntries) {
    struct Row {
        const char* invariant;
        size_t rates;
        uint8_t floating;
        bool floatingInvariant;
    } rows[] = {
        {"x' == 2", 1, 0, false},
        {"x <= 5 && x' == r", 1, 1, true},
        {"x' == R", 1, 0, true},  // a constant rate, but the invariant involves a double
    };
    for (const Row& row : rows) {
        CompiledModel m;
        m.document(nta("clock x; double r = 0.5; const double R = 2.5;",
                       automaton("P", "", "", location("A", row.invariant) + "<init ref=\"A\"/>"), "system P;"));
        System& s = m.compile();
        const Location& a = *s.getProcesses()[0]->getLocations()[0];
        ASSERT_EQ(a.getClockRates().size(), row.rates) << row.invariant;
        EXPECT_EQ(s.flags.floatingInvariant, row.floatingInvariant) << row.invariant;
        NoState none;
        // The rate belongs to x, clock 1. floating is 1 only when the rate is the double variable
        // r. The constant double R keeps floating at 0, yet the invariant still counts as
        // floating.
        EXPECT_EQ(a.getClockRates()[0].clock->evaluate(none), 1) << row.invariant;
        EXPECT_EQ(a.getClockRates()[0].floating, row.floating) << row.invariant;
    }
}

}  // namespace
}  // namespace bytecode_testing

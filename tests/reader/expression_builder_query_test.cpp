// Expression builder: operand layouts of the query forms, one table per form.
//
// Fragments are pushed as the readers push them; distinct integer constants
// mark them so each operand can be traced to the fragment it came from:
// 10 the bound value, 11 the number of runs, 15 the left formula of an
// until, 20 the formula, 30 and 40 the fragments of a second probability.
#include "reader/expression_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VESK {
namespace {

// Path codes handed to the builder unchanged; the comparison form expects them back verbatim as
// constant operands.
constexpr int32_t kAlways = 75;
constexpr int32_t kEventually = 76;
// The comparison argument reuses the comparison node kinds.
constexpr int32_t kAtLeast = NK_GREATER_EQUAL;
constexpr int32_t kAtMost = NK_LESS_EQUAL;

class QueryTest : public ::testing::Test {
protected:
    QueryTest() {
        builder.recordPosition(1, 0, 1, "/nta/queries");
        clock = system
                    .declareVariable(system.globalDeclarations(), type_t::makePrimitive(NK_CLOCK), "c", expression_t())
                    .binding;
        // Nodes built by the query calls carry this span; fragments the builder adds itself carry
        // NO_SPAN instead.
        builder.markPosition(50, 60);
    }

    std::vector<expression_t>& stack() { return builder.fragmentStack(); }
    const expression_t& top() { return stack().back(); }

    // The clock fragment when the bound kind asks for one.
    void pushBound(int32_t boundKind) {
        // Only bound kind 2 consumes a fragment, the clock c. Kinds 0 and 1 push nothing, and the
        // builder supplies the bound itself.
        if (boundKind == 2) builder.exprId("c");
    }

    void expectBound(const expression_t& bound, int32_t boundKind) {
        if (boundKind == 2) {
            EXPECT_EQ(bound.nodeKind(), NK_IDENTIFIER);
            EXPECT_EQ(bound.binding(), clock);
        } else {
            // For kinds 0 and 1, the builder-supplied bound is a constant equal to the kind, with
            // no span.
            EXPECT_EQ(bound.nodeKind(), NK_CONSTANT);
            EXPECT_EQ(bound.intValue(), boundKind);
            EXPECT_EQ(bound.span(), NO_SPAN);
        }
    }

    // Checks that an operand is the constant pushed as a marker or passed as a plain integer
    // argument.
    static void expectMarker(const expression_t& e, int32_t marker) {
        EXPECT_EQ(e.nodeKind(), NK_CONSTANT);
        EXPECT_EQ(e.intValue(), marker);
    }

    TimedAutomataSystem system;
    ExpressionBuilder builder{system};
    binding_t clock;
};

// ---------------------------------------------------------------------------
// Probability compared with a number

struct QualitativeCase {
    int32_t boundKind;
    int32_t pathKind;
    int32_t comparison;
    // The probability given to the builder; number is the value expected in operand 3 after any
    // flip.
    double probability;
    nodekind_t kind;
    // Whether the formula operand is wrapped in a not node.
    bool negated;
    double number;
};

class QualitativeTest : public QueryTest, public ::testing::WithParamInterface<QualitativeCase> {};

TEST_P(QualitativeTest, Layout) {
    const QualitativeCase& c = GetParam();
    // This fragment must survive: a final stack size of 2 proves the call took only the bound, 10
    // and 20.
    builder.exprNar(1);  // below the query: must stay
    pushBound(c.boundKind);
    builder.exprNar(10);
    builder.exprNar(20);
    builder.exprProbaQualitative(c.boundKind, c.pathKind, c.comparison, c.probability);

    ASSERT_EQ(stack().size(), 2u);
    const expression_t& q = top();
    EXPECT_EQ(q.nodeKind(), c.kind);
    ASSERT_EQ(q.operandCount(), 4u);
    expectBound(q.operandAt(0), c.boundKind);
    expectMarker(q.operandAt(1), 10);
    if (c.negated) {
        EXPECT_EQ(q.operandAt(2).nodeKind(), NK_NOT);
        expectMarker(q.operandAt(2).operandAt(0), 20);
    } else {
        expectMarker(q.operandAt(2), 20);
    }
    // The probability is stored as a double constant as the last operand.
    EXPECT_EQ(q.operandAt(3).typeOf().kindCode(), NK_DOUBLE);
    EXPECT_DOUBLE_EQ(q.operandAt(3).realValue(), c.number);
    EXPECT_EQ(q.span(), (textspan_t{50, 60}));
}

// At least keeps the path: always gives a box test and eventually a diamond test. At most flips
// the path, negates the formula and stores 1 - p; for example, always at most 0.1 becomes a
// diamond test of the negated formula with 0.9.
INSTANTIATE_TEST_SUITE_P(
    Forms, QualitativeTest,
    ::testing::Values(QualitativeCase{1, kAlways, kAtLeast, 0.9, NK_PROB_BOX_TEST, false, 0.9},
                      QualitativeCase{1, kEventually, kAtLeast, 0.9, NK_PROB_DIAMOND_TEST, false, 0.9},
                      QualitativeCase{0, kAlways, kAtMost, 0.1, NK_PROB_DIAMOND_TEST, true, 1 - 0.1},
                      QualitativeCase{1, kEventually, kAtMost, 0.25, NK_PROB_BOX_TEST, true, 0.75},
                      QualitativeCase{2, kAlways, kAtLeast, 0.5, NK_PROB_BOX_TEST, false, 0.5},
                      QualitativeCase{2, kEventually, kAtMost, 0.5, NK_PROB_BOX_TEST, true, 0.5}));

// ---------------------------------------------------------------------------
// Probability estimation

struct QuantitativeCase {
    int32_t boundKind;
    int32_t pathKind;
    bool until;
    nodekind_t kind;
};

class QuantitativeTest : public QueryTest, public ::testing::WithParamInterface<QuantitativeCase> {};

TEST_P(QuantitativeTest, Layout) {
    const QuantitativeCase& c = GetParam();
    pushBound(c.boundKind);
    builder.exprNar(10);
    // For until, the left formula 15 is pushed between the bound value and the formula.
    if (c.until) builder.exprNar(15);
    builder.exprNar(20);
    builder.exprProbaQuantitative(c.boundKind, c.pathKind, c.until);

    ASSERT_EQ(stack().size(), 1u);
    const expression_t& q = top();
    EXPECT_EQ(q.nodeKind(), c.kind);
    ASSERT_EQ(q.operandCount(), 4u);
    expectBound(q.operandAt(0), c.boundKind);
    // Without until, a bool constant 1 fills the left-formula slot, so every form has four
    // operands: bound, left formula, 10, 20.
    if (c.until) {
        expectMarker(q.operandAt(1), 15);
    } else {
        expectMarker(q.operandAt(1), 1);
        EXPECT_EQ(q.operandAt(1).typeOf().kindCode(), NK_BOOL);
    }
    expectMarker(q.operandAt(2), 10);
    expectMarker(q.operandAt(3), 20);
}

// Every eventually row, with or without until, builds a diamond estimate; only the always row
// builds a box estimate.
INSTANTIATE_TEST_SUITE_P(Forms, QuantitativeTest,
                         ::testing::Values(QuantitativeCase{1, kAlways, false, NK_PROB_BOX_ESTIMATE},
                                           QuantitativeCase{0, kEventually, false, NK_PROB_DIAMOND_ESTIMATE},
                                           QuantitativeCase{2, kEventually, false, NK_PROB_DIAMOND_ESTIMATE},
                                           QuantitativeCase{1, kEventually, true, NK_PROB_DIAMOND_ESTIMATE},
                                           QuantitativeCase{2, kEventually, true, NK_PROB_DIAMOND_ESTIMATE}));

// ---------------------------------------------------------------------------
// Comparison of two probabilities

struct CompareCase {
    int32_t bound1;
    int32_t path1;
    int32_t bound2;
    int32_t path2;
};

class CompareTest : public QueryTest, public ::testing::WithParamInterface<CompareCase> {};

TEST_P(CompareTest, Layout) {
    const CompareCase& c = GetParam();
    builder.exprNar(1);
    pushBound(c.bound1);
    builder.exprNar(10);
    builder.exprNar(20);
    pushBound(c.bound2);
    builder.exprNar(30);
    builder.exprNar(40);
    // Takes both bound, value and formula groups in push order; the marker 1 below stays.
    builder.exprProbaCompare(c.bound1, c.path1, c.bound2, c.path2);

    ASSERT_EQ(stack().size(), 2u);
    const expression_t& q = top();
    EXPECT_EQ(q.nodeKind(), NK_PROB_COMPARE);
    // Each probability fills four operands: bound, bound value, path code as a constant, then
    // formula.
    ASSERT_EQ(q.operandCount(), 8u);
    expectBound(q.operandAt(0), c.bound1);
    expectMarker(q.operandAt(1), 10);
    expectMarker(q.operandAt(2), c.path1);
    expectMarker(q.operandAt(3), 20);
    expectBound(q.operandAt(4), c.bound2);
    expectMarker(q.operandAt(5), 30);
    expectMarker(q.operandAt(6), c.path2);
    expectMarker(q.operandAt(7), 40);
}

INSTANTIATE_TEST_SUITE_P(Forms, CompareTest,
                         ::testing::Values(CompareCase{1, kAlways, 1, kEventually},
                                           CompareCase{2, kEventually, 0, kAlways}, CompareCase{0, kAlways, 2, kAlways},
                                           CompareCase{2, kEventually, 2, kEventually}));

// ---------------------------------------------------------------------------
// Expected value

struct ExpectedCase {
    int32_t boundKind;
    // The aggregate name; code is the constant expected as the last operand.
    const char* aggregate;
    int32_t code;
};

class ExpectedTest : public QueryTest, public ::testing::WithParamInterface<ExpectedCase> {};

TEST_P(ExpectedTest, Layout) {
    const ExpectedCase& c = GetParam();
    pushBound(c.boundKind);
    builder.exprNar(10);
    builder.exprNar(11);
    builder.exprNar(20);
    builder.exprProbaExpected(c.boundKind, c.aggregate);

    ASSERT_EQ(stack().size(), 1u);
    const expression_t& q = top();
    EXPECT_EQ(q.nodeKind(), NK_EXPECTATION);
    ASSERT_EQ(q.operandCount(), 5u);
    expectBound(q.operandAt(0), c.boundKind);
    expectMarker(q.operandAt(1), 10);
    expectMarker(q.operandAt(2), 11);
    expectMarker(q.operandAt(3), 20);
    expectMarker(q.operandAt(4), c.code);
}

// "min" maps to code 0 and "max" to code 1 for each bound kind.
INSTANTIATE_TEST_SUITE_P(Forms, ExpectedTest,
                         ::testing::Values(ExpectedCase{1, "min", 0}, ExpectedCase{0, "max", 1},
                                           ExpectedCase{2, "max", 1}));

TEST_F(QueryTest, ExpectedValueRefusesOtherAggregatesBeforeTouchingTheStack) {
    builder.exprNar(10);
    builder.exprNar(11);
    builder.exprNar(20);
    // The names are matched case-sensitively, so "Min" is refused like any other name.
    for (const char* name : {"Min", "avg", ""}) {
        try {
            builder.exprProbaExpected(1, name);
            FAIL() << "no exception for " << name;
        } catch (const TypeException& e) {
            EXPECT_STREQ(e.what(), "min or max expected");
        }
        // All three fragments are still there after each refusal, so the name is checked before
        // anything is popped.
        EXPECT_EQ(stack().size(), 3u);
    }
}

// ---------------------------------------------------------------------------
// Simulation and bounded control

struct SimulateCase {
    int32_t runs;
    int32_t boundKind;
    uint32_t count;
    bool predicate;
    int32_t k;
};

class SimulateTest : public QueryTest, public ::testing::WithParamInterface<SimulateCase> {};

TEST_P(SimulateTest, Layout) {
    const SimulateCase& c = GetParam();
    builder.exprNar(1);
    pushBound(c.boundKind);
    builder.exprNar(10);
    // Pushes count expression fragments, marked 20, 21, and so on in order.
    for (uint32_t i = 0; i < c.count; ++i) builder.exprNar(20 + static_cast<int32_t>(i));
    // The predicate fragment comes after the expressions; k is passed as an argument, not pushed.
    if (c.predicate) builder.exprNar(99);
    builder.exprSimulate(c.runs, c.boundKind, c.count, c.predicate, c.k);

    ASSERT_EQ(stack().size(), 2u);
    const expression_t& q = top();
    EXPECT_EQ(q.nodeKind(), c.predicate ? NK_SIMULATE_FILTERED : NK_SIMULATE);
    // For example, count 2 with a predicate gives 3 + 2 + 2 = 7 operands: runs, bound, 10, 20, 21,
    // 99, k.
    const uint32_t expected = 3 + c.count + (c.predicate ? 2 : 0);
    ASSERT_EQ(q.operandCount(), expected);
    // runs and k arrive as plain integers and are stored as constant operands.
    expectMarker(q.operandAt(0), c.runs);
    expectBound(q.operandAt(1), c.boundKind);
    expectMarker(q.operandAt(2), 10);
    for (uint32_t i = 0; i < c.count; ++i) expectMarker(q.operandAt(3 + i), 20 + static_cast<int32_t>(i));
    if (c.predicate) {
        expectMarker(q.operandAt(expected - 2), 99);
        expectMarker(q.operandAt(expected - 1), c.k);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, SimulateTest,
                         ::testing::Values(SimulateCase{5, 1, 2, false, 0}, SimulateCase{1, 0, 1, false, 0},
                                           SimulateCase{3, 2, 3, false, 0}, SimulateCase{4, 1, 1, true, 7},
                                           SimulateCase{2, 2, 2, true, 3}));

class ControlTest : public QueryTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(ControlTest, Layout) {
    const int32_t boundKind = GetParam();
    pushBound(boundKind);
    builder.exprNar(10);
    builder.exprNar(20);
    builder.exprSMCControl(boundKind);
    ASSERT_EQ(stack().size(), 1u);
    EXPECT_EQ(top().nodeKind(), NK_CONTROL_BOUNDED);
    ASSERT_EQ(top().operandCount(), 3u);
    expectBound(top().operandAt(0), boundKind);
    expectMarker(top().operandAt(1), 10);
    expectMarker(top().operandAt(2), 20);
}

// Each bound kind, including the clock form that takes an extra fragment.
INSTANTIATE_TEST_SUITE_P(Forms, ControlTest, ::testing::Values(0, 1, 2));

// ---------------------------------------------------------------------------
// Metric interval temporal logic

TEST_F(QueryTest, IntervalFormsWrapPlainOperandsAsAtoms) {
    struct Case {
        void (ExpressionBuilder::*op)(int32_t, int32_t);
        nodekind_t kind;
    };
    for (const Case& c : {Case{&ExpressionBuilder::exprMitlUntil, NK_MITL_UNTIL},
                          Case{&ExpressionBuilder::exprMitlRelease, NK_MITL_RELEASE}}) {
        builder.exprNar(15);
        builder.exprNar(20);
        // Only the right formula is temporal here; the left one, 15, stays plain.
        builder.exprMitlNext();
        (builder.*c.op)(2, 9);
        ASSERT_EQ(stack().size(), 1u);
        const expression_t q = top();
        EXPECT_EQ(q.nodeKind(), c.kind);
        ASSERT_EQ(q.operandCount(), 4u);
        EXPECT_EQ(q.operandAt(0).nodeKind(), NK_MITL_ATOM);
        expectMarker(q.operandAt(0).operandAt(0), 15);
        expectMarker(q.operandAt(1), 2);
        expectMarker(q.operandAt(2), 9);
        EXPECT_EQ(q.operandAt(3).nodeKind(), NK_MITL_NEXT);
        builder.dropFragments(1);
    }
}

TEST_F(QueryTest, EventuallyAndAlwaysAreUntilAndRelease) {
    struct Case {
        void (ExpressionBuilder::*op)(int32_t, int32_t);
        nodekind_t kind;
        int32_t left;
    };
    for (const Case& c : {Case{&ExpressionBuilder::exprMitlEventually, NK_MITL_UNTIL, 1},
                          Case{&ExpressionBuilder::exprMitlAlways, NK_MITL_RELEASE, 0}}) {
        builder.exprId("c");
        builder.exprNar(5);
        builder.exprBinary(NK_LESS);
        (builder.*c.op)(0, 10);
        ASSERT_EQ(stack().size(), 1u);
        const expression_t q = top();
        EXPECT_EQ(q.nodeKind(), c.kind);
        ASSERT_EQ(q.operandCount(), 4u);
        EXPECT_EQ(q.operandAt(0).nodeKind(), NK_MITL_ATOM);
        EXPECT_EQ(q.operandAt(0).span(), NO_SPAN);
        expectMarker(q.operandAt(0).operandAt(0), c.left);
        expectMarker(q.operandAt(1), 0);
        expectMarker(q.operandAt(2), 10);
        EXPECT_EQ(q.operandAt(3).nodeKind(), NK_MITL_ATOM);
        EXPECT_EQ(q.operandAt(3).span(), NO_SPAN);
        EXPECT_EQ(q.operandAt(3).operandAt(0).nodeKind(), NK_LESS);
        builder.dropFragments(1);
    }
}

TEST_F(QueryTest, PropertyAndNextWrapOnlyPlainFormulas) {
    builder.exprNar(20);
    builder.exprMitlNext();
    EXPECT_EQ(top().nodeKind(), NK_MITL_NEXT);
    EXPECT_EQ(top().operandAt(0).nodeKind(), NK_MITL_ATOM);
    // The property wraps the next node directly; no atom is added over a temporal node.
    builder.exprMitlProperty();
    ASSERT_EQ(stack().size(), 1u);
    EXPECT_EQ(top().nodeKind(), NK_MITL_PROPERTY);
    EXPECT_EQ(top().operandAt(0).nodeKind(), NK_MITL_NEXT);
}

TEST_F(QueryTest, AtomWrapsAtTheCurrentRangeAndOnlyOnce) {
    builder.exprNar(20);
    // An explicit atom takes the marked span 50..60, unlike the atoms the builder adds itself,
    // which have NO_SPAN.
    builder.exprMitlAtom();
    EXPECT_EQ(top().nodeKind(), NK_MITL_ATOM);
    EXPECT_EQ(top().span(), (textspan_t{50, 60}));
    builder.exprMitlNext();
    const expression_t next = top();
    // An atom over a node that is already temporal returns it unchanged.
    builder.exprMitlAtom();
    EXPECT_EQ(top(), next);
}

TEST_F(QueryTest, ConjunctionAndDisjunctionDoNotWrap) {
    builder.exprNar(10);
    builder.exprNar(20);
    // Plain markers are joined as they are; no atom is put around them.
    builder.exprMitlConj();
    EXPECT_EQ(top().nodeKind(), NK_MITL_AND);
    expectMarker(top().operandAt(0), 10);
    builder.exprNar(30);
    builder.exprMitlDisj();
    ASSERT_EQ(stack().size(), 1u);
    EXPECT_EQ(top().nodeKind(), NK_MITL_OR);
    EXPECT_EQ(top().operandAt(0).nodeKind(), NK_MITL_AND);
    expectMarker(top().operandAt(1), 30);
}

// ---------------------------------------------------------------------------
// Scenarios and the observer condition

TEST_F(QueryTest, ScenarioReferencesTheNamedBindingOrNone) {
    // Refers to the binding found for the name; that reference carries no span, while the scenario
    // node takes the marked span.
    builder.exprScenario("c");
    ASSERT_EQ(stack().size(), 1u);
    EXPECT_EQ(top().nodeKind(), NK_SCENARIO);
    EXPECT_EQ(top().span(), (textspan_t{50, 60}));
    EXPECT_EQ(top().operandAt(0).binding(), clock);
    EXPECT_EQ(top().operandAt(0).span(), NO_SPAN);

    // An unknown name gives a null binding and reports no error.
    builder.exprScenario("missing");
    EXPECT_TRUE(top().operandAt(0).binding().isNull());
    EXPECT_TRUE(system.errorList().empty());
}

TEST_F(QueryTest, ObserverConditionWithoutObserverHasNoMembers) {
    // The condition is returned rather than pushed, so the stack stays empty.
    const expression_t cond = builder.lminLmaxCondition();
    EXPECT_TRUE(stack().empty());
    EXPECT_EQ(cond.nodeKind(), NK_LMIN_LMAX);
    ASSERT_EQ(cond.operandCount(), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(cond.operandAt(i).nodeKind(), NK_MEMBER);
        // Without an observer, both members have index -1, bool type and a null binding under
        // them.
        EXPECT_EQ(cond.operandAt(i).memberIndex(), -1);
        EXPECT_EQ(cond.operandAt(i).typeOf().kindCode(), NK_BOOL);
        EXPECT_TRUE(cond.operandAt(i).operandAt(0).binding().isNull());
    }
}

TEST_F(QueryTest, ObserverConditionSelectsLminAndLmaxOfTheObserver) {
    const type_t boolType = type_t::makePrimitive(NK_BOOL);
    // The observer is a record with fields x, lmax and lmin, in that order, so lmin has index 2
    // and lmax index 1.
    const binding_t observer = system.globalDeclarations().scope.declare(
        "obsTA_o", type_t::makeRecord({boolType, boolType, boolType}, {"x", "lmax", "lmin"}), nullptr);
    system.setObserverName("obsTA_o");
    const expression_t cond = builder.lminLmaxCondition();
    ASSERT_EQ(cond.nodeKind(), NK_LMIN_LMAX);
    EXPECT_EQ(cond.span(), (textspan_t{50, 60}));
    EXPECT_EQ(cond.operandAt(0).memberIndex(), 2);
    EXPECT_EQ(cond.operandAt(1).memberIndex(), 1);
    EXPECT_EQ(cond.operandAt(0).operandAt(0).binding(), observer);
    // Both members refer to the observer binding, but each has its own base expression, not one
    // shared node.
    EXPECT_NE(cond.operandAt(0).operandAt(0), cond.operandAt(1).operandAt(0));
}

}  // namespace
}  // namespace VESK

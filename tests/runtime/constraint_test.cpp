/*
 * Checks clock-constraint expressions on FakeState, which records each list handed to constrain
 * and holds clock values for concrete tests. The helpers build a Constraint with constant clocks
 * and bound, wrap it in a ClockExpr, and compare dbm::DiffConstraint values by clock pair and
 * encoded bound. In every test the encoded bound is 2c+1 for x_i - x_j <= c and 2c for a strict
 * bound, so 5 becomes 11 and strict 3 becomes 6. Further tests cover negation, joining
 * conjunctions, the and/or connectives, sums, and the clock supremum and infimum expressions.
 */
#include "runtime/clock_bound_expr.h"
#include "runtime/clock_expr.h"
#include "runtime/connectives.h"
#include "runtime/constant.h"
#include "runtime/double_clock_expr.h"
#include "runtime/product.h"
#include "runtime/runtime_errors.h"
#include "runtime/simple_constraint_expr.h"
#include "runtime/sum_expr.h"

#include "fake_state.h"
#include "visit_recorder.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using Ref = ExpressionRef;
using Strings = std::vector<std::string>;

// x_i - x_j <= c (or < c) with constant operands.
Constraint fixed(int32_t i, int32_t j, int32_t c, bool strict = false) {
    // Arguments in order: the two clock indices, the bound, strictness, the clock sets on each
    // side, the least and greatest bound (both c here, so the bound is fixed) and an empty read
    // set.
    return Constraint(constant(i), constant(j), constant(c), strict, {i}, {j}, c, c, {});
}

// The Ref takes the new ClockExpr; tests reach the ClockExpr itself through static or dynamic
// casts of it.
Ref clockExpr(const Constraint& c) { return Ref(new ClockExpr(c)); }

bool sameDiff(const dbm::DiffConstraint& a, const dbm::DiffConstraint& b) {
    return a.i == b.i && a.j == b.j && a.bound == b.bound;
}

TEST(Constraint, NegationSwapsClocksAndFlipsStrictness) {
    // Negation must swap the clock expressions and clock sets, flip <= into <, turn the bound
    // range [4, 6] into [-6, -4], keep the read set, and wrap the bound in a Product that
    // evaluates to -5.
    const Constraint c(constant(1), constant(2), constant(5), false, {1, 3}, {2}, 4, 6, {9});
    const Constraint n = c.negate();
    EXPECT_EQ(n.getI(), c.getJ());
    EXPECT_EQ(n.getJ(), c.getI());
    EXPECT_TRUE(n.isStrict());
    EXPECT_EQ(n.getClocksI(), ClockSet{2});
    EXPECT_EQ(n.getClocksJ(), (ClockSet{1, 3}));
    EXPECT_EQ(n.getBoundMin(), -6);
    EXPECT_EQ(n.getBoundMax(), -4);
    EXPECT_EQ(n.getReads(), VariableSet{9});
    FakeState state;
    EXPECT_NE(dynamic_cast<Product*>(n.getBound()), nullptr);
    EXPECT_EQ(n.getBound()->evaluate(state), -5);
    EXPECT_TRUE(c.normalise());
}

TEST(ClockExpr, ConstantOperandsAreEncodedOnceAndCached) {
    FakeState state;
    Ref e = clockExpr(fixed(1, 2, 5));
    auto* clock = static_cast<ClockExpr*>(e.get());
    // A ClockExpr starts in strategy First; its first evaluation with constant operands encodes x1
    // - x2 <= 5 as 11 and switches to Cached.
    EXPECT_EQ(clock->getStrategy(), ClockExpr::Strategy::First);
    EXPECT_EQ(e->evaluate(state), 1);
    EXPECT_EQ(clock->getStrategy(), ClockExpr::Strategy::Cached);
    ASSERT_EQ(state.lastConstraints.size(), 1u);
    EXPECT_TRUE(sameDiff(state.lastConstraints[0], {1, 2, 11}));
    const dbm::DiffConstraint* first = nullptr;
    // Spy records the pointer passed to constrain, so equal pointers from two fresh states show
    // that the cached list itself is handed over again.
    struct Spy : FakeState {
        const dbm::DiffConstraint* seen = nullptr;
        bool constrain(const dbm::DiffConstraint* c, uint32_t n) override {
            seen = c;
            return FakeState::constrain(c, n);
        }
    } one, two;
    e->evaluate(one);
    first = one.seen;
    e->evaluate(two);
    EXPECT_EQ(two.seen, first) << "the second evaluation hands over the same cached list";
    // A clock constraint is not trivial, but a single conjunction of constraints is convex.
    EXPECT_FALSE(e->trivial);
    EXPECT_TRUE(e->convex);
}

TEST(ClockExpr, NonConstantOperandsAreEvaluatedEveryTime) {
    FakeState state;
    base::ObjectRef<Probe> bound(new Probe(3));
    // The Probe bound answers 3 and counts its evaluations; a non-constant bound gives strategy
    // Dynamic, is evaluated on each call, and strict 3 encodes to 6.
    Ref e = clockExpr(Constraint(constant(1), constant(0), Ref(bound.get()), true, {1}, {0}, 0, 10, {}));
    e->evaluate(state);
    e->evaluate(state);
    EXPECT_EQ(static_cast<ClockExpr*>(e.get())->getStrategy(), ClockExpr::Strategy::Dynamic);
    EXPECT_EQ(bound->evaluations, 2);
    EXPECT_TRUE(sameDiff(state.lastConstraints[0], {1, 0, 6}));
}

TEST(ClockExpr, ANegatedBoundIsAProductAndStaysDynamic) {
    FakeState state;
    // fixed(1, 2, 5) negates to x2 - x1 < -5; its bound is a Product rather than a constant, so
    // the strategy stays Dynamic, and the encoding is 2 times -5, which is -10.
    Ref negated = clockExpr(fixed(1, 2, 5))->negate();
    auto* clock = dynamic_cast<ClockExpr*>(negated.get());
    ASSERT_NE(clock, nullptr) << "one constraint negates to a ClockExpr";
    negated->evaluate(state);
    EXPECT_EQ(clock->getStrategy(), ClockExpr::Strategy::Dynamic);
    EXPECT_TRUE(sameDiff(state.lastConstraints[0], {2, 1, -10})) << "y - x < -5";
}

TEST(ClockExpr, ABoundOutsideTheClockConstantsCannotBeEvaluated) {
    FakeState state;
    // A bound of INT_MAX, beyond the declared range 0 to 10, makes evaluation throw instead of
    // constraining.
    Ref e = clockExpr(Constraint(constant(1), constant(0), Ref(new Probe(INT_MAX)), false, {1}, {0}, 0, 10, {}));
    EXPECT_THROW(e->evaluate(state), CannotEvaluateExpression);
}

TEST(ClockExpr, ConcreteEvaluationTestsTheClockValues) {
    FakeState state;
    // Clock 0 is the reference, x1 = 5 and x2 = 2: 5 <= 5 holds (1), 5 < 5 fails (0), and 5 - 2 =
    // 3 <= 2 fails (0).
    state.clocks = {0.0, 5.0, 2.0, 0.0};
    EXPECT_EQ(clockExpr(fixed(1, 0, 5))->evaluate(state), 1);
    EXPECT_EQ(clockExpr(fixed(1, 0, 5, true))->evaluate(state), 0);
    EXPECT_EQ(clockExpr(fixed(1, 2, 2))->evaluate(state), 0);
}

TEST(ClockExpr, NegationOfSeveralConstraintsIsALeftNestedDisjunction) {
    // Conjunctions of three ClockExprs fold into one ClockExpr of three constraints; its negation
    // is Or(Or(not a, not b), not c), checked on the right operand: x3 - x0 <= 3 negates to x0 -
    // x3 < -3, whose first clock evaluates to 0.
    Ref a = clockExpr(fixed(1, 0, 1));
    Ref ab = makeConjunction(a, clockExpr(fixed(2, 0, 2)));
    Ref abc = makeConjunction(ab, clockExpr(fixed(3, 0, 3)));
    ASSERT_EQ(static_cast<ClockExpr*>(abc.get())->getConstraints().size(), 3u);
    Ref negated = abc->negate();
    auto* outer = dynamic_cast<OrExpr*>(negated.get());
    ASSERT_NE(outer, nullptr);
    EXPECT_NE(dynamic_cast<OrExpr*>(outer->getLeft()), nullptr);
    auto* last = dynamic_cast<ClockExpr*>(outer->getRight());
    ASSERT_NE(last, nullptr);
    FakeState state;
    EXPECT_EQ(last->getConstraints()[0].getI()->evaluate(state), 0) << "0 - x3 < -3 comes last";
}

TEST(MakeConjunction, JoinsClockExpressionsAndOtherwiseBuildsAnAnd) {
    // makeConjunction answers null for two nulls and returns the other operand itself when one
    // side is null.
    EXPECT_FALSE(makeConjunction(Ref(), Ref()));
    Ref a = clockExpr(fixed(1, 0, 1));
    EXPECT_EQ(makeConjunction(a, Ref()).get(), a.get());
    EXPECT_EQ(makeConjunction(Ref(), a).get(), a.get());

    Constraint withReads(constant(2), constant(0), constant(4), false, {2}, {0}, 4, 4, {7});
    Ref b = clockExpr(withReads);
    FakeState state;
    // Joining two ClockExprs builds a new one with both constraints, starting again in strategy
    // First though a is already cached, carrying the union of read sets {7}, and leaving a with
    // its single constraint.
    a->evaluate(state);  // a is cached now; the conjunction starts afresh
    Ref both = makeConjunction(a, b);
    auto* joined = dynamic_cast<ClockExpr*>(both.get());
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->getConstraints().size(), 2u);
    EXPECT_EQ(joined->getStrategy(), ClockExpr::Strategy::First);
    EXPECT_EQ(joined->reads, VariableSet{7});
    EXPECT_EQ(static_cast<ClockExpr*>(a.get())->getConstraints().size(), 1u) << "inputs unchanged";

    // When either side is not a ClockExpr the result is an AndExpr.
    Ref conjunction(new AndExpr(a, b));
    EXPECT_NE(dynamic_cast<AndExpr*>(makeConjunction(a, conjunction).get()), nullptr);
}

TEST(SimpleConstraintExpr, NegatesToTheComplementBound) {
    // {1, 0, 11} is x1 <= 5; the complement x1 > 5 is stored as 0 - x1 < -5, encoded -10. At x1 =
    // 5 only the original holds, at 5.5 only the negation.
    Ref e(new SimpleConstraintExpr({1, 0, 11}));
    Ref n = e->negate();
    auto* simple = dynamic_cast<SimpleConstraintExpr*>(n.get());
    ASSERT_NE(simple, nullptr);
    EXPECT_TRUE(sameDiff(simple->getConstraint(), {0, 1, -10}));
    FakeState state;
    state.clocks[1] = 5.0;
    EXPECT_EQ(e->evaluate(state), 1);
    EXPECT_EQ(n->evaluate(state), 0);
    state.clocks[1] = 5.5;
    EXPECT_EQ(e->evaluate(state), 0);
    EXPECT_EQ(n->evaluate(state), 1);
}

TEST(DoubleClockExpr, ComparesAgainstTheRegisterAndNegatesBothWays) {
    FakeState state;
    state.clocks = {0.0, 2.5, 0.0, 0.0};
    // The DoubleClockExpr compares x1 - x0 against the real 2.5 with strict <; at x1 = 2.5 that
    // fails and its negation 0 - x1 <= -2.5 holds. At 2.0 the answers swap.
    Ref e(new DoubleClockExpr(constant(1), constant(0), Ref(new DoubleConstant(2.5)), true, false));
    EXPECT_EQ(e->evaluate(state), 0) << "x < 2.5";
    Ref n = e->negate();
    EXPECT_EQ(n->evaluate(state), 1) << "0 - x <= -2.5";
    state.clocks[1] = 2.0;
    EXPECT_EQ(e->evaluate(state), 1);
    EXPECT_EQ(n->evaluate(state), 0);
}

TEST(Connectives, AndStopsAtAFalseLeftOperand) {
    FakeState state;
    base::ObjectRef<Probe> left(new Probe(0)), right(new Probe(1));
    Ref both(new AndExpr(Ref(left.get()), Ref(right.get())));
    // A left value of 0 ends the AndExpr at once; the right Probe is not evaluated, and two
    // trivial operands make the conjunction trivial.
    EXPECT_EQ(both->evaluate(state), 0);
    EXPECT_EQ(right->evaluations, 0);
    EXPECT_TRUE(both->trivial);
}

TEST(Connectives, OrWithATrueTrivialLeftSkipsTheRight) {
    FakeState state;
    base::ObjectRef<Probe> left(new Probe(5)), right(new Probe(0));
    Ref either(new OrExpr(Ref(left.get()), Ref(right.get())));
    // A non-zero left value counts as true and the answer is normalised to 1; the right Probe is
    // skipped.
    EXPECT_EQ(either->evaluate(state), 1);
    EXPECT_EQ(right->evaluations, 0);
}

TEST(Connectives, OrTriesATrivialRightOperandFirst) {
    FakeState state;
    state.clocks[1] = 9.0;
    base::ObjectRef<Probe> right(new Probe(1));
    // With the clock constraint on the left and a trivial right, OrExpr evaluates the right first;
    // it holds, so constrain is not called at all.
    Ref either(new OrExpr(clockExpr(fixed(1, 0, 5)), Ref(right.get())));
    EXPECT_EQ(either->evaluate(state), 1);
    EXPECT_EQ(state.constrainCalls, 0) << "the clock constraint was not needed";
}

TEST(Connectives, OrOnAConcreteStateTestsLeftThenRight) {
    FakeState state;
    state.clocks[1] = 9.0;
    // fixed(0, 1, -8) is x1 >= 8. At 9 the right holds; at 7 neither holds and the answer is 0.
    Ref either(new OrExpr(clockExpr(fixed(1, 0, 5)), clockExpr(fixed(0, 1, -8))));
    EXPECT_EQ(either->evaluate(state), 1);
    state.clocks[1] = 7.0;
    EXPECT_EQ(either->evaluate(state), 0);
}

TEST(Connectives, FlagsFollowTheOperands) {
    Ref clock = clockExpr(fixed(1, 0, 5));
    Ref trivial(new Probe(1));
    // Or(trivial, clock) is not trivial but convex; Or(clock, trivial) is not convex; And of two
    // clocks is convex and not trivial.
    Ref orTC(new OrExpr(trivial, clock));
    EXPECT_FALSE(orTC->trivial);
    EXPECT_TRUE(orTC->convex);
    Ref orCT(new OrExpr(clock, trivial));
    EXPECT_FALSE(orCT->convex) << "convex only when the left operand is trivial";
    Ref andCC(new AndExpr(clock, clock));
    EXPECT_TRUE(andCC->convex);
    EXPECT_FALSE(andCC->trivial);
}

TEST(Connectives, NegationFollowsDeMorgan) {
    Ref a = clockExpr(fixed(1, 0, 1));
    Ref b = clockExpr(fixed(2, 0, 2));
    // By De Morgan, not (a or b) becomes not a and not b, which joins into one ClockExpr of two
    // constraints, while not (a and b) becomes an OrExpr.
    Ref negatedOr = Ref(new OrExpr(a, b))->negate();
    auto* joined = dynamic_cast<ClockExpr*>(negatedOr.get());
    ASSERT_NE(joined, nullptr) << "not (a or b) is one ClockExpr";
    EXPECT_EQ(joined->getConstraints().size(), 2u);
    EXPECT_NE(dynamic_cast<OrExpr*>(Ref(new AndExpr(a, b))->negate().get()), nullptr);
}

TEST(Connectives, VisitOperandsBeforeThemselves) {
    VisitRecorder recorder;
    Ref both(new AndExpr(clockExpr(fixed(1, 0, 1)), clockExpr(fixed(2, 0, 2))));
    // Operands are visited before the node itself, left before right.
    both->accept(recorder);
    EXPECT_EQ(recorder.visits, (Strings{"clock", "clock", "and"}));
    VisitRecorder orRecorder;
    Ref(new OrExpr(constant(1), Ref(new SimpleConstraintExpr({1, 0, 3}))))->accept(orRecorder);
    EXPECT_EQ(orRecorder.visits, (Strings{"constant", "simple", "or"}));
}

TEST(SumExpr, AddsItsTermsWithWrapAround) {
    FakeState state;
    base::ObjectRef<SumExpr> sum(new SumExpr);
    // An empty sum is 0; add and addTerm both append a term, and INT_MAX + 2 wraps to INT_MIN + 1.
    // Negation throws Bug with the message checked below.
    EXPECT_EQ(sum->evaluate(state), 0);
    sum->add(constant(INT_MAX));
    sum->addTerm(constant(2));
    EXPECT_EQ(sum->evaluate(state), INT_MIN + 1);
    EXPECT_TRUE(sum->trivial);
    VisitRecorder recorder;
    sum->accept(recorder);
    EXPECT_EQ(recorder.visits, (Strings{"constant", "constant", "sum"}));
    try {
        sum->negate();
        FAIL();
    } catch (const Bug& bug) {
        EXPECT_STREQ(bug.what(), "SumExpr cannot be negated.");
    }
}

TEST(SumExpr, ConvexityIsTakenFromTheFirstNonTrivialTerm) {
    base::ObjectRef<SumExpr> sum(new SumExpr);
    // One clock term makes the sum non-trivial and convex; adding a second non-trivial term clears
    // convex.
    Ref clock = clockExpr(fixed(1, 0, 1));
    sum->add(clock);
    EXPECT_FALSE(sum->trivial);
    EXPECT_TRUE(sum->convex);
    sum->add(clock);
    EXPECT_FALSE(sum->convex);
}

TEST(ClockBounds, ConcreteValuesRoundOutward) {
    FakeState state;
    // Concrete values round outward to an integer bound in the same encoding: at 2.5 the supremum
    // rounds up to 3 and the infimum down to 2, both non-strict, giving 2*3+1 = 7 and 2*2+1 = 5;
    // at 5e9 the supremum is dbm::kInfinity.
    state.clocks[1] = 2.5;
    Ref sup(new ClockSupExpr(constant(1), {1}));
    Ref inf(new ClockInfExpr(constant(1), {1}));
    EXPECT_EQ(sup->evaluate(state), 7);
    EXPECT_EQ(inf->evaluate(state), 5);
    state.clocks[1] = 3.0;
    EXPECT_EQ(sup->evaluate(state), 7);
    EXPECT_EQ(inf->evaluate(state), 7);
    state.clocks[1] = 5e9;
    EXPECT_EQ(sup->evaluate(state), dbm::kInfinity) << "beyond the clock constants: no bound";
}

TEST(ClockBounds, NeitherNegatesNorEvaluatesOnOtherStates) {
    FakeState state;
    // On a state with concrete set to false, the infimum expression throws Bug from evaluate and
    // from negate, and the recorder lists it as "sup".
    state.concrete = false;
    Ref inf(new ClockInfExpr(constant(1), {1}));
    try {
        inf->evaluate(state);
        FAIL();
    } catch (const Bug& bug) {
        EXPECT_STREQ(bug.what(), "ClockIndexExp cannot be evaluated");
    }
    try {
        inf->negate();
        FAIL();
    } catch (const Bug& bug) {
        EXPECT_STREQ(bug.what(), "ClockSupExpr cannot be negated.");
    }
    VisitRecorder recorder;
    inf->accept(recorder);
    EXPECT_EQ(recorder.visits, Strings{"sup"});
}

}  // namespace

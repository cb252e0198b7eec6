/*
 * Tests trivial expressions on FakeState: constants, negation through NotExpression, products,
 * comma, foreach, increment and dynamic sums. Real results travel in the state's doubleRet
 * register while evaluate answers an integer. ClockTouching is a non-trivial expression that the
 * composite constructors must refuse; the ForeachTest and DynamicSumTest fixtures bind iterator
 * variables to state slots.
 */
#include "runtime/comma_expression.h"
#include "runtime/constant.h"
#include "runtime/dynamic_sum_expression.h"
#include "runtime/foreach_expr.h"
#include "runtime/fp_variable.h"
#include "runtime/increment_variable.h"
#include "runtime/not_expression.h"
#include "runtime/product.h"
#include "runtime/runtime_errors.h"
#include "runtime/state_variables.h"

#include "fake_state.h"
#include "visit_recorder.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace {

using Ref = ExpressionRef;
using Strings = std::vector<std::string>;

// A non-trivial expression (as a clock constraint would be).
class ClockTouching : public Expression {
public:
    // No visit, negation to itself and a fixed 1: only its non-trivial flag matters to the tests.
    void accept(ExpressionVisitor&) override {}
    Ref negate() override { return Ref(this); }
    int32_t evaluate(PublicState&) override { return 1; }
};

TEST(Expressions, ConstantsEvaluateAndAreConstant) {
    FakeState state;
    EXPECT_EQ(constant(-7)->evaluate(state), -7);
    EXPECT_TRUE(constant(1)->isConstant());
    Ref real(new DoubleConstant(2.5));
    // DoubleConstant answers 0 from evaluate and leaves 2.5 in doubleRet; it is constant, trivial
    // and convex.
    EXPECT_EQ(real->evaluate(state), 0);
    EXPECT_DOUBLE_EQ(state.doubleRet, 2.5);
    EXPECT_TRUE(real->isConstant());
    EXPECT_TRUE(real->trivial && real->convex);
}

TEST(Expressions, NegatingANotUnwrapsItAndOtherTrivialsAreWrapped) {
    FakeState state;
    Ref five = constant(5);
    // A trivial expression negates to a NotExpression wrapper that turns 5 into 0; negating that
    // wrapper gives back the original object rather than a second wrap.
    Ref notFive = five->negate();
    ASSERT_NE(dynamic_cast<NotExpression*>(notFive.get()), nullptr);
    EXPECT_EQ(notFive->evaluate(state), 0);
    EXPECT_EQ(notFive->negate().get(), five.get());
    EXPECT_EQ(Ref(new NotExpression(constant(0)))->evaluate(state), 1);
}

TEST(Expressions, ConstructorsRefuseNonTrivialOperands) {
    Ref clock(new ClockTouching);
    const struct {
        std::function<void()> make;
        const char* message;
    } cases[] = {
        {[&] { Ref(new NotExpression(clock)); }, "NotExpression used with non-trivial expression."},
        {[&] { Ref(new CommaExpression(constant(1), clock)); }, "CommaExpression used with non-trivial expressions."},
        {[&] { Ref(new Product(clock, constant(1))); }, "Product used with non-trivial expressions."},
    };
    for (const auto& c : cases) {
        try {
            c.make();
            ADD_FAILURE() << c.message;
        } catch (const Bug& bug) {
            EXPECT_STREQ(bug.what(), c.message);
        }
    }
    // A throwing constructor releases what it took, so the local Ref is the only holder.
    EXPECT_EQ(clock->getReferenceCount(), 1) << "a refused constructor keeps no reference";
}

TEST(Expressions, ProductWrapsAroundIn32Bits) {
    FakeState state;
    // Products wrap modulo 2^32: 65536 * 65536 = 2^32 becomes 0, and INT_MIN * -1 stays INT_MIN.
    EXPECT_EQ(Ref(new Product(constant(65536), constant(65536)))->evaluate(state), 0);
    EXPECT_EQ(Ref(new Product(constant(INT_MIN), constant(-1)))->evaluate(state), INT_MIN);
    EXPECT_EQ(Ref(new Product(constant(-6), constant(7)))->evaluate(state), -42);
}

TEST(Expressions, CommaEvaluatesLeftForItsEffectAndAnswersRight) {
    FakeState state;
    base::ObjectRef<Probe> left(new Probe(10, 1));
    base::ObjectRef<Probe> right(new Probe(20, 2));
    // The comma's read set {1, 2} joins the second arguments of the two probes.
    Ref comma(new CommaExpression(Ref(left.get()), Ref(right.get())));
    // The comma evaluates left once for its effect and answers right's 20; the direct call makes
    // two left evaluations.
    EXPECT_EQ(comma->evaluate(state), 20);
    EXPECT_EQ(left->evaluate(state), 10);
    EXPECT_EQ(left->evaluations, 2);
    EXPECT_EQ(comma->reads, (VariableSet{1, 2}));
}

TEST(Expressions, CompositesVisitOperandsFirst) {
    VisitRecorder recorder;
    Ref product(new Product(constant(1), Ref(new NotExpression(constant(2)))));
    Ref comma(new CommaExpression(product, constant(3)));
    comma->accept(recorder);
    // Post-order: Product records its constant 1, then Not after its constant 2, then itself; the
    // comma follows its right constant. A DoubleConstant and a StateVariable add no entry, so Not
    // over a variable records only "not".
    EXPECT_EQ(recorder.visits, (Strings{"constant", "constant", "not", "product", "constant", "comma"}));

    VisitRecorder quiet;
    Ref(new DoubleConstant(1.0))->accept(quiet);
    Ref(new StateVariable(0, 0, 1, "v", 0))->accept(quiet);
    EXPECT_TRUE(quiet.visits.empty());

    VisitRecorder notOverVariable;
    Ref(new NotExpression(Ref(new StateVariable(0, 0, 1, "v", 0))))->accept(notOverVariable);
    EXPECT_EQ(notOverVariable.visits, (Strings{"not"}));
}

TEST(Expressions, OnlyForeachAnswersTheIterationOperations) {
    Ref plain = constant(1);
    EXPECT_FALSE(plain->isForeach());
    // Each iteration operation on a non-foreach expression throws Bug.
    for (auto call : std::vector<std::function<void()>>{[&] { plain->setVal(1); }, [&] { plain->getVariable(); },
                                                        [&] { plain->getRange(); }, [&] { plain->getName(); }}) {
        EXPECT_THROW(call(), Bug);
    }
}

TEST(Expressions, IncrementVariableAddsOneUntilTheTop) {
    FakeState state;
    // Each step answers 0 and the range top is 2, so the third step leaves slot 3 at 2.
    base::ObjectRef<StateVariable> depth(new StateVariable(0, 0, 2, "#depth", 3));
    Ref step(new IncrementVariable(depth.get()));
    EXPECT_EQ(step->evaluate(state), 0);
    EXPECT_EQ(step->evaluate(state), 0);
    EXPECT_EQ(step->evaluate(state), 0);
    EXPECT_EQ(state.vars[3], 2) << "refused at the top of the range";
}

class ForeachTest : public ::testing::Test {
protected:
    FakeState state;
    // The iterator lives at slot 0 over -1..100; the foreach body is the real constant 4.5.
    base::ObjectRef<StateVariable> iterator{new StateVariable(0, -1, 100, "FOREACH", 0)};
    base::ObjectRef<ForeachExpr> foreach{new ForeachExpr("x + 1", iterator.get(), 2, Ref(new DoubleConstant(4.5)))};
};

TEST_F(ForeachTest, EvaluatesOnceAfterEachSetVal) {
    EXPECT_TRUE(foreach->isForeach());
    EXPECT_EQ(foreach->getName(), "x + 1");
    EXPECT_EQ(foreach->getRange(), 2);
    EXPECT_EQ(foreach->getVariable(), iterator.get());
    // setVal(7) arms one evaluation: it stores 7 in the iterator slot, runs the body (doubleRet
    // 4.5) and answers 1; a second evaluate without a new setVal throws Bug.
    foreach
        ->setVal(7);
    EXPECT_EQ(foreach->evaluate(state), 1);
    EXPECT_EQ(state.vars[0], 7);
    EXPECT_DOUBLE_EQ(state.doubleRet, 4.5);
    try {
        foreach
            ->evaluate(state);
        FAIL();
    } catch (const Bug& bug) {
        EXPECT_STREQ(bug.what(), "Evaluate called before setVal");
    }
}

TEST_F(ForeachTest, NegatesToItselfAndRefusesGetReads) {
    // Negation returns the same object, and getReads throws instead of answering.
    EXPECT_EQ(foreach->negate().get(), foreach.get());
    try {
        foreach
            ->getReads();
        FAIL();
    } catch (const Bug& bug) {
        EXPECT_STREQ(bug.what(), "getReads should not be called on ForeachExpressions");
    }
}

class DynamicSumTest : public ::testing::Test {
protected:
    // Floats by slot: 0 holds 2.5, 1 holds 1.25, 4 holds 3e9, the rest 0.
    DynamicSumTest() { state.floats = {2.5, 1.25, 0.0, 0.0, 3e9, 0.0, 0.0, 0.0}; }
    // Body: the float at the slot the iterator names.
    Ref sum(int32_t dynamicTemplate) {
        return Ref(new DynamicSumExpression(dynamicTemplate, Ref(new FloatAt(iterator.get())), iterator.get()));
    }
    // FloatAt adds the float at the iterator's value to doubleRet and answers 99, which the sum
    // ignores; it checks that state.evaluations is 1 while the body runs.
    class FloatAt : public TrivialExpression {
    public:
        explicit FloatAt(Variable* index) : index_(index) {}
        void accept(ExpressionVisitor&) override {}
        int32_t evaluate(PublicState& s) override {
            EXPECT_EQ(static_cast<FakeState&>(s).evaluations, 1) << "inside the bracket";
            s.doubleRet += s.getFloats()[index_->getValue(s)];
            return 99;
        }

    private:
        Variable* index_;
    };

    FakeState state;
    // The iterator sits at slot 5 over 0..7.
    base::ObjectRef<StateVariable> iterator{new StateVariable(0, 0, 7, "SUM", 5)};
};

TEST_F(DynamicSumTest, NoLiveInstanceGivesZero) {
    state.doubleRet = 8.0;
    // With no live instance of template 0 the sum answers 0 and resets doubleRet from 8.0 to 0.0.
    EXPECT_EQ(sum(0)->evaluate(state), 0);
    EXPECT_DOUBLE_EQ(state.doubleRet, 0.0);
}

TEST_F(DynamicSumTest, SumsTheRegisterOverTheLiveInstances) {
    // Instances 0 and 1 of template 1 add 2.5 + 1.25 = 3.75 in doubleRet, the integer answer is 3,
    // and the evaluation counter is back at 0 afterwards.
    state.live[1] = {0, 1};
    Ref expression = sum(1);
    EXPECT_TRUE(expression->doubleResult);
    EXPECT_EQ(expression->evaluate(state), 3);
    EXPECT_DOUBLE_EQ(state.doubleRet, 3.75);
    EXPECT_EQ(state.evaluations, 0);
}

TEST_F(DynamicSumTest, ASumBeyond32BitsGivesTheLeastInteger) {
    state.live[1] = {4};
    // 3e9 exceeds INT_MAX, so the integer answer is INT_MIN while doubleRet keeps 3e9.
    EXPECT_EQ(sum(1)->evaluate(state), INT_MIN);
    EXPECT_DOUBLE_EQ(state.doubleRet, 3e9);
}

TEST_F(DynamicSumTest, CannotBeNegated) {
    try {
        // Negation throws Bug with the message below.
        sum(0)->negate();
        FAIL();
    } catch (const Bug& bug) {
        EXPECT_STREQ(bug.what(), "Cannot negate a dynamic sum expression");
    }
}

}  // namespace

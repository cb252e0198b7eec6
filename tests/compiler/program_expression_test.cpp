/*
 * Checks how Program::makeExpression turns a block of emitted bytecode into an expression object.
 * Code that folds to a value yields a shared constant object. Code that only loads one variable
 * yields that variable's own object. Anything else yields a ProgramExpression that carries its
 * read and write sets. Errors raised during evaluation are checked for the index, message and code
 * position they carry, and every test emits through make, which marks the start block before
 * emitting so the expression covers just that code.
 */
#include "bytecode_testing.h"

#include "compiler/program_expression.h"
#include "runtime/constant.h"

#include <gtest/gtest.h>

using namespace bytecode_testing;

namespace {

class ProgramExpressions : public ::testing::Test {
protected:
    // context is declared before program, so it is initialised first and the Program is built on a
    // live context.
    ProgramExpressions() : context(new TestContext), program(new Program(context)) {}

    ExpressionRef make(const std::vector<Insn>& code, const VariableSet& reads = {}, const VariableSet& writes = {}) {
        const int32_t start = program->startBlock();
        emitAll(*program, code);
        return program->makeExpression(start, reads, writes);
    }

    base::ObjectRef<TestContext> context;
    ProgramRef program;
};

TEST_F(ProgramExpressions, ConstantCodeGivesTheSharedConstant) {
    const ExpressionRef five = make({{kPush, 5}, {kHalt}});
    const ExpressionRef again = make({{kPush, 2}, {kPush, 3}, {kPlus}, {kHalt}});
    ASSERT_NE(dynamic_cast<Constant*>(five.get()), nullptr);
    // 5 and 2 + 3 give one and the same object, not two equal copies.
    EXPECT_EQ(five.get(), again.get());
    EXPECT_TRUE(five->isConstant());
    // Another Program (another model) shares it too.
    ProgramRef other(new Program(context));
    const int32_t start = other->startBlock();
    emitAll(*other, {{kPush, 5}, {kHalt}});
    // A second Program built on the same context also returns that very object for push 5.
    EXPECT_EQ(other->makeExpression(start, {}, {}).get(), five.get());

    const ExpressionRef half = make({dpush(2.5), {kDoubleRet}});
    ASSERT_NE(dynamic_cast<DoubleConstant*>(half.get()), nullptr);
    EXPECT_EQ(make({dpush(2.5), {kDoubleRet}}).get(), half.get());
    // Double constants are told apart so that -0.0 and 0.0 stay distinct objects.
    EXPECT_NE(make({dpush(-0.0), {kDoubleRet}}).get(), make({dpush(0.0), {kDoubleRet}}).get());
    // Only code ending in kDoubleRet becomes a DoubleConstant; the same push ended by kHalt stays
    // a program expression.
    EXPECT_NE(dynamic_cast<ProgramExpression*>(make({dpush(2.5), {kHalt}}).get()), nullptr);
}

TEST_F(ProgramExpressions, SingleVariableReadGivesTheVariable) {
    for (int k = 0; k < 3; ++k) context->addInt("a", 0, 9, k);
    const ExpressionRef read = make({{kLid, 2}, {kHalt}});
    // A lone load of variable 2 returns the context's static variable object itself, with no code
    // around it.
    EXPECT_EQ(read.get(), context->statics[2].get());
    const ExpressionRef sum = make({{kLid, 2}, {kPush, 1}, {kPlus}, {kHalt}}, {2}, {});
    auto* code = dynamic_cast<ProgramExpression*>(sum.get());
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->reads, VariableSet{2});
    EXPECT_TRUE(code->writes.empty());
    EXPECT_TRUE(code->trivial);
    EXPECT_FALSE(code->isConstant());
    TestState state;
    state.vars[2] = 6;
    EXPECT_EQ(sum->evaluate(state), 7);
    // Negation wraps it.
    EXPECT_EQ(sum->negate()->evaluate(state), 0);
}

TEST_F(ProgramExpressions, CodeLeavingNothingEvaluatesToZero) {
    const int32_t v = context->addInt("v", 0, 9, 0);
    // The store pops its value, so nothing remains on the stack and evaluate reports 0, while the
    // write itself still takes effect.
    const ExpressionRef update = make({{kStoreIPop, v, 4}, {kHalt}}, {}, {v});
    TestState state;
    state.vars[0] = 1;
    EXPECT_EQ(update->evaluate(state), 0);
    // The test reads v's stored value from slot 0 of the state.
    EXPECT_EQ(state.vars[0], 4);
}

TEST_F(ProgramExpressions, ErrorsCarryTheSymbolicIndex) {
    const ExpressionRef index = make({{kPush, 0}, {kPush, 3}, {kArray, 3, 1}, {kHalt}});
    const struct {
        TestState::Kind kind;
        int32_t expected;
    } cases[] = {{TestState::Kind::Symbolic, 17}, {TestState::Kind::Concrete, -1}, {TestState::Kind::Discrete, -1}};
    for (const auto& c : cases) {
        TestState state(c.kind);
        try {
            index->evaluate(state);
            ADD_FAILURE() << "no error";
        } catch (const CannotEvaluateExpression& e) {
            EXPECT_EQ(e.getIndex(), c.expected);
            // Index 3 into an array of length 3 is one past the last element.
            EXPECT_STREQ(e.what(), "Index value 3 is out of range. Array length = 3, Element size = 1");
            EXPECT_EQ(e.getPosition(), (CodePosition{20, 25}));  // the array instruction
        }
    }
}

}  // namespace

// The dynamic-process instructions, nested runs and stack growth.
#include "bytecode_testing.h"

#include "compiler/program_expression.h"

#include <gtest/gtest.h>

#include <string>

using namespace bytecode_testing;

namespace {

class DynamicProcesses : public ProgramFixture {
protected:
    // Runs the code at start on the given state and returns the message of a
    // CannotEvaluateExpression, or an empty string when the run ends without one; any other
    // exception reaches the test unchanged.
    std::string errorOf(int32_t start, PublicState* on) {
        try {
            program->execute(on, start);
        } catch (const CannotEvaluateExpression& e) {
            return e.what();
        }
        return "";
    }

    // The concrete kind is the only kind the first test does not expect to be refused, so the
    // later tests run the dynamic instructions on it.
    TestState concrete{TestState::Kind::Concrete};
};

TEST_F(DynamicProcesses, RefusedOnStatesThatAreNotConcrete) {
    const struct {
        int32_t op;
        const char* message;
    } cases[] = {
        {kOpSpawn, "Spawn is supported only in SMC"},
        {kOpExit, "Exit is supported only in SMC"},
        {kOpNumOf, "NumOf is supported only in SMC"},
        {kOpDynamicEval, "Dynamic processes are supported only in SMC"},
        {kOpDynProcessIndex, "Dynamic processes are supported only in SMC"},
    };
    TestState symbolic(TestState::Kind::Symbolic);
    TestState discrete(TestState::Kind::Discrete);
    for (const auto& c : cases) {
        // Two pushed zeros give every operation its operands, including the ones that take two, so
        // the expected message can depend only on the kind of state.
        const int32_t start = emit({{kPush, 0}, {kPush, 0}, {c.op}, {kHalt}});
        EXPECT_EQ(errorOf(start, &symbolic), c.message);
        EXPECT_EQ(errorOf(start, &discrete), c.message);
        // A null state must get the same refusal as a symbolic or discrete one.
        EXPECT_EQ(errorOf(start, nullptr), c.message);
    }
    // No refused Exit may have removed a process.
    EXPECT_TRUE(context->removed.empty());
}

TEST_F(DynamicProcesses, InstanceTableInstructions) {
    // Process type 1 has the live instances 7, 9 and 4 in that order; type 0 has none, so NumOf
    // gives 3 for type 1 and 0 for type 0.
    concrete.live[1] = {7, 9, 4};
    EXPECT_EQ(program->evaluate(&concrete, emit({{kPush, 1}, {kOpNumOf}, {kHalt}})), 3);
    EXPECT_EQ(program->evaluate(&concrete, emit({{kPush, 0}, {kOpNumOf}, {kHalt}})), 0);
    // The top word is the type and the word below it the position: position 2 of type 1 is the
    // third instance, 4; positions 3 and -1 fall outside the three instances and give -1.
    EXPECT_EQ(program->evaluate(&concrete, emit({{kPush, 2}, {kPush, 1}, {kOpDynProcessIndex}, {kHalt}})), 4);
    EXPECT_EQ(program->evaluate(&concrete, emit({{kPush, 3}, {kPush, 1}, {kOpDynProcessIndex}, {kHalt}})), -1);
    EXPECT_EQ(program->evaluate(&concrete, emit({{kPush, -1}, {kPush, 1}, {kOpDynProcessIndex}, {kHalt}})), -1);
    // Exit takes the process from the top word, appends it to context->removed and leaves one
    // word, 0, in its place.
    const int32_t exit = emit({{kPush, 9}, {kOpExit}, {kHalt}});
    ASSERT_EQ(program->execute(&concrete, exit), 1);
    EXPECT_EQ(program->intResult(1), 0);
    EXPECT_EQ(context->removed, std::vector<int32_t>{9});
}

// The outer run keeps a word below; the member expression runs code of the
// same Program, which must not overwrite it.
TEST_F(DynamicProcesses, DynamicEvalRunsNestedAboveTheOuterWords) {
    // Computes 1 + (2 + 3) = 6 on top of whatever the outer run has left below.
    const int32_t inner = emit({{kPush, 1}, {kPush, 2}, {kPush, 3}, {kPlus}, {kPlus}, {kHalt}});
    // The outer code pushes the member number 2 and then the process 4, so this key is the one its
    // DynamicEval looks up.
    context->members[{4, 2}] = ExpressionRef(new ProgramExpression(program, inner, {}, {}));
    const int32_t outer = emit({{kPush, 99}, {kPush, 98}, {kPush, 2}, {kPush, 4}, {kOpDynamicEval}, {kHalt}});
    // Three words remain: 99 and 98 untouched, and the member's 6 in place of the two operand
    // words.
    ASSERT_EQ(program->execute(&concrete, outer), 3);
    EXPECT_EQ(program->intResult(1), 99);
    EXPECT_EQ(program->intResult(2), 98);
    EXPECT_EQ(program->intResult(3), 6);
    EXPECT_EQ(errorOf(emit({{kPush, 0}, {kPush, -1}, {kOpDynamicEval}, {kHalt}}), &concrete),
              "Process -1 has no member expression 0");
    context->members.clear();  // the expression holds the Program, which holds the context
}

TEST_F(DynamicProcesses, SpawnWithoutACompilerIsRefused) {
    EXPECT_EQ(errorOf(emit({{kPush, 0}, {kOpSpawn}, {kHalt}}), &concrete),
              "Spawn needs the model compiler, which is not attached to this program");
}

// A spawner that compiles (emits enough code to regrow both stacks and the
// code vector) and runs that code while the outer run is suspended.
class EmittingSpawner : public ProcessSpawner {
public:
    explicit EmittingSpawner(Program& program) : program_(program) {}
    // Every type takes two arguments, so Spawn pops the type and then two argument words.
    int32_t parameterCount(int32_t) override { return 2; }
    int32_t spawnProcess(int32_t t, std::span<const int32_t> args, PublicState& state) override {
        calls.emplace_back(t, std::vector<int32_t>(args.begin(), args.end()));
        // The new code goes at the end of the code vector and runs at once; the 3000 words it
        // leaves are recorded in innerDepth.
        const int32_t start = program_.codeSize();
        for (int k = 0; k < 3000; ++k) program_.emit({0, 0}, kPush, k);
        program_.emit({0, 0}, kHalt);
        innerDepth = program_.execute(&state, start);
        // The first call returns 41, which the outer code raises by 1 to the expected 42.
        return 40 + static_cast<int32_t>(calls.size());
    }

    Program& program_;
    std::vector<std::pair<int32_t, std::vector<int32_t>>> calls;
    int32_t innerDepth = 0;
};

TEST_F(DynamicProcesses, SpawnLeavesOneResultWordAndKeepsTheOuterWords) {
    EmittingSpawner spawner(*program);
    program->setSpawner(&spawner);
    const int32_t start = emit(
        {{kPush, 99}, {kPush, 5}, {kPush, 6}, {kPush, 3}, {kOpSpawn}, {kPush, 1}, {kPlus}, {kHalt}});
    // Taken before the run, so a larger capacity afterwards shows that the stacks were reallocated
    // while the outer run was suspended.
    const int64_t capacity = program->intCapacity();
    // The type 3 and the arguments 5 and 6 are consumed; the 99 below them and the spawn result
    // remain.
    ASSERT_EQ(program->execute(&concrete, start), 2);
    EXPECT_GT(program->intCapacity(), capacity);  // the stacks moved during the spawn
    EXPECT_EQ(spawner.innerDepth, 3000);
    EXPECT_EQ(program->intResult(1), 99);
    EXPECT_EQ(program->intResult(2), 42);
    ASSERT_EQ(spawner.calls.size(), 1u);
    EXPECT_EQ(spawner.calls[0].first, 3);
    EXPECT_EQ(spawner.calls[0].second, (std::vector<int32_t>{5, 6}));
}

// Shares the DynamicProcesses fixture and helpers under its own name.
class StackGrowth : public DynamicProcesses {};

// Recursion deeper than the initial stack: f(n) = n == 0 ? 0 : f(n - 1) + 1,
// with n and the result in variables; every call level keeps one word.
TEST_F(StackGrowth, DeepRecursionGrowsTheStack) {
    const int32_t n = context->addInt("n", 0, 100000, 0);
    const int32_t r = context->addInt("r", 0, 100000, 1);
    // f holds 2, the address where the body starts; kCall takes its target from this constant.
    const int32_t f = context->addConstant(2);
    // Address 0 jumps to main; its operand at address 1 is patched once main's address is known.
    emit({{kJmp, 0}});
    // body at 2: if n == 0 { r = 0; return } ; n = n - 1; keep n; call f; r = r + 1; return
    const int32_t body = emit({
        {kLid, n},
        {kJmpz, 0},  // 2, 4
        {kLid, n},   // 6: a word kept per level
        {kPush, n},
        {kPush, -1},
        {kIncrement},
        {kPop},  // 8..14
        {kPush, f},
        {kCall},  // 15, 17
        {kPush, r},
        {kPush, 1},
        {kIncrement},
        {kPop},  // 18..24
        {kPop},
        {kReturn},  // 25, 26
    });
    // The body must start at 2, because that is the value f holds.
    ASSERT_EQ(body, 2);
    // The base case sets r to 0; patching address 5, the operand of the kJmpz at 4, sends n == 0
    // here.
    const int32_t base = emit({{kStoreIPop, r, 0}, {kReturn}});
    program->patch(5, base);
    // 77 marks the bottom of the stack; n starts at 5000, so r ends at 5000 after 5000 levels of r
    // = r + 1.
    const int32_t main = emit({{kPush, 77}, {kStoreIPop, n, 5000}, {kPush, f}, {kCall}, {kLid, r}, {kHalt}});
    program->patch(1, main);
    ASSERT_EQ(program->execute(&concrete, 0), 2);
    EXPECT_EQ(program->intResult(1), 77);
    EXPECT_EQ(program->intResult(2), 5000);
    // The 5000 levels must have grown the int stack beyond twice their number.
    EXPECT_GT(program->intCapacity(), 2 * 5000);
}

TEST_F(StackGrowth, EndlessRecursionIsRefused) {
    const int32_t f = context->addConstant(0);
    // f is 0, the address of this code itself, so each kCall calls the same code again without
    // end.
    const int32_t start = emit({{kPush, f}, {kCall}, {kHalt}});
    ASSERT_EQ(start, 0);
    EXPECT_EQ(errorOf(start, &concrete), "Stack overflow");
    // However the overflow is reported, the stack must not have grown past the fixed maximum.
    EXPECT_LE(program->intCapacity(), Program::kMaxIntCapacity);
}

// A loop that leaves one word per round.
TEST_F(StackGrowth, LoopLeavingWordsGrowsTheStack) {
    const int32_t i = context->addInt("i", 0, 100000, 0);
    // Each round pushes i before raising it, then loops while i < 3000, so the words left are 0 to
    // 2999.
    const int32_t start = emit({
        {kLid, i},  // 0
        {kPush, i},
        {kPush, 1},
        {kIncrement},
        {kPop},  // 2..7
        {kLid, i},
        {kPush, 3000},
        {kLt},  // 8..12
        {kJmpz, 17},
        {kJmp, 0},  // 13, 15
        {kHalt},    // 17
    });
    // 18 words confirm the addresses the jumps use: kJmpz 17 lands on kHalt.
    ASSERT_EQ(program->codeSize(), 18);
    ASSERT_EQ(program->execute(&concrete, start), 3000);
    // Results are numbered from 1, so word k holds k - 1; k runs 1, 500, 999 up to 2996.
    for (int32_t k = 1; k <= 3000; k += 499) EXPECT_EQ(program->intResult(k), k - 1);
}

TEST_F(StackGrowth, DoubleLoopGrowsTheDoubleStack) {
    const int32_t i = context->addInt("i", 0, 100000, 0);
    // Each round pushes 1.5 onto the double stack, 2000 rounds in all, while the int stack ends
    // empty.
    const int32_t start = emit({
        dpush(1.5),  // 0
        {kPush, i},
        {kPush, 1},
        {kIncrement},
        {kPop},  // 3..8
        {kLid, i},
        {kPush, 2000},
        {kLt},  // 9..13
        {kJmpz, 18},
        {kJmp, 0},  // 14, 16
        {kHalt},    // 18
    });
    ASSERT_EQ(program->codeSize(), 19);
    ASSERT_EQ(program->execute(&concrete, start), 0);
    ASSERT_EQ(program->doubleResults().size(), 2000u);
    EXPECT_EQ(program->doubleResults()[1999], 1.5);
}

}  // namespace

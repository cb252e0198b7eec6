/*
 * Exercises the interpreter one instruction at a time: each test declares ints, clocks or doubles
 * on the fixture's context, emits instructions into the program and runs them on a TestState. It
 * then reads back the integer result stack, the double results and the values, bound queries and
 * clock copies left in the state. execute answers the depth of the integer stack at halt,
 * intResult reads a position in it counting from 1 at the bottom, and evaluate answers the top
 * word, or 0 when nothing is left. A failing instruction raises CannotEvaluateExpression spanning
 * 10k to 10k+5, where k is its index within its emit call, counting from 0.
 */
#include "bytecode_testing.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

using namespace bytecode_testing;

namespace {

// A Program over a TestContext with the folder off, so code runs as written.
class Interpreter : public ProgramFixture {
protected:
    // Runs code emitted at `start` on the state and answers the result position.
    int32_t run(int32_t start, PublicState* on) { return program->execute(on, start); }
    int32_t run(int32_t start) { return run(start, &state); }

    // The message and the position of the error the run raises; "" when none.
    std::string errorOf(int32_t start, PublicState* on, CodePosition* where = nullptr) {
        // Only CannotEvaluateExpression is caught here; any other exception escapes and fails the
        // test.
        try {
            program->execute(on, start);
        } catch (const CannotEvaluateExpression& e) {
            if (where) *where = e.getPosition();
            // Every error these tests provoke carries index -1 and an empty context.
            EXPECT_EQ(e.getIndex(), -1);
            EXPECT_EQ(e.getContext(), "");
            return e.what();
        }
        return "";
    }

    // Holds the ints, clocks and doubles the code reads and writes, and collects the bound queries
    // and clock copies that the tests compare.
    TestState state;
};

struct Case {
    const char* name;
    std::vector<Insn> code;  // halt is appended
    int32_t depth;           // expected result position (when no error)
    int32_t top;             // expected top word
    const char* error;       // expected message, or nullptr
    // Compared against the span {10 * failing, 10 * failing + 5}; for example, a failing index of
    // 2 expects {20, 25}.
    int32_t failing;         // index of the instruction that fails
    // A value below 0 skips the query check, so only the cexpr rows set it.
    int32_t bound = -1;      // the encoded bound the state is asked about, if any
};

// Most rows pin edge semantics. Division truncates, so -7 / 2 gives -3 and -7 mod 2 gives -1.
// INT_MIN / -1 stays INT_MIN and INT_MIN mod -1 gives 0, with no trap. Shift counts act modulo 32,
// so 1 << 33 gives 2. 65536 * 65537 keeps its low 32 bits, 65536. kAnd and kXor are logical, so 2
// xor 5 gives 0. kArray adds index * element size, so 10 + 2 * 4 gives 18.
TEST_F(Interpreter, ExamplesAndIntegerInstructions) {
    // For the function example: f(p) stores 2p into r; its code is at 2.
    const int32_t p = context->addInt("p", -100, 100, 0);
    const int32_t r = context->addInt("r", -100, 100, 1);
    const int32_t f = context->addConstant(2);
    state.clocks = {0.0, 5.0, 2.0, 0.0};
    // Push and jump take two words each and a bare opcode takes one. So in the function row the
    // body runs from word 2 to 11 and main starts at 12. For the same reason, jmpz 6 lands on the
    // second push and skips the first. The function leaves 2p in r, so the total is 99 + 2*3 + 2*4
    // = 113.
    const Case cases[] = {
        {"cexpr weak asks for 7", {{kPush, 1}, {kPush, 2}, {kPush, 3}, {kCexpr, 0}}, 1, 1, nullptr, 0, 7},
        {"cexpr strict asks for 6", {{kPush, 1}, {kPush, 2}, {kPush, 3}, {kCexpr, 1}}, 1, 0, nullptr, 0, 6},
        {"function called twice",
         {{kJmp, 12},
          {kPush, r},
          {kLid, p},
          {kPush, 2},
          {kMult},
          {kStore},
          {kPop},
          {kReturn},
          {kPush, 99},
          {kStoreIPop, p, 3},
          {kPush, f},
          {kCall},
          {kLid, r},
          {kStoreIPop, p, 4},
          {kPush, f},
          {kCall},
          {kLid, r},
          {kPlus},
          {kPlus}},
         1,
         99 + 6 + 8,
         nullptr,
         0},
        {"halt alone", {}, 0, 0, nullptr, 0},
        {"push", {{kPush, 5}}, 1, 5, nullptr, 0},
        {"mod", {{kPush, 7}, {kPush, 2}, {kMod}}, 1, 1, nullptr, 0},
        {"mod negative", {{kPush, -7}, {kPush, 2}, {kMod}}, 1, -1, nullptr, 0},
        {"div negative", {{kPush, -7}, {kPush, 2}, {kDiv}}, 1, -3, nullptr, 0},
        {"div INT_MIN by -1", {{kPush, INT_MIN}, {kPush, -1}, {kDiv}}, 1, INT_MIN, nullptr, 0},
        {"mod INT_MIN by -1", {{kPush, INT_MIN}, {kPush, -1}, {kMod}}, 1, 0, nullptr, 0},
        {"div by zero", {{kPush, 7}, {kPush, 0}, {kDiv}}, 0, 0, "Division by zero", 2},
        {"mod by zero", {{kPush, 7}, {kPush, 0}, {kMod}}, 0, 0, "Division by zero", 2},
        {"blsh count modulo 32", {{kPush, 1}, {kPush, 33}, {kBlsh}}, 1, 2, nullptr, 0},
        {"blsh into the sign", {{kPush, 1}, {kPush, 31}, {kBlsh}}, 1, INT_MIN, nullptr, 0},
        {"blsh negative count", {{kPush, 1}, {kPush, -1}, {kBlsh}}, 0, 0, "Left shift count is negative", 2},
        {"brsh sign fill", {{kPush, -8}, {kPush, 1}, {kBrsh}}, 1, -4, nullptr, 0},
        {"brsh count modulo 32", {{kPush, -8}, {kPush, 33}, {kBrsh}}, 1, -4, nullptr, 0},
        {"brsh negative count", {{kPush, 1}, {kPush, -3}, {kBrsh}}, 0, 0, "Right shift count is negative", 2},
        {"plus wraps", {{kPush, INT_MAX}, {kPush, 1}, {kPlus}}, 1, INT_MIN, nullptr, 0},
        {"minus wraps", {{kPush, INT_MIN}, {kPush, 1}, {kMinus}}, 1, INT_MAX, nullptr, 0},
        {"mult low bits", {{kPush, 65536}, {kPush, 65537}, {kMult}}, 1, 65536, nullptr, 0},
        {"uminus INT_MIN", {{kPush, INT_MIN}, {kUminus}}, 1, INT_MIN, nullptr, 0},
        {"band bor bxor",
         {{kPush, 12}, {kPush, 10}, {kBand}, {kPush, 1}, {kBor}, {kPush, 3}, {kBxor}},
         1,
         10,
         nullptr,
         0},
        {"and", {{kPush, 2}, {kPush, -1}, {kAnd}}, 1, 1, nullptr, 0},
        {"and with zero", {{kPush, 2}, {kPush, 0}, {kAnd}}, 1, 0, nullptr, 0},
        {"xor", {{kPush, 2}, {kPush, 5}, {kXor}}, 1, 0, nullptr, 0},
        {"lt le eq", {{kPush, 1}, {kPush, 2}, {kLt}, {kPush, 1}, {kLe}, {kPush, 1}, {kEq}}, 1, 1, nullptr, 0},
        {"min max", {{kPush, -3}, {kPush, 4}, {kMin}, {kPush, -5}, {kMax}}, 1, -3, nullptr, 0},
        {"not", {{kPush, 7}, {kNot}}, 1, 0, nullptr, 0},
        {"copy", {{kPush, 7}, {kCopy}, {kPlus}}, 1, 14, nullptr, 0},
        {"swap", {{kPush, 7}, {kPush, 2}, {kSwap}, {kMinus}}, 1, -5, nullptr, 0},
        {"pop", {{kPush, 7}, {kPush, 2}, {kPop}}, 1, 7, nullptr, 0},
        {"array address", {{kPush, 10}, {kPush, 2}, {kArray, 3, 4}}, 1, 18, nullptr, 0},
        {"array index too large",
         {{kPush, 0}, {kPush, 3}, {kArray, 3, 1}},
         0,
         0,
         "Index value 3 is out of range. Array length = 3, Element size = 1",
         2},
        {"array index negative",
         {{kPush, 0}, {kPush, -1}, {kArray, 3, 2}},
         0,
         0,
         "Index value -1 is out of range. Array length = 3, Element size = 2",
         2},
        {"assert holds", {{kPush, 4}, {kPush, 1}, {kAssert}}, 1, 4, nullptr, 0},
        {"assert fails", {{kPush, 0}, {kAssert}}, 0, 0, "Assertion failure", 1},
        {"jmpz taken", {{kPush, 0}, {kJmpz, 6}, {kPush, 1}, {kPush, 2}}, 1, 2, nullptr, 0},
        {"jmpz not taken", {{kPush, 1}, {kJmpz, 6}, {kPush, 1}, {kPush, 2}}, 2, 2, nullptr, 0},
        {"jmp", {{kJmp, 4}, {kPush, 1}, {kPush, 2}}, 1, 2, nullptr, 0},
        {"nop", {{kNop}, {kPush, 3}}, 1, 3, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Insn> code = c.code;
        code.push_back({kHalt});
        // A fresh program per case makes each case's code start at word 0, and its optimiser is
        // switched off here as well, so instructions keep the positions the rows expect.
        program = ProgramRef(new Program(context));  // jump targets count from 0
        program->setOptimiserEnabled(false);
        const int32_t start = emit(code);
        if (c.error != nullptr) {
            CodePosition where;
            EXPECT_EQ(errorOf(start, &state, &where), c.error);
            EXPECT_EQ(where, (CodePosition{10 * c.failing, 10 * c.failing + 5}));
            continue;
        }
        // Cleared so that only the query made by this case is counted.
        state.asked.clear();
        const int32_t depth = run(start);
        EXPECT_EQ(depth, c.depth);
        if (c.bound >= 0) {
            ASSERT_EQ(state.asked.size(), 1u);
            // The cexpr rows push clocks 1 and 2 first. The bound 3 then arrives as 7 with the
            // weak flag and as 6 with the strict flag.
            EXPECT_EQ(state.asked[0], std::make_tuple(1, 2, c.bound));
        }
        if (depth > 0) {
            EXPECT_EQ(program->intResult(depth), c.top);
        }
        // evaluate runs the code a second time. It must agree with the top word, including 0 for
        // the empty stack of the halt-alone row.
        EXPECT_EQ(program->evaluate(&state, start), c.top);
    }
}

TEST_F(Interpreter, ClockConstraintsAskTheStateForEncodedBounds) {
    state.clocks = {0.0, 5.0, 2.0, 0.0};
    const int32_t weak = emit({{kPush, 1}, {kPush, 2}, {kPush, 3}, {kCexpr, 0}, {kHalt}});
    const int32_t strict = emit({{kPush, 1}, {kPush, 2}, {kPush, 3}, {kCexpr, 1}, {kHalt}});
    // kCexpri carries clocks and bound as operands, so the query is (2, 1, 1) with no stack
    // traffic.
    const int32_t direct = emit({{kCexpri, 2, 1, 1}, {kHalt}});
    EXPECT_EQ(program->evaluate(&state, weak), 1);    // 5 - 2 <= 3
    EXPECT_EQ(program->evaluate(&state, strict), 0);  // 5 - 2 < 3 fails
    EXPECT_EQ(program->evaluate(&state, direct), 1);  // 2 - 5 <= 0
    using T = std::tuple<int32_t, int32_t, int32_t>;
    // Queries are recorded in program order, one for each constraint evaluated.
    EXPECT_EQ(state.asked, (std::vector<T>{{1, 2, 7}, {1, 2, 6}, {2, 1, 1}}));
    // Asking about bounds leaves the clock values untouched.
    EXPECT_EQ(state.clocks, (std::vector<double>{0.0, 5.0, 2.0, 0.0}));
}

// A function f(p) that stores 2p into r; the caller has a word below the call.
TEST_F(Interpreter, FunctionCalledTwiceReturnsEachTime) {
    const int32_t p = context->addInt("p", -100, 100, 0);
    const int32_t r = context->addInt("r", -100, 100, 1);
    const int32_t body = 2;  // after the jmp over it
    const int32_t f = context->addConstant(body);
    // A placeholder target; a jmp fills words 0 and 1, which is why the body starts at 2.
    emit({{kJmp, 0}});
    ASSERT_EQ(program->codeSize(), body);
    emit({{kPush, r}, {kLid, p}, {kPush, 2}, {kMult}, {kStore}, {kPop}, {kReturn}});
    const int32_t main = program->codeSize();
    // Word 1 is the jmp's operand, and it is patched once main's address is known.
    program->patch(1, main);
    emit({{kPush, 99},
          {kStoreIPop, p, 3},
          {kPush, f},
          {kCall},
          {kLid, r},
          {kStoreIPop, p, 4},
          {kPush, f},
          {kCall},
          {kLid, r},
          {kHalt}});
    const int32_t depth = run(0);
    // The 99 pushed before the calls survives both returns beneath the two loads of r: 99, then 6
    // for p = 3, then 8 for p = 4.
    ASSERT_EQ(depth, 3);
    EXPECT_EQ(program->intResult(1), 99);
    EXPECT_EQ(program->intResult(2), 6);
    EXPECT_EQ(program->intResult(3), 8);
}

TEST_F(Interpreter, VariableInstructions) {
    // b's range is [0,1] while a, c and d allow [0,10]. The range checks below rely on b being the
    // narrow one.
    const int32_t a = context->addInt("a", 0, 10, 0);
    context->addInt("b", 0, 1, 1);
    const int32_t c = context->addInt("c", 0, 10, 2);
    const int32_t d = context->addInt("d", 0, 10, 3);
    state.vars = {0, 0, 0, 4, 0, 0};

    // Store consumes the value but leaves the variable's id as the result.
    EXPECT_EQ(program->evaluate(&state, emit({{kPush, a}, {kPush, 7}, {kStore}, {kHalt}})), a);
    EXPECT_EQ(state.vars[0], 7);
    EXPECT_EQ(program->evaluate(&state, emit({{kStoreI, c, 9}, {kHalt}})), c);
    EXPECT_EQ(state.vars[2], 9);
    // The pop form leaves nothing, so depth is 0.
    EXPECT_EQ(run(emit({{kStoreIPop, c, 2}, {kHalt}})), 0);
    EXPECT_EQ(state.vars[2], 2);
    // loadN: the values of a, b, c over the id.
    const int32_t load = emit({{kPush, a}, {kLoadN, 3}, {kHalt}});
    // loadN replaces the id with three values, a = 7, b = 0 and c = 2, with a deepest.
    ASSERT_EQ(run(load), 3);
    EXPECT_EQ(program->intResult(1), 7);
    EXPECT_EQ(program->intResult(3), 2);
    // A count of 0 consumes the id and pushes nothing.
    EXPECT_EQ(run(emit({{kPush, a}, {kLoadN, 0}, {kHalt}})), 0);
    // assignN copies c, d into a, b in order: b refuses 4 after a took 2.
    EXPECT_EQ(errorOf(emit({{kPush, a}, {kPush, c}, {kAssignN, 2}, {kHalt}}), &state),
              "Assignment of value '4' to variable 'b' is out of range");
    // a already took c's value 2 before b refused 4, so partial assignments are not undone.
    EXPECT_EQ(state.vars[0], 2);
    // storeN assigns in order and stops at the first refusal.
    state.vars = {0, 0, 0, 0};
    EXPECT_EQ(errorOf(emit({{kPush, a}, {kPush, 5}, {kPush, 7}, {kPush, 1}, {kStoreN, 3}, {kHalt}}), &state),
              "Assignment of value '7' to variable 'b' is out of range");
    // a took 5, and b's refusal of 7 stopped the run before c was written.
    EXPECT_EQ(state.vars, (std::vector<int32_t>{5, 0, 0, 0}));
    EXPECT_EQ(program->evaluate(&state, emit({{kPush, a}, {kPush, 5}, {kPush, 1}, {kPush, 6}, {kStoreN, 3}, {kHalt}})),
              a);
    EXPECT_EQ(state.vars, (std::vector<int32_t>{5, 1, 6, 0}));
    EXPECT_EQ(errorOf(emit({{kStoreI, a, 11}, {kHalt}}), &state),
              "Assignment of value '11' to variable 'a' is out of range");
    EXPECT_EQ(errorOf(emit({{kStoreIPop, a, -1}, {kHalt}}), &state),
              "Assignment of value '-1' to variable 'a' is out of range");
    // increment through the range check.
    EXPECT_EQ(program->evaluate(&state, emit({{kPush, c}, {kPush, 3}, {kIncrement}, {kHalt}})), c);
    EXPECT_EQ(state.vars[2], 9);
    // From 9, adding 2 would give 11, so the increment is refused.
    EXPECT_EQ(errorOf(emit({{kPush, c}, {kPush, 2}, {kIncrement}, {kHalt}}), &state),
              "Increment variable 'c' is out of range");
    // compareN: (a, b) against (c, d).
    state.vars = {5, 1, 5, 1};
    const int32_t compare = emit({{kPush, a}, {kPush, c}, {kCompareN, 2}, {kHalt}});
    // Both pairs are (5, 1), so the comparison gives 1.
    EXPECT_EQ(program->evaluate(&state, compare), 1);
    state.vars[3] = 0;
    EXPECT_EQ(program->evaluate(&state, compare), 0);
    // Comparing zero pairs finds no difference and gives 1.
    EXPECT_EQ(program->evaluate(&state, emit({{kPush, a}, {kPush, c}, {kCompareN, 0}, {kHalt}})), 1);
    (void)d;
}

TEST_F(Interpreter, ClockInstructions) {
    const int32_t x = context->addClock("x", 1);
    const int32_t y = context->addClock("y", 2);
    state.clocks = {0.0, 1.5, 2.5, 0.0};
    // clockLoad of clock 2 stored into x.
    run(emit({{kPush, x}, {kPush, 2}, {kClockLoad}, {kClockStore}, {kHalt}}));
    // clockLoad pushes clock 2's value 2.5, and clockStore writes it into x at index 1.
    EXPECT_EQ(state.clocks[1], 2.5);
    state.clocks = {0.0, 1.5, 2.5, 0.0};
    run(emit({{kPush, y}, {kPush, 1}, {kClockCopy}, {kHalt}}));
    EXPECT_EQ(state.clocks[2], 1.5);
    state.clocks = {0.0, 1.5, 2.5, 7.0};
    // clockLoadN of clocks 2, 3 into x, y: x[0] is the deepest.
    run(emit({{kPush, x}, {kPush, 2}, {kClockLoadN, 2}, {kClockStoreN, 2}, {kHalt}}));
    // Clocks 2 and 3 (2.5 and 7.0) land in x and y, and the last slot is left unchanged.
    EXPECT_EQ(state.clocks, (std::vector<double>{0.0, 2.5, 7.0, 7.0}));
    state.copies.clear();
    run(emit({{kPush, y}, {kPush, x}, {kClockCopyN, 1}, {kHalt}}));
    // clockCopyN reports the copy to the state as (destination, source) = (y, x) instead of moving
    // values itself.
    EXPECT_EQ(state.copies, (std::vector<std::pair<int32_t, int32_t>>{{2, 1}}));
    // A symbolic state refuses clock values with its own error.
    TestState symbolic(TestState::Kind::Symbolic);
    EXPECT_EQ(errorOf(emit({{kPush, 1}, {kClockLoad}, {kHalt}}), &symbolic), "Clock values are not known");
}

TEST_F(Interpreter, DoubleFlagOnStatesThatAreNotConcrete) {
    // int2Double raises the flag before the dpush, so the sum 1 + 2.5 = 3.5 is computed on every
    // kind of state.
    const int32_t sum = emit({{kPush, 1}, {kInt2Double}, dpush(2.5), {kDoublePlus}, {kDoubleRet}, {kHalt}});
    const int32_t plain = emit({dpush(2.5), {kDoubleRet}, {kHalt}});
    const int32_t compare = emit({dpush(1.0), dpush(2.0), {kDoubleLT}, {kHalt}});
    for (auto kind : {TestState::Kind::Symbolic, TestState::Kind::Discrete, TestState::Kind::Concrete}) {
        TestState s(kind);
        const bool concrete = kind == TestState::Kind::Concrete;
        SCOPED_TRACE(static_cast<int>(kind));
        s.doubleRet = 9.0;
        run(sum, &s);
        EXPECT_EQ(s.doubleRet, 3.5);  // int2Double sets the flag
        // Without the flag the push is skipped: doubleRet of an empty stack stores 0.
        s.doubleRet = 9.0;
        run(plain, &s);
        EXPECT_EQ(s.doubleRet, concrete ? 2.5 : 0.0);
        // Off concrete states both pushes are skipped, and the comparison reads 0.0 < 0.0, which
        // gives 0.
        EXPECT_EQ(program->evaluate(&s, compare), concrete ? 1 : 0);
    }
    // With no state the flag is set.
    ASSERT_EQ(run(plain, nullptr), 0);
    ASSERT_EQ(program->doubleResults().size(), 0u);
    ASSERT_EQ(run(emit({dpush(2.5), dpush(1.5), {kHalt}}), nullptr), 0);
    ASSERT_EQ(program->doubleResults().size(), 2u);
    // Both doubles remain on the double stack, with the last push at index 1.
    EXPECT_EQ(program->doubleResults()[1], 1.5);
}

// On a symbolic state a double variable's load is skipped, so operations after
// an int2Double find fewer operands than they take: they read 0.0 for the
// missing ones and never leave the double stack.
TEST_F(Interpreter, MissingDoubleOperandsReadZero) {
    const int32_t d = context->addDouble("d", 0);
    context->addDouble("e", 1);
    context->addDouble("f", 2);
    TestState s(TestState::Kind::Symbolic);
    s.floats = {5.0, 5.0, 5.0};
    // d's load is skipped, so kDoubleLT compares a missing 0.0 with 1.0 and gives 1.
    EXPECT_EQ(program->evaluate(&s, emit({{kPush, d}, {kDoubleLoad}, {kPush, 1}, {kInt2Double}, {kDoubleLT}, {kHalt}})),
              1);
    // The 2.0 survives the plus with a missing 0.0, the mul by a missing 0.0 gives 0.0, and
    // negating that gives -0.0.
    run(emit({{kPush, 2}, {kInt2Double}, {kDoublePlus}, {kDoubleMul}, {kDoubleNeg}, {kDoubleRet}, {kHalt}}), &s);
    EXPECT_EQ(s.doubleRet, -0.0);
    run(emit({{kPush, d}, {kPush, 1}, {kInt2Double}, {kDoubleStoreN, 3}, {kPop}, {kDoubleRet}, {kHalt}}), &s);
    EXPECT_EQ(s.doubleRet, 0.0);
    // Only 1.0 was on the double stack, so it goes to f, the last target, while the missing values
    // 0.0 fill d and e.
    EXPECT_EQ(s.floats, (std::vector<double>{0.0, 0.0, 1.0}));
}

TEST_F(Interpreter, DoubleInstructions) {
    const int32_t d = context->addDouble("d", 0);
    const int32_t e = context->addDouble("e", 1);
    state.floats = {1.25, -2.0, 0, 0};
    const struct {
        const char* name;
        std::vector<Insn> code;  // doubleRet, halt appended
        double expected;
    } cases[] = {
        {"plus", {dpush(1.5), dpush(2.0), {kDoublePlus}}, 3.5},
        {"minus", {dpush(1.5), dpush(2.0), {kDoubleMinus}}, -0.5},
        {"mul", {dpush(1.5), dpush(2.0), {kDoubleMul}}, 3.0},
        {"div", {dpush(1.5), dpush(2.0), {kDoubleDiv}}, 0.75},
        {"neg", {dpush(1.5), {kDoubleNeg}}, -1.5},
        {"load", {{kPush, d}, {kDoubleLoad}}, 1.25},
        {"rational", {{kPush, 3}, {kPush, 4}, {kRational2Double}}, 0.75},
        {"cos", {dpush(0.0), {kDoubleCos}}, 1.0},
        {"sin", {dpush(0.0), {kDoubleSin}}, 0.0},
        {"exp", {dpush(0.0), {kDoubleExp}}, 1.0},
        {"ln", {dpush(1.0), {kDoubleLn}}, 0.0},
        {"log", {dpush(1000.0), {kDoubleLog}}, std::log(1000.0) / 2.302585092994046},
        {"sqrt", {dpush(2.25), {kDoubleSqrt}}, 1.5},
        {"pow", {dpush(-2.0), dpush(3.0), {kDoublePow}}, -8.0},
        {"int power", {dpush(2.0), {kPush, 10}, {kDoubleInt}}, 1024.0},
        {"negative int power", {dpush(2.0), {kPush, -2}, {kDoubleInt}}, 0.25},
        {"int power zero", {dpush(0.0), {kPush, 0}, {kDoubleInt}}, 1.0},
        {"int power INT_MIN", {dpush(2.0), {kPush, INT_MIN}, {kDoubleInt}}, 0.0},
        {"int power INT_MIN of one", {dpush(1.0), {kPush, INT_MIN}, {kDoubleInt}}, 1.0},
        {"fabs", {dpush(-1.5), {kDoubleFAbs}}, 1.5},
        {"ceil", {dpush(-1.5), {kDoubleCeil}}, -1.0},
        {"floor", {dpush(-1.5), {kDoubleFloor}}, -2.0},
        {"min", {dpush(1.0), dpush(-1.0), {kDoubleMin}}, -1.0},
        {"max", {dpush(1.0), dpush(-1.0), {kDoubleMax}}, 1.0},
        {"min keeps x when unordered", {dpush(1.0), dpush(std::nan("")), {kDoubleMin}}, 1.0},
        {"max keeps x when unordered", {dpush(1.0), dpush(std::nan("")), {kDoubleMax}}, 1.0},
        {"random of zero", {dpush(0.0), {kDoubleRandom}}, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Insn> code = c.code;
        code.push_back({kDoubleRet});
        code.push_back({kHalt});
        // The marker 99.0 shows a case that never writes doubleRet.
        state.doubleRet = 99.0;
        // Results travel through doubleRet, so the integer stack is empty at halt.
        EXPECT_EQ(run(emit(code)), 0);
        EXPECT_DOUBLE_EQ(state.doubleRet, c.expected);
    }
    // Random draws lie in [0, x).
    const int32_t random = emit({dpush(4.0), {kDoubleRandom}, {kDoubleRet}, {kHalt}});
    // A single draw could fall in range by chance, so fifty draws are checked.
    for (int k = 0; k < 50; ++k) {
        run(random);
        EXPECT_GE(state.doubleRet, 0.0);
        EXPECT_LT(state.doubleRet, 4.0);
    }
    // Comparisons push integers.
    EXPECT_EQ(program->evaluate(&state, emit({dpush(1.0), dpush(1.0), {kDoubleEQ}, {kHalt}})), 1);
    EXPECT_EQ(program->evaluate(&state, emit({dpush(1.0), dpush(1.0), {kDoubleLT}, {kHalt}})), 0);
    EXPECT_EQ(program->evaluate(&state, emit({dpush(1.0), dpush(1.0), {kDoubleLE}, {kHalt}})), 1);
    // NaN compares unordered, so <= is false.
    EXPECT_EQ(program->evaluate(&state, emit({dpush(std::nan("")), dpush(1.0), {kDoubleLE}, {kHalt}})), 0);
    // Stores and copies.
    EXPECT_EQ(program->evaluate(&state, emit({{kPush, e}, dpush(0.5), {kDoubleStore}, {kHalt}})), e);
    EXPECT_EQ(state.floats[1], 0.5);
    run(emit({{kPush, d}, dpush(3.0), dpush(4.0), {kDoubleStoreN, 2}, {kHalt}}));
    EXPECT_EQ(state.floats[0], 3.0);
    EXPECT_EQ(state.floats[1], 4.0);
    // AssignN copies d's 3.0, written by the storeN above, into e.
    run(emit({{kPush, e}, {kPush, d}, {kDoubleAssignN, 1}, {kHalt}}));
    EXPECT_EQ(state.floats[1], 3.0);
    // Both d and e now hold 3.0, so their sum is 6.0.
    run(emit({{kPush, d}, {kDoubleLoadN, 2}, {kDoublePlus}, {kDoubleRet}, {kHalt}}));
    EXPECT_EQ(state.doubleRet, 6.0);
}

TEST_F(Interpreter, DoubleErrors) {
    const struct {
        std::vector<Insn> code;
        const char* message;
    } cases[] = {
        {{dpush(1.0), dpush(1e-17), {kDoubleDiv}}, "Division by zero"},
        {{dpush(1.0), dpush(-0.0), {kDoubleDiv}}, "Division by zero"},
        {{{kPush, 1}, {kPush, 0}, {kRational2Double}}, "Division by zero"},
        {{dpush(-2.0), dpush(0.5), {kDoublePow}}, "Bad values for pow"},
        {{dpush(0.0), {kDoubleLn}}, "Log of non-positive number"},
        {{dpush(-1.0), {kDoubleLog}}, "Log of non-positive number"},
        {{dpush(-1.0), {kDoubleSqrt}}, "Sqrt of negative number"},
    };
    for (const auto& c : cases) {
        std::vector<Insn> code = c.code;
        code.push_back({kHalt});
        CodePosition where;
        // Each dpush counts as one instruction, so the last instruction of a three-instruction
        // case has index 2 and span {20, 25}.
        const int32_t failing = static_cast<int32_t>(c.code.size()) - 1;
        EXPECT_EQ(errorOf(emit(code), &state, &where), c.message);
        EXPECT_EQ(where, (CodePosition{10 * failing, 10 * failing + 5}));
    }
    // NaN divides and passes sqrt.
    run(emit({dpush(1.0), dpush(std::nan("")), {kDoubleDiv}, {kDoubleSqrt}, {kDoubleRet}, {kHalt}}));
    EXPECT_TRUE(std::isnan(state.doubleRet));
}

}  // namespace

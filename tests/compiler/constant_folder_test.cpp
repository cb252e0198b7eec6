/*
 * Tests the folding that a Program does as instructions are emitted with its optimiser on. Most
 * tests emit a sequence, decode the code the Program kept and compare it with the expected
 * instructions. Others check when a fold fails with CannotEvaluateExpression and where it points.
 * The rest check what bounds the folding window: blocks, halt and return, mark and truncate, and
 * nop placeholders. Further tests cover the growth of the integer stack, code positions after
 * folding, and the optimiser switch taken from the environment switches.
 */
#include "bytecode_testing.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

using namespace bytecode_testing;

namespace {

// The TestContext outlives every Program the fixture makes, so constants and variables a test adds
// to it stay valid for each fresh Program that folded() builds.
class ConstantFolder : public ::testing::Test {
protected:
    ConstantFolder() : context(new TestContext), program(new Program(context)) { program->setOptimiserEnabled(true); }
    // Each call starts a new Program, so code from an earlier case never sits in the window and
    // folds with the new code; the result is the decoded code that survived folding.
    std::vector<Insn> folded(const std::vector<Insn>& code) {
        program = ProgramRef(new Program(context));
        program->setOptimiserEnabled(true);
        emitAll(*program, code);
        return decode(*program);
    }
    // Returns the message of the CannotEvaluateExpression thrown while folding and stores its
    // position in `where` when given; returns an empty string when the code folds without error.
    std::string foldError(const std::vector<Insn>& code, CodePosition* where = nullptr) {
        try {
            folded(code);
        } catch (const CannotEvaluateExpression& e) {
            if (where) *where = e.getPosition();
            // Errors raised while folding are expected to carry index -1.
            EXPECT_EQ(e.getIndex(), -1);
            return e.what();
        }
        return "";
    }

    base::ObjectRef<TestContext> context;
    ProgramRef program;
};

TEST_F(ConstantFolder, Rules) {
    // Loads of k fold to its value, 42, while v is a variable over 0..9 whose loads must stay; the
    // constant added with the second argument true is expected never to fold.
    const int32_t k = context->addConstant(42);
    const int32_t v = context->addInt("v", 0, 9, 0);
    const int32_t dynamicConstant = context->addConstant(5, true);
    // In these cases 65536 * 65536 = 2^32 wraps to 0 in 32 bits. Integer division, remainder and
    // shift stay for run time. kArray 4, 2 turns index 1 into an offset of 2, so a constant base
    // folds as 10 + 2 = 12, while index 4, not below 4, stays unfolded. The identities need the
    // variable's own instruction before the constant.
    const struct {
        const char* name;
        std::vector<Insn> code;
        std::vector<Insn> expected;
    } cases[] = {
        {"integer operation", {{kPush, 2}, {kPush, 3}, {kPlus}}, {{kPush, 5}}},
        {"wrapping product", {{kPush, 65536}, {kPush, 65536}, {kMult}}, {{kPush, 0}}},
        {"comparison", {{kPush, 2}, {kPush, 3}, {kLe}}, {{kPush, 1}}},
        {"division never folds", {{kPush, 7}, {kPush, 0}, {kDiv}}, {{kPush, 7}, {kPush, 0}, {kDiv}}},
        {"remainder never folds", {{kPush, 7}, {kPush, 2}, {kMod}}, {{kPush, 7}, {kPush, 2}, {kMod}}},
        {"shift never folds", {{kPush, 1}, {kPush, 3}, {kBlsh}}, {{kPush, 1}, {kPush, 3}, {kBlsh}}},
        {"cascade", {{kPush, 1}, {kPush, 2}, {kPush, 3}, {kMult}, {kPlus}}, {{kPush, 7}}},
        {"cexpr weak", {{kPush, 1}, {kPush, 2}, {kPush, 3}, {kCexpr, 0}}, {{kCexpri, 1, 2, 7}}},
        {"cexpr strict", {{kPush, 1}, {kPush, 2}, {kPush, 3}, {kCexpr, 1}}, {{kCexpri, 1, 2, 6}}},
        {"rational", {{kPush, 3}, {kPush, 4}, {kRational2Double}}, {dpush(0.75)}},
        {"swap", {{kPush, 3}, {kLid, v}, {kSwap}}, {{kLid, v}, {kPush, 3}}},
        {"store", {{kPush, v}, {kPush, 4}, {kStore}}, {{kStoreI, v, 4}}},
        {"store and pop", {{kPush, v}, {kPush, 4}, {kStore}, {kPop}}, {{kStoreIPop, v, 4}}},
        {"double negation", {{kLid, v}, {kPush, 1}, {kLt}, {kNot}, {kNot}}, {{kLid, v}, {kPush, 1}, {kLt}}},
        {"double pair", {dpush(1.5), dpush(2.0), {kDoubleMul}}, {dpush(3.0)}},
        {"double min", {dpush(1.5), dpush(-2.0), {kDoubleMin}}, {dpush(-2.0)}},
        {"pow by one", {{kLid, v}, {kInt2Double}, dpush(1.0), {kDoublePow}}, {{kLid, v}, {kInt2Double}}},
        {"pow by half",
         {{kLid, v}, {kInt2Double}, dpush(0.5), {kDoublePow}},
         {{kLid, v}, {kInt2Double}, {kDoubleSqrt}}},
        {"pow by integer",
         {{kLid, v}, {kInt2Double}, dpush(3.0), {kDoublePow}},
         {{kLid, v}, {kInt2Double}, {kPush, 3}, {kDoubleInt}}},
        {"pow by a huge integral double stays",
         {{kLid, v}, {kInt2Double}, dpush(1e300), {kDoublePow}},
         {{kLid, v}, {kInt2Double}, dpush(1e300), {kDoublePow}}},
        {"times one", {{kLid, v}, {kInt2Double}, dpush(1.0), {kDoubleDiv}}, {{kLid, v}, {kInt2Double}}},
        {"plus zero", {{kLid, v}, {kInt2Double}, dpush(-0.0), {kDoublePlus}}, {{kLid, v}, {kInt2Double}}},
        {"identities need a third instruction", {dpush(1.0), {kDoubleMul}}, {dpush(1.0), {kDoubleMul}}},
        {"tiny divisor is left to run time",
         {dpush(1.0), dpush(1e-17), {kDoubleDiv}},
         {dpush(1.0), dpush(1e-17), {kDoubleDiv}}},
        {"load becomes lid", {{kPush, v}, {kLoad}}, {{kLid, v}}},
        {"lid of a constant", {{kPush, k}, {kLoad}}, {{kPush, 42}}},
        {"lid of a dynamic constant stays", {{kLid, dynamicConstant}}, {{kLid, dynamicConstant}}},
        {"uminus", {{kPush, INT_MIN}, {kUminus}}, {{kPush, INT_MIN}}},
        {"not", {{kPush, 0}, {kNot}}, {{kPush, 1}}},
        {"plus zero integer", {{kLid, v}, {kPush, 0}, {kMinus}}, {{kLid, v}}},
        {"times one integer", {{kLid, v}, {kPush, 1}, {kMult}}, {{kLid, v}}},
        {"array index in range", {{kLid, v}, {kPush, 1}, {kArray, 4, 2}}, {{kLid, v}, {kPush, 2}, {kPlus}}},
        {"array index out of range", {{kLid, v}, {kPush, 4}, {kArray, 4, 2}}, {{kLid, v}, {kPush, 4}, {kArray, 4, 2}}},
        {"constant array element", {{kPush, 10}, {kPush, 1}, {kArray, 4, 2}}, {{kPush, 12}}},
        {"copy", {{kPush, 3}, {kCopy}}, {{kPush, 3}, {kPush, 3}}},
        {"int2Double", {{kPush, 3}, {kInt2Double}}, {dpush(3.0)}},
        {"load store", {{kPush, v}, {kLid, v}, {kLoad}, {kStore}}, {{kPush, v}, {kLid, v}, {kAssignN, 1}}},
        {"double load store",
         {{kLid, v}, {kLid, v}, {kDoubleLoad}, {kDoubleStore}},
         {{kLid, v}, {kLid, v}, {kDoubleAssignN, 1}}},
        {"clock copy", {{kLid, v}, {kLid, v}, {kClockLoad}, {kClockStore}}, {{kLid, v}, {kLid, v}, {kClockCopy}}},
        {"loadN storeN", {{kLid, v}, {kLid, v}, {kLoadN, 3}, {kStoreN, 3}}, {{kLid, v}, {kLid, v}, {kAssignN, 3}}},
        {"loadN storeN of other sizes",
         {{kLid, v}, {kLid, v}, {kLoadN, 3}, {kStoreN, 2}},
         {{kLid, v}, {kLid, v}, {kLoadN, 3}, {kStoreN, 2}}},
        {"double loadN storeN",
         {{kLid, v}, {kLid, v}, {kDoubleLoadN, 2}, {kDoubleStoreN, 2}},
         {{kLid, v}, {kLid, v}, {kDoubleAssignN, 2}}},
        {"clock loadN storeN",
         {{kLid, v}, {kLid, v}, {kClockLoadN, 2}, {kClockStoreN, 2}},
         {{kLid, v}, {kLid, v}, {kClockCopyN, 2}}},
        {"loadN of one", {{kLid, v}, {kLid, v}, {kLoadN, 1}, {kStoreN, 1}}, {{kLid, v}, {kLid, v}, {kAssignN, 1}}},
        {"functions", {dpush(4.0), {kDoubleSqrt}, {kDoubleLn}}, {dpush(std::log(2.0))}},
        {"floor", {dpush(-1.5), {kDoubleFloor}}, {dpush(-2.0)}},
        {"negation is not folded", {dpush(1.5), {kDoubleNeg}}, {dpush(1.5), {kDoubleNeg}}},
    };
    // SCOPED_TRACE tags each failure with the case name, since all the cases share one test.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Insn> got = folded(c.code);
        EXPECT_EQ(got.size(), c.expected.size());
        // Only the common prefix is compared, so a length mismatch, already reported above, never
        // indexes past the shorter vector.
        for (size_t i = 0; i < std::min(got.size(), c.expected.size()); ++i) {
            // Instructions are compared with == inside EXPECT_TRUE, and the message prints the
            // opcode and first operand that were produced.
            EXPECT_TRUE(got[i] == c.expected[i])
                << "instruction " << i << ": opcode " << got[i].op << " operand " << got[i].a;
        }
    }
}

TEST_F(ConstantFolder, LoadStoreMergesIntoAssignN) {
    const int32_t v = context->addInt("v", 0, 9, 0);
    const std::vector<Insn> got = folded({{kLid, v}, {kCopy}, {kLoad}, {kStore}});
    // lid v, copy, load, store: copy is no push, so load, store merges.
    ASSERT_EQ(got.size(), 3u);
    // lid v and copy stay as the first two instructions, and the load and store become this single
    // third one.
    EXPECT_TRUE(got[2] == (Insn{kAssignN, 1}));
}

// Each case expects the message and the position of the error. Only the rational division reports
// {0, 5}; the double cases report kWholeText.
TEST_F(ConstantFolder, CompileTimeErrors) {
    const struct {
        std::vector<Insn> code;
        const char* message;
        CodePosition where;
    } cases[] = {
        {{{kPush, 7}, {kPush, 0}, {kRational2Double}}, "Division by zero", {0, 5}},
        {{dpush(1.0), dpush(0.0), {kDoubleDiv}}, "Division by zero", {0, kWholeText}},
        {{dpush(1.0), dpush(-0.0), {kDoubleDiv}}, "Division by zero", {0, kWholeText}},
        {{dpush(-2.0), dpush(0.5), {kDoublePow}}, "Bad value for pow", {0, kWholeText}},
        {{dpush(0.0), {kDoubleLn}}, "ln of non-positive", {0, kWholeText}},
        {{dpush(-1.0), {kDoubleLog}}, "log of non-positive", {0, kWholeText}},
        {{dpush(-1.0), {kDoubleSqrt}}, "sqrt of negative", {0, kWholeText}},
    };
    for (const auto& c : cases) {
        // A fresh position per case, so a case that throws nothing cannot pass with the previous
        // case's position.
        CodePosition where;
        EXPECT_EQ(foldError(c.code, &where), c.message);
        EXPECT_EQ(where, c.where);
    }
}

// 6 words is push 7 (2), push 0 (2), div (1) and halt (1), so nothing was folded away; the
// division by zero only throws when the code runs.
TEST_F(ConstantFolder, DivisionByConstantZeroFailsOnlyWhenRun) {
    emitAll(*program, {{kPush, 7}, {kPush, 0}, {kDiv}, {kHalt}});
    EXPECT_EQ(program->codeSize(), 6);
    EXPECT_THROW(program->execute(nullptr, 0), CannotEvaluateExpression);
}

// push 2, push 3 and plus keep their 2 + 2 + 1 = 5 words when the optimiser is off.
TEST_F(ConstantFolder, OptimiserOffKeepsTheCode) {
    program->setOptimiserEnabled(false);
    emitAll(*program, {{kPush, 2}, {kPush, 3}, {kPlus}});
    EXPECT_EQ(program->codeSize(), 5);
}

// A block started between the pushes keeps push 2 out of the window, so push 3 and plus have one
// constant only and keep their 5 words. In the second block all three fold into push 5, two words
// from `start`.
TEST_F(ConstantFolder, BlocksBoundTheWindow) {
    program->emit({0, 1}, kPush, 2);
    program->startBlock();
    program->emit({0, 1}, kPush, 3);
    program->emit({0, 1}, kPlus);
    EXPECT_EQ(program->codeSize(), 5);

    program->startBlock();
    const int32_t start = program->codeSize();
    program->emit({0, 1}, kPush, 2);
    program->emit({0, 1}, kPush, 3);
    program->emit({0, 1}, kPlus);
    EXPECT_EQ(program->codeSize(), start + 2);
    EXPECT_EQ(program->opcodeAt(start), kPush);
    EXPECT_EQ(*program->codeAt(start + 1), 5);
}

// After halt and after return the window is empty, so code emitted next cannot fold with the code
// before them.
TEST_F(ConstantFolder, HaltAndReturnEndTheWindow) {
    program->emit({0, 1}, kPush, 2);
    program->emit({0, 1}, kHalt);
    EXPECT_TRUE(program->foldingWindow().empty());
    program->emit({0, 1}, kPush, 3);
    program->emit({0, 1}, kReturn);
    EXPECT_TRUE(program->foldingWindow().empty());
}

// mark returns the code size and empties the window, and truncate puts both back. The plus emitted
// afterwards still folds 2 + 3 into a two-word push 5. A second truncate, to 0, throws Bug.
TEST_F(ConstantFolder, MarkAndTruncateRestoreCodeAndWindow) {
    program->emit({0, 1}, kPush, 2);
    program->emit({0, 1}, kPush, 3);
    const std::vector<int32_t> window = program->foldingWindow();
    const int32_t at = program->mark();
    EXPECT_TRUE(program->foldingWindow().empty());
    program->emit({0, 1}, kPush, 9);
    program->emit({0, 1}, kHalt);
    program->truncate(at);
    EXPECT_EQ(program->codeSize(), at);
    EXPECT_EQ(program->foldingWindow(), window);
    program->emit({0, 1}, kPlus);  // folds with the two pushes before the mark
    EXPECT_EQ(program->codeSize(), 2);
    EXPECT_EQ(*program->codeAt(1), 5);
    EXPECT_THROW(program->truncate(0), Bug);
}

// After push 2 (words 0 and 1), three nops start at 2 and each is in the window. Patching address
// 2 to jmp and its operand at 3 leaves {2, 4}. The nops take the position given to emitNops, {3,
// 4}.
TEST_F(ConstantFolder, EmitNopsStartsAWindowOfPlaceholders) {
    program->emit({0, 1}, kPush, 2);
    const int32_t at = program->emitNops({3, 4}, 3);
    EXPECT_EQ(at, 2);
    EXPECT_EQ(program->codeSize(), 5);
    EXPECT_EQ(program->foldingWindow(), (std::vector<int32_t>{2, 3, 4}));
    program->patchOpcode(at, kJmp);
    program->patch(at + 1, 5);
    EXPECT_EQ(program->opcodeAt(at), kJmp);
    EXPECT_EQ(program->foldingWindow(), (std::vector<int32_t>{2, 4}));  // 3 is an operand now
    EXPECT_EQ(program->positionAt(at + 2), (CodePosition{3, 4}));
}

// With folding off, 1023 pushes set the estimate and capacity to 1024. The push after the run
// grows the capacity to 2050, and words pushed before the growth read back unchanged: index 1023
// holds 1022, index 500 holds 499.
TEST_F(ConstantFolder, ThousandthPushGrowsTheIntegerStack) {
    program->setOptimiserEnabled(false);
    for (int k = 0; k < 1023; ++k) program->emit({0, 0}, kPush, k);
    EXPECT_EQ(program->intEstimate(), 1024);
    EXPECT_EQ(program->intCapacity(), 1024);
    program->emit({0, 0}, kHalt);
    ASSERT_EQ(program->execute(nullptr, 0), 1023);
    program->emit({0, 0}, kPush, 1);
    EXPECT_EQ(program->intCapacity(), 2050);
    EXPECT_EQ(program->intResult(1023), 1022);  // words already on the stack survive
    EXPECT_EQ(program->intResult(500), 499);
}

// The three pushes and cexpr fold into one four-word cexpri at addresses 0..3, while push 4, plus
// and halt stay, for 4 instructions. Every address, operand words included, must answer
// positionAt, and the folded instruction's operand at 3 keeps the position of its start.
TEST_F(ConstantFolder, FoldedCodeKeepsPositionsInStep) {
    emitAll(*program, {{kPush, 1}, {kPush, 2}, {kPush, 3}, {kCexpr, 0}, {kPush, 4}, {kPlus}, {kHalt}});
    EXPECT_EQ(decode(*program).size(), 4u);
    for (int32_t a = 0; a < program->codeSize(); ++a) (void)program->positionAt(a);
    EXPECT_EQ(program->positionAt(0), (CodePosition{0, 5}));
    EXPECT_EQ(program->positionAt(3), (CodePosition{0, 5}));
}

// The optimiser switch comes from the environment switches the engine read at
// start-up: off when disableOptimiser is set, on by default.
TEST(OptimiserSwitch, FollowsTheEnvironmentSwitches) {
    // Both with default switches and with none passed the optimiser is on. With disableOptimiser
    // set, the same 2 + 3 keeps its 5 words.
    base::ObjectRef<TestContext> context(new TestContext);
    base::EnvironmentSwitches switches;
    EXPECT_TRUE(ProgramRef(new Program(context, switches))->optimiserEnabled());
    EXPECT_TRUE(ProgramRef(new Program(context))->optimiserEnabled());
    switches.disableOptimiser = true;
    ProgramRef program(new Program(context, switches));
    EXPECT_FALSE(program->optimiserEnabled());
    emitAll(*program, {{kPush, 2}, {kPush, 3}, {kPlus}});
    EXPECT_EQ(program->codeSize(), 5);
}

}  // namespace

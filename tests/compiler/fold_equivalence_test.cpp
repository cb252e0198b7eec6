// Folding never changes what code computes: random well-formed instruction
// sequences (fixed seed) run once as emitted and once folded, on equal
// concrete states and with no state. Either both fail (a compile-time error of
// the folder counts as failing) or both leave the same integer words, the
// same variables and the same double result. Doubles are compared exactly,
// except that pow by an integer becomes repeated multiplication and may differ
// in the last bits (relative 1e-12).
#include "bytecode_testing.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <optional>
#include <random>

using namespace bytecode_testing;

namespace {

// Builds random instruction sequences that are well formed on the stack: each generated expression
// pushes one value of its kind, and each statement ends with kPop. Every draw comes from the
// shared generator rng_, so one seed fixes both the code and the test's initial states.
class CodeGenerator {
public:
    CodeGenerator(std::mt19937& rng, int32_t constantId, int32_t firstVar, int32_t doubleVar)
        : rng_(rng), constantId_(constantId), firstVar_(firstVar), doubleVar_(doubleVar) {}

    // A program is zero to two statements, then one integer expression of depth 1 to 4, then, half
    // the time, a double expression returned by kDoubleRet, and finally kHalt. code_ is cleared
    // first, so each call returns a fresh sequence.
    std::vector<Insn> program() {
        code_.clear();
        const int statements = pick(0, 2);
        for (int k = 0; k < statements; ++k) statement();
        intExpr(pick(1, 4));
        if (pick(0, 1)) {
            doubleExpr(pick(1, 3));
            code_.push_back({kDoubleRet});
        }
        code_.push_back({kHalt});
        return code_;
    }

private:
    // Both bounds are inclusive: pick(0, 2) yields 0, 1 or 2.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    // One draw in three is a raw 32-bit value. The others come from the table, which holds the
    // extremes, small signs and the shift widths around 32.
    int32_t intConstant() {
        static const int32_t special[] = {0, 1, -1, 2, 3, 31, 32, 33, INT_MIN, INT_MAX, -7, 65536};
        if (pick(0, 2) == 0) return static_cast<int32_t>(rng_());
        return special[pick(0, 11)];
    }
    // One draw in three is uniform in [-100, 100). The others come from the table, which holds
    // signed zeros, a value far below 1 and small integers.
    double doubleConstant() {
        static const double special[] = {0.0, -0.0, 1.0, 0.5, 2.0, 3.0, -2.0, -1.5, 1e-17, 10.0};
        if (pick(0, 2) == 0) return std::uniform_real_distribution<double>(-100.0, 100.0)(rng_);
        return special[pick(0, 9)];
    }
    // firstVar_ is the first of three consecutive integer variable ids.
    int32_t variable() { return firstVar_ + pick(0, 2); }

    // The target's id is pushed before the value, so kStore, kDoubleStore and kIncrement find the
    // target below the value. The trailing kPop drops what is left, so statements do not change
    // the final stack depth.
    void statement() {
        switch (pick(0, 3)) {
        case 0:  // v = e;
            code_.push_back({kPush, variable()});
            intExpr(2);
            code_.push_back({kStore});
            code_.push_back({kPop});
            break;
        case 1:  // v = w;
            code_.push_back({kPush, variable()});
            code_.push_back({kPush, variable()});
            code_.push_back({kLoad});
            code_.push_back({kStore});
            code_.push_back({kPop});
            break;
        case 2:  // d = e;
            code_.push_back({kPush, doubleVar_});
            doubleExpr(2);
            code_.push_back({kDoubleStore});
            code_.push_back({kPop});
            break;
        default:  // v += c;
            code_.push_back({kPush, variable()});
            code_.push_back({kPush, pick(-2, 2)});
            code_.push_back({kIncrement});
            code_.push_back({kPop});
            break;
        }
    }

    // depth counts the levels left, and at zero a leaf is emitted. Four choices in ten are a plain
    // binary operator, with pick(0, 16) covering all 17 entries of binary.
    void intExpr(int depth) {
        if (depth <= 0) return intLeaf();
        static const int32_t binary[] = {kPlus, kMinus, kMult, kDiv, kMod, kBand, kBor, kBxor, kBlsh,
                                         kBrsh, kAnd,   kXor,  kLt,  kLe,  kEq,   kMin, kMax};
        switch (pick(0, 9)) {
        case 0:
        case 1:
        case 2:
        case 3:
            intExpr(depth - 1);
            intExpr(depth - 1);
            code_.push_back({binary[pick(0, 16)]});
            break;
        case 4:
            intExpr(depth - 1);
            code_.push_back({pick(0, 1) ? kUminus : kNot});
            break;
        // Duplicating one operand gives the folder identities such as e - e and e == e to meet.
        case 5:  // e, copy, op
            intExpr(depth - 1);
            code_.push_back({kCopy});
            code_.push_back({binary[pick(0, 16)]});
            break;
        case 6:  // a, b, swap, op
            intExpr(depth - 1);
            intExpr(depth - 1);
            code_.push_back({kSwap});
            code_.push_back({binary[pick(0, 16)]});
            break;
        // The base is a pushed constant from 0 to 50, and only the index is computed. The two
        // operands of kArray are drawn from 1..5 and 1..3.
        case 7: {  // base, index, array
            code_.push_back({kPush, pick(0, 50)});
            intExpr(depth - 1);
            code_.push_back({kArray, pick(1, 5), pick(1, 3)});
            break;
        }
        // The clock numbers range over 0..3, matching the four clocks that the test places in each
        // initial state.
        case 8:  // clock test
            code_.push_back({kPush, pick(0, 3)});
            code_.push_back({kPush, pick(0, 3)});
            intExpr(depth - 1);
            code_.push_back({kCexpr, pick(0, 1)});
            break;
        default: {
            static const int32_t compare[] = {kDoubleEQ, kDoubleLT, kDoubleLE};
            doubleExpr(depth - 1);
            doubleExpr(depth - 1);
            code_.push_back({compare[pick(0, 2)]});
            break;
        }
        }
    }

    // A leaf is a constant half the time. It is a variable read by kLid a quarter of the time, and
    // the model constant read by push then load the remaining quarter.
    void intLeaf() {
        switch (pick(0, 3)) {
        case 0: code_.push_back({kLid, variable()}); break;
        case 1:
            code_.push_back({kPush, constantId_});
            code_.push_back({kLoad});
            break;
        default: code_.push_back({kPush, intConstant()}); break;
        }
    }

    // Case 4 turns two integer expressions into a double through kRational2Double. The default
    // case combines an expression with a pushed double constant, the shape most open to folding.
    void doubleExpr(int depth) {
        if (depth <= 0) return doubleLeaf();
        static const int32_t binary[] = {kDoublePlus, kDoubleMinus, kDoubleMul, kDoubleDiv,
                                         kDoublePow,  kDoubleMin,   kDoubleMax};
        static const int32_t unary[] = {kDoubleCos,  kDoubleSin,  kDoubleExp,  kDoubleLn,    kDoubleLog,
                                        kDoubleSqrt, kDoubleFAbs, kDoubleCeil, kDoubleFloor, kDoubleNeg};
        switch (pick(0, 5)) {
        case 0:
        case 1:
        case 2:
            doubleExpr(depth - 1);
            doubleExpr(depth - 1);
            code_.push_back({binary[pick(0, 6)]});
            break;
        case 3:
            doubleExpr(depth - 1);
            code_.push_back({unary[pick(0, 9)]});
            break;
        case 4:
            intExpr(depth - 1);
            intExpr(depth - 1);
            code_.push_back({kRational2Double});
            break;
        default:
            doubleExpr(depth - 1);
            code_.push_back(dpush(doubleConstant()));
            code_.push_back({binary[pick(0, 6)]});
            break;
        }
    }

    // intExpr(0) always gives an integer leaf, which kInt2Double converts.
    void doubleLeaf() {
        switch (pick(0, 3)) {
        case 0:
            intExpr(0);
            code_.push_back({kInt2Double});
            break;
        case 1:
            code_.push_back({kPush, doubleVar_});
            code_.push_back({kDoubleLoad});
            break;
        default: code_.push_back(dpush(doubleConstant())); break;
        }
    }

    // This is held by reference: the test also draws its initial values from this generator
    // between calls to program().
    std::mt19937& rng_;
    int32_t constantId_;
    int32_t firstVar_;
    int32_t doubleVar_;
    std::vector<Insn> code_;
};

// Outcome records what one run leaves behind. words holds the integer stack from position 1 to the
// returned depth.
struct Outcome {
    bool failed = false;
    std::vector<int32_t> words;
    std::vector<int32_t> vars;
    std::vector<double> floats;
    double doubleRet = 0.0;
};

// Each run gets a new Program on the shared context and its own copy of initial, so the folded and
// unfolded runs start alike. Emission sits inside the try, so a CannotEvaluateExpression thrown
// while folding at emit time counts as a failure, just like one at run time.
Outcome runOn(const std::vector<Insn>& code, bool fold, TestContext* context, const TestState& initial,
              bool stateless) {
    ProgramRef program(new Program(base::ObjectRef<CodeContext>(context)));
    program->setOptimiserEnabled(fold);
    Outcome out;
    TestState state = initial;
    try {
        emitAll(*program, code);
        // A stateless run passes no state, so its copy keeps the initial values, and those are
        // what vars and floats report.
        const int32_t depth = program->execute(stateless ? nullptr : &state, 0);
        for (int32_t k = 1; k <= depth; ++k) out.words.push_back(program->intResult(k));
    } catch (const CannotEvaluateExpression&) {
        out.failed = true;
    }
    out.vars = state.vars;
    out.floats = state.floats;
    out.doubleRet = state.doubleRet;
    return out;
}

// NaN matches only NaN. Exact equality also accepts 0.0 against -0.0. Otherwise the values must
// agree to a relative 1e-12: 1.0 and 1.0 + 1e-13 differ by 1e-13, which is within 1e-12 × 1.0.
bool sameDouble(double x, double y) {
    if (std::isnan(x) || std::isnan(y)) return std::isnan(x) && std::isnan(y);
    if (x == y) return true;
    return std::fabs(x - y) <= 1e-12 * std::max(std::fabs(x), std::fabs(y));
}

// The context holds the constant 6, a and b in -1000..1000, c over the whole int range, and one
// double d.
TEST(FoldEquivalence, RandomCodeComputesTheSameFoldedAndUnfolded) {
    base::ObjectRef<TestContext> context(new TestContext);
    const int32_t constantId = context->addConstant(6);
    const int32_t firstVar = context->addInt("a", -1000, 1000, 0);
    context->addInt("b", -1000, 1000, 1);
    context->addInt("c", INT_MIN, INT_MAX, 2);
    const int32_t doubleVar = context->addDouble("d", 0);

    std::mt19937 rng(20261214);
    CodeGenerator generator(rng, constantId, firstVar, doubleVar);
    int folds = 0, failures = 0;
    for (int round = 0; round < 4000; ++round) {
        const std::vector<Insn> code = generator.program();
        TestState initial(TestState::Kind::Concrete);
        // rng() % 2001 - 1000 gives -1000..1000, which is the declared range of a.
        initial.vars = {static_cast<int32_t>(rng() % 2001) - 1000, 3, static_cast<int32_t>(rng()), 0};
        initial.floats = {std::uniform_real_distribution<double>(-5.0, 5.0)(rng), 0.0};
        initial.clocks = {0.0, static_cast<double>(rng() % 8), static_cast<double>(rng() % 8), 2.5};
        // Every fourth round runs without a state. Zeroing vars stops the compared variables from
        // depending on that round's draw.
        const bool stateless = round % 4 == 3;
        if (stateless) initial.vars = {0, 0, 0, 0};
        const Outcome plain = runOn(code, false, context.get(), initial, stateless);
        const Outcome folded = runOn(code, true, context.get(), initial, stateless);
        {
            ProgramRef probe(new Program(context));
            try {
                emitAll(*probe, code);
                int32_t words = 0;
                for (const Insn& i : code) words += 1 + operandCount(i.op);
                folds += probe->codeSize() < words ? 1 : 0;
            } catch (const CannotEvaluateExpression&) {
            }
        }
        failures += plain.failed ? 1 : 0;
        SCOPED_TRACE("round " + std::to_string(round));
        // This check runs before the others because a failed run leaves no meaningful results to
        // compare.
        ASSERT_EQ(plain.failed, folded.failed);
        if (plain.failed) continue;
        ASSERT_EQ(plain.words, folded.words);
        ASSERT_EQ(plain.vars, folded.vars);
        ASSERT_TRUE(sameDouble(plain.doubleRet, folded.doubleRet)) << plain.doubleRet << " " << folded.doubleRet;
        ASSERT_EQ(plain.floats.size(), folded.floats.size());
        for (size_t k = 0; k < plain.floats.size(); ++k) ASSERT_TRUE(sameDouble(plain.floats[k], folded.floats[k]));
    }
    // The sample exercises both folding and run-time failures.
    EXPECT_GT(folds, 1000);
    // Fewer failures than this would mean the sample hardly tests whether folding keeps run-time
    // errors.
    EXPECT_GT(failures, 50);
}

}  // namespace

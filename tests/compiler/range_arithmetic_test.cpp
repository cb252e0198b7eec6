// Interval arithmetic of the range analysis: a table of known answers, and
// soundness against the machine's own arithmetic, value by value, over
// every pair of small ranges.
#include "compiler/range_arithmetic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "compiler/bytecode_arithmetic.h"

namespace {

using VESK::interval_t;

// One table row holds the left operand range, an operator code as the machine function below reads
// it, the right operand range and the range ofBinary must return.
struct BinaryRow {
    interval_t left;
    int32_t op;
    interval_t right;
    interval_t expected;
};

TEST(RangeArithmetic, KnownAnswers) {
    // kFull is the expected answer wherever a result could wrap beyond 32 bits.
    const interval_t full = range::kFull;
    // Operator codes follow the machine function: 5 is bitwise and, so [0,8] & [0,8] gives [0,15]
    // with bitMask(8) = 15 as the bound. Code 3 divides, and a divisor range holding 0 uses only
    // its nonzero ends. Code 8 shifts left, so [1,3] << [0,2] reaches 3 << 2 = 12. Codes 17 to 22
    // compare and give 0, 1 or both.
    const std::vector<BinaryRow> rows = {
        {{0, 8}, 5, {0, 8}, {0, 15}},
        {{0, 1}, 5, {0, 1}, {0, 1}},
        {{0, 5}, 5, {0, 5}, {0, 7}},
        {{0, 5}, 6, {0, 2}, {0, 7}},
        {{0, 5}, 7, {0, 2}, {0, 7}},
        {{60, 60}, 3, {0, 3}, {20, 60}},     // divisors 1 and 3
        {{60, 60}, 3, {-2, 3}, {-60, 60}},   // divisors -1 and 1
        {{60, 60}, 3, {-3, 0}, {-60, -20}},  // divisors -3 and -1
        {{7, 7}, 4, {3, 3}, {1, 1}},
        {{-7, 7}, 4, {-3, 3}, {-3, 3}},
        {{-7, 2}, 4, {1, 3}, {-3, 2}},
        {{1, 2}, 0, {10, 20}, {11, 22}},
        {{1, 2}, 1, {10, 20}, {-19, -8}},
        {{-2, 3}, 2, {-4, 5}, {-12, 15}},
        {{1, 3}, 8, {0, 2}, {1, 12}},
        {{-4, -1}, 8, {0, 2}, {-16, -1}},
        {{8, 16}, 9, {1, 2}, {2, 8}},
        {{-8, -4}, 9, {0, 3}, {-8, -1}},
        {{0, 1}, 10, {1, 1}, {0, 1}},
        {{2, 3}, 10, {-1, -1}, {1, 1}},
        {{0, 0}, 10, {0, 5}, {0, 0}},
        {{0, 0}, 11, {0, 0}, {0, 0}},
        {{0, 5}, 11, {1, 1}, {1, 1}},
        {{1, 5}, 13, {0, 3}, {0, 3}},
        {{1, 5}, 14, {0, 3}, {1, 5}},
        {{0, 2}, 17, {3, 4}, {1, 1}},
        {{0, 3}, 17, {3, 4}, {0, 1}},
        {{3, 3}, 18, {3, 4}, {1, 1}},
        {{3, 3}, 19, {3, 3}, {1, 1}},
        {{0, 2}, 19, {5, 6}, {0, 0}},
        {{0, 2}, 19, {2, 6}, {0, 1}},
        {{0, 2}, 20, {5, 6}, {1, 1}},
        {{3, 3}, 20, {3, 3}, {0, 0}},
        {{5, 6}, 21, {1, 5}, {1, 1}},
        {{5, 6}, 22, {1, 5}, {0, 1}},
        // Beyond 32 bits the machine wraps around: any value is possible.
        {{INT32_MAX - 1, INT32_MAX}, 0, {1, 1}, full},
        {{0, 1 << 30}, 2, {0, 4}, full},
        {{INT32_MIN, INT32_MIN}, 3, {-1, -1}, full},
        {{1, 1}, 8, {0, 40}, full},
    };
    for (const BinaryRow& row : rows) {
        SCOPED_TRACE(testing::Message() << "[" << row.left.lower << "," << row.left.upper << "] op " << row.op << " ["
                                        << row.right.lower << "," << row.right.upper << "]");
        interval_t result;
        // Every operator in the table must be supported, so a false return fails the row at once.
        ASSERT_TRUE(range::ofBinary(row.left, row.op, row.right, result));
        EXPECT_EQ(result, row.expected);
    }
}

TEST(RangeArithmetic, UnaryOperatorsAndMasks) {
    EXPECT_EQ(range::ofNot({0, 0}), interval_t(1, 1));
    EXPECT_EQ(range::ofNot({1, 5}), interval_t(0, 0));
    // ofNot gives 1 only for a range that is just zero, 0 for a range without zero, and both when
    // zero is one of several values.
    EXPECT_EQ(range::ofNot({0, 5}), interval_t(0, 1));
    EXPECT_EQ(range::ofNegation({-2, 3}), interval_t(-3, 2));
    // Negating INT32_MIN overflows, so the result is the full range.
    EXPECT_EQ(range::ofNegation({INT32_MIN, 0}), range::kFull);
    EXPECT_EQ(range::bitMask(0), 0);
    EXPECT_EQ(range::bitMask(1), 1);
    // bitMask gives the smallest all-ones value covering the bound: 5 gives 7 and 8 gives 15.
    EXPECT_EQ(range::bitMask(5), 7);
    EXPECT_EQ(range::bitMask(8), 15);
    // Argument and result are 64-bit, so a bound of 2^31 gives 2^32 - 1 without overflow.
    EXPECT_EQ(range::bitMask(int64_t{1} << 31), (int64_t{1} << 32) - 1);
}

TEST(RangeArithmetic, OperatorsWithoutRangesAreRefused) {
    interval_t result(4, 4);
    for (int32_t op : {12, 15, 16, 23, 45}) {
        // Codes 12, 15, 16, 23 and 45 have no range rule, and ofBinary returns false for them.
        EXPECT_FALSE(range::ofBinary({0, 1}, op, {0, 1}, result)) << op;
    }
    // A refused operator leaves the output argument untouched.
    EXPECT_EQ(result, interval_t(4, 4));
}

// The machine's value of x op y; nothing where the machine refuses the
// operands (division by zero, negative shift counts).
std::optional<int32_t> machine(int32_t x, int32_t op, int32_t y) {
    using namespace bytecode;
    switch (op) {
    case 0: return addInt(x, y);
    case 1: return subInt(x, y);
    case 2: return mulInt(x, y);
    case 3:
        // Division and modulus by zero have no machine value, so those pairs are skipped rather
        // than checked.
        if (y == 0) return std::nullopt;
        return divInt(x, y);
    case 4:
        if (y == 0) return std::nullopt;
        return modInt(x, y);
    case 5: return x & y;
    case 6: return x | y;
    case 7: return x ^ y;
    case 8:
        // Negative shift counts are refused in the same way.
        if (y < 0) return std::nullopt;
        return shiftLeft(x, y);
    case 9:
        if (y < 0) return std::nullopt;
        return shiftRight(x, y);
    case 10: return andInt(x, y);
    // Code 11 is a logical or: 1 if either operand is nonzero.
    case 11: return (x != 0 || y != 0) ? 1 : 0;
    case 13: return minInt(x, y);
    case 14: return maxInt(x, y);
    case 17: return x < y;
    case 18: return x <= y;
    case 19: return x == y;
    case 20: return x != y;
    case 21: return x >= y;
    // Code 22, greater-than, reaches the default branch.
    default: return x > y;
    }
}

TEST(RangeArithmetic, EveryValueTheMachineComputesLiesInTheRange) {
    // The ranges mix single values, negative spans, spans across zero and positive spans. The
    // widest, [2,33], holds 32 values, so each pair enumerates at most 32 × 32 operand pairs.
    const std::vector<interval_t> ranges = {{-9, -9}, {-9, -3}, {-5, 0}, {-3, 4}, {-1, 1}, {0, 0},
                                            {0, 1},   {0, 8},   {1, 1},  {2, 33}, {5, 17}, {-17, 6}};
    for (int32_t op : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 17, 18, 19, 20, 21, 22}) {
        for (const interval_t& a : ranges) {
            for (const interval_t& b : ranges) {
                interval_t r;
                // Each tested operator must give a range for every pair before its values are
                // checked.
                ASSERT_TRUE(range::ofBinary(a, op, b, r));
                for (int32_t x = a.lower; x <= a.upper; ++x) {
                    for (int32_t y = b.lower; y <= b.upper; ++y) {
                        const std::optional<int32_t> v = machine(x, op, y);
                        // A nullopt means the machine refuses these operands, so it is not held
                        // against the range.
                        if (v && !r.includes(*v)) {
                            ADD_FAILURE() << x << " op " << op << " " << y << " = " << *v << " outside [" << r.lower
                                          << "," << r.upper << "]";
                        }
                    }
                }
            }
        }
    }
}

}  // namespace

/*
 * Checks the messages, field copying and base classes of the runtime exception types.
 */
#include "runtime/runtime_errors.h"

#include <gtest/gtest.h>

namespace {

TEST(RuntimeErrors, InitialStateUndefinedHasItsFixedMessage) {
    EXPECT_STREQ(InitialStateUndefinedException().what(), "The initial state is undefined");
}

TEST(RuntimeErrors, BugIsALogicErrorAndTakesAFormat) {
    // Bug builds its message from a boost::format and derives from std::logic_error.
    const Bug bug(boost::format("%1% of %2%") % 3 % "seven");
    EXPECT_STREQ(bug.what(), "3 of seven");
    EXPECT_NE(dynamic_cast<const std::logic_error*>(&bug), nullptr);
}

TEST(RuntimeErrors, CannotEvaluateExpressionCopiesEveryField) {
    CannotEvaluateExpression original("SymbolicState: clock: x -> double", 0, kWholeText, "x");
    // A position built from kWholeText reads back as (0, 2147483647), and the index is -1 until
    // setIndex is called.
    EXPECT_EQ(original.getPosition(), std::make_pair(0, 2147483647));
    EXPECT_EQ(original.getIndex(), -1);
    original.setIndex(12);
    // The copy must keep the message, the position, the context and the index set after
    // construction.
    const CannotEvaluateExpression copy(original);
    EXPECT_STREQ(copy.what(), "SymbolicState: clock: x -> double");
    EXPECT_EQ(copy.getPosition(), std::make_pair(0, kWholeText));
    EXPECT_EQ(copy.getContext(), "x");
    EXPECT_EQ(copy.getIndex(), 12);
}

TEST(RuntimeErrors, CompileErrorAndRuntimeErrorAreRuntimeErrors) {
    const CompileError compile("$Out_of_range_clock_constraint", 5, 9);
    EXPECT_EQ(compile.getPosition(), std::make_pair(5, 9));
    // Reading the message through a std::runtime_error reference shows that this base holds it.
    const std::runtime_error& asRuntime = compile;
    EXPECT_STREQ(asRuntime.what(), "$Out_of_range_clock_constraint");
    EXPECT_STREQ(RuntimeError("limit").what(), "limit");
}

}  // namespace

// Builder calls of the live sequence chart fragments: instance-line names,
// message labels, chart updates and conditions.

#include "parse_helper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace test_reader;
using Calls = std::vector<std::string>;

namespace {

struct ChartCase {
    const char* text;
    int part;
    Calls calls;  // with ranges
    int result;
};

class ChartFragments : public ::testing::TestWithParam<ChartCase> {};

TEST_P(ChartFragments, BuilderCalls) {
    const ChartCase& c = GetParam();
    Parsed p = parse(c.text, c.part);
    EXPECT_EQ(p.result, c.result) << c.text;
    EXPECT_EQ(p.calls, c.calls) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Fragments, ChartFragments,
    ::testing::Values(
        ChartCase{"L", VESK::PART_INSTANCE_LINE, {"instanceName(L,false) @0..1"}, 0},
        ChartCase{"L()", VESK::PART_INSTANCE_LINE, {"instanceNameBegin(L) @0..1", "instancNameEnd(L,0) @0..3"}, 0},
        //         0123456789
        ChartCase{"L(1, x)",
                  VESK::PART_INSTANCE_LINE,
                  {"instanceNameBegin(L) @0..1", "exprNar(1) @2..3", "exprId(x) @5..6", "instancNameEnd(L,2) @0..7"},
                  0},
        ChartCase{"c", VESK::PART_MESSAGE, {"exprId(c) @0..1", "procMessage(0) @0..1"}, 0},
        // A label followed by garbage is still delivered, although the
        // garbage then ends the parse.
        ChartCase{"c d",
                  VESK::PART_MESSAGE,
                  {"exprId(c) @0..1", "error($syntax_error: $unexpected T_ID) @2..3", "procMessage(0) @0..1"},
                  -1},
        ChartCase{"x = 1, y",
                  VESK::PART_UPDATE,
                  {"exprId(x) @0..1", "exprNar(1) @4..5", "exprAssignment(45) @0..5", "exprId(y) @7..8",
                   "exprComma() @0..8", "procLscUpdate() @0..8"},
                  0},
        ChartCase{"x > 1",
                  VESK::PART_CONDITION,
                  {"exprId(x) @0..1", "exprNar(1) @4..5", "exprBinary(22) @0..5", "procCondition() @0..5"},
                  0},
        // A broken condition is never delivered.
        ChartCase{
            "x >", VESK::PART_CONDITION, {"exprId(x) @0..1", "error($syntax_error: $unexpected $end) @2..3"}, -1}));

}  // namespace

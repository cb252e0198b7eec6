// Federation subtraction: the worked examples, piece order and sharing.
#include <gtest/gtest.h>

#include "fed_support.h"

using namespace fedtest;

namespace {

struct SubtractCase {
    const char* name;
    uint32_t n;
    std::vector<std::vector<DiffConstraint>> from;
    std::vector<DiffConstraint> minus;
    const char* expected;
};

void PrintTo(const SubtractCase& c, std::ostream* os) { *os << c.name; }

fed_t fedOf(uint32_t n, const std::vector<std::vector<DiffConstraint>>& zones) {
    std::vector<zoneref_t> zs;
    for (const auto& cs : zones) zs.push_back(zoneOf(n, cs));
    return fedOfList(n, zs);
}

class SubtractZoneTable : public ::testing::TestWithParam<SubtractCase> {};

TEST_P(SubtractZoneTable, GivesTheExpectedPiecesInOrder) {
    const SubtractCase& c = GetParam();
    fed_t f = fedOf(c.n, c.from);
    f.subtractZone(zoneOf(c.n, c.minus));
    EXPECT_EQ(text(f), c.expected);
    EXPECT_EQ(f.size(), listLengthOf(f));
}

const SubtractCase kSubtractCases[] = {
    {"LowerPart", 2, {{upLe(1, 10)}}, {upLe(1, 3)}, "(3<x && x<=10)"},
    // The gap above (score -14) is cut before the part below (score -4).
    {"MiddlePart", 2, {{upLe(1, 10)}}, {loGe(1, 2), upLe(1, 3)}, "(x<2) || (3<x && x<=10)"},
    {"IncludingZone", 2, {{loGe(1, 1), upLe(1, 2)}, {loGe(1, 4), upLe(1, 5)}}, {upLe(1, 9)}, "false"},
    {"Unconstrained", 3, {{upLe(1, 1)}, {loGe(2, 4)}}, {}, "false"},
    // Untouched zones come out in reverse order.
    {"Disjoint", 2, {{upLe(1, 1)}, {loGe(1, 3), upLe(1, 4)}}, {loGe(1, 6)}, "(3<=x && x<=4) || (x<=1)"},
    // Unbounded candidate first, in bit order: x > 1 is cut first, the last
    // cut (x <= 1, y > 1) stands in front.
    {"TwoClocksCorner", 3, {{}}, {upLe(1, 1), upLe(2, 1)}, "(1<y && x<=1) || (1<x)"},
    {"StrictEdges", 2, {{upLe(1, 4)}}, {loGt(1, 1), upLt(1, 3)}, "(3<=x && x<=4) || (x<=1)"},
    {"DifferenceConstraint", 3, {{upLe(1, 2), upLe(2, 2)}}, {le(1, 2, 0)}, "(x<=2 && y<x)"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SubtractZoneTable, ::testing::ValuesIn(kSubtractCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FedSubtract, SelfAndEmpty) {
    fed_t f = fedOf(2, {{upLe(1, 1)}, {loGe(1, 3)}});
    fed_t g = f;
    g.subtractAll(f);
    EXPECT_TRUE(g.isEmpty());
    EXPECT_EQ(f.size(), 2u);

    fed_t h = f;
    h.subtractAll(fed_t(2));
    EXPECT_EQ(h.header(), f.header());
    fed_t e(2);
    e.subtractAll(f);
    EXPECT_TRUE(e.isEmpty());
}

TEST(FedSubtract, SharedDisjointSubtractionReversesTwice) {
    fed_t f = fedOf(2, {{upLe(1, 1)}, {loGe(1, 3), upLe(1, 4)}});
    fed_t g = f;
    g.subtractZone(zoneOf(2, {loGe(1, 6)}));
    EXPECT_EQ(text(g), "(x<=1) || (3<=x && x<=4)");
    EXPECT_EQ(text(f), "(x<=1) || (3<=x && x<=4)");
}

TEST(FedSubtract, SubtractAllOfSeveralZones) {
    fed_t f = fedOf(2, {{upLe(1, 10)}});
    fed_t g = fedOf(2, {{loGe(1, 2), upLe(1, 3)}, {loGe(1, 5), upLe(1, 6)}});
    f.subtractAll(g);
    EXPECT_EQ(f.size(), 3u);
    fed_t expect = fedOf(2, {{upLt(1, 2)}, {loGt(1, 3), upLt(1, 5)}, {loGt(1, 6), upLe(1, 10)}});
    EXPECT_EQ(f.compareZoneWise(expect), dbm::Equal);
}

TEST(FedSubtract, DimensionOneBecomesEmpty) {
    zoneref_t unit(1);
    unit.resetToOrigin();
    fed_t f(unit);
    fed_t g = f;
    f.subtractZone(unit);
    EXPECT_TRUE(f.isEmpty());
    g.subtractMatrix(unit.matrix());
    EXPECT_TRUE(g.isEmpty());
}

TEST(FedSubtract, SubtractMatrixLeavesSharedHolderAlone) {
    fed_t f = fedOf(2, {{upLe(1, 10)}});
    fed_t keep = f;
    zoneref_t q = zoneOf(2, {upLe(1, 3)});
    f.subtractMatrix(q.matrix());
    EXPECT_EQ(text(f), "(3<x && x<=10)");
    EXPECT_EQ(text(keep), "(x<=10)");
}

TEST(FedSubtract, SubtractMatrixOfItsOwnPrivateBlock) {
    // The first zone's block is held by the federation alone: subtracting its
    // own matrix must neither recycle nor change it while it is read.
    // Cutting the second zone takes a fresh block for a piece, which must
    // not be the first zone's recycled one.
    fed_t f = fedOf(2, {{loGe(1, 3), upLe(1, 5)}, {upLe(1, 9)}});
    ASSERT_EQ(f.firstZone().block()->refCount, 1);
    f.subtractMatrix(f.firstZone().matrix());
    EXPECT_EQ(text(f), "(x<3) || (5<x && x<=9)");
}

TEST(FedSubtract, SubtractingAZoneOfTheListItself) {
    fed_t f = fedOf(2, {{upLe(1, 1)}, {loGe(1, 3), upLe(1, 4)}});
    f.subtractZone(f.firstZone());
    EXPECT_EQ(text(f), "(3<=x && x<=4)");
}

}  // namespace

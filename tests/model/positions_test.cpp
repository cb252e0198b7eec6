/*
 * Checks that PositionIndex maps an offset to the latest line mark recorded at or before it, and
 * falls back to the first mark for offsets below all of them. Also checks that TimedAutomataSystem
 * attaches such marks to its error and warning records. Marks must arrive in non-decreasing order,
 * and an empty index refuses lookups. Diagnostics are kept in two separate lists that are cleared
 * independently.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "model/positions.h"
#include "model/system.h"

using namespace VESK;

TEST(PositionIndex, LocateByBinarySearch) {
    PositionIndex index;
    index.record(1, 0, 1, "/a");
    index.record(10, 9, 2, "/a");
    index.record(25, 0, 1, "/b");
    // Offset 9 still falls under the mark at 1 and 24 under the mark at 10. 1000 lies past the
    // last mark and so gets the one at 25, while 0 lies below every mark and gets the first.
    const struct {
        uint32_t position;
        int32_t line;
        const char* path;
    } cases[] = {{0, 1, "/a"},  {1, 1, "/a"},  {9, 1, "/a"},   {10, 2, "/a"},
                 {24, 2, "/a"}, {25, 1, "/b"}, {1000, 1, "/b"}};
    for (const auto& c : cases) {
        const linemark_t& m = index.locate(c.position);
        EXPECT_EQ(m.line, c.line) << c.position;
        EXPECT_EQ(m.path, c.path) << c.position;
    }
}

TEST(PositionIndex, EqualPositionsGiveTheLaterMark) {
    PositionIndex index;
    index.record(5, 0, 1, "/first");
    // With two marks at the same offset, the later one wins for that offset.
    index.record(5, 0, 1, "/second");
    EXPECT_EQ(index.locate(5).path, "/second");
    EXPECT_EQ(index.locate(0).path, "/first");  // every mark lies above: the first one
}

TEST(PositionIndex, RecordRefusesDecreasingPositions) {
    PositionIndex index;
    index.record(10, 0, 1, "/a");
    try {
        index.record(9, 0, 1, "/a");
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Positions must be monotonically increasing");
    }
    // A refused record leaves the index unchanged, and an equal offset is still accepted, so only
    // a strictly smaller offset is refused.
    EXPECT_EQ(index.size(), 1u);
    EXPECT_NO_THROW(index.record(10, 0, 2, "/a"));
}

TEST(PositionIndex, EmptyIndexLocateThrows) {
    PositionIndex index;
    try {
        index.locate(0);
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "No positions have been added");
    }
}

TEST(Diagnostics, ErrorsAndWarningsCarryMarksAndContext) {
    TimedAutomataSystem sys;
    sys.recordPosition(0, 0, 1, "/nta/declaration");
    sys.recordPosition(12, 12, 2, "/nta/declaration");
    sys.recordPosition(40, 0, 1, "/nta/system");
    // The start offset 0 matches the first mark, while the end offset 0x7fffffff lies past the
    // last mark at 40, so the end mark is the one for /nta/system.
    sys.reportError(0, 0x7fffffff, "$The_initial_state_is_undefined", "ctx");
    sys.reportWarning(13, 15, "$Something");
    ASSERT_TRUE(sys.anyErrors());
    const diagnostic_t& e = sys.errorList().front();
    EXPECT_EQ(e.start.path, "/nta/declaration");
    EXPECT_EQ(e.start.line, 1);
    EXPECT_EQ(e.end.path, "/nta/system");
    EXPECT_EQ(e.startPosition, 0u);
    EXPECT_EQ(e.endPosition, 0x7fffffffu);
    EXPECT_EQ(e.message, "$The_initial_state_is_undefined");
    EXPECT_EQ(e.context, "ctx");
    const diagnostic_t& w = sys.warningList().front();
    EXPECT_EQ(w.start.line, 2);
    EXPECT_EQ(w.start.position, 12u);
    EXPECT_EQ(w.context, "");
    EXPECT_EQ(sys.lineAt(41).path, "/nta/system");
    sys.discardErrors();
    sys.discardWarnings();
    EXPECT_FALSE(sys.anyErrors());
    EXPECT_FALSE(sys.anyWarnings());
}

// A document without text fragments has no line marks; reporting on it must
// record the diagnostic instead of failing.
TEST(Diagnostics, ReportingWithoutPositionsDoesNotThrow) {
    TimedAutomataSystem sys;
    EXPECT_NO_THROW(sys.reportError(3, 7, "$Bad", ""));
    EXPECT_NO_THROW(sys.reportWarning(0, 0x7fffffff, "$Odd"));
    ASSERT_EQ(sys.errorList().size(), 1u);
    EXPECT_EQ(sys.errorList()[0].message, "$Bad");
    // With no marks the start mark stays empty, while the raw offset is still stored.
    EXPECT_EQ(sys.errorList()[0].start.path, "");
    EXPECT_EQ(sys.errorList()[0].startPosition, 3u);
    EXPECT_EQ(sys.warningList().size(), 1u);
    // Unlike PositionIndex::locate, lineAt on a system without marks does not throw.
    EXPECT_NO_THROW(sys.lineAt(5));
}

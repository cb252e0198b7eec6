// Gantt rows: charts expand over their parameters, entries over their selects.
#include "compiled_model.h"

#include <gtest/gtest.h>

#include "compiler/no_state.h"

namespace bytecode_testing {
namespace {

// The document declares N = 1 and four charts in order: H with one entry, G with parameter i over
// [1,2], and E with k over [1,1]; each G row gets one guarded entry plus one entry per j in the
// for-select over [0,2].
TEST(GanttRows, ParametersAndSelectsExpandInOrder) {
    CompiledModel m;
    m.document(nta("const int N = 1;", automaton("P", "", "", location("A") + "<init ref=\"A\"/>"),
                   "system P; gantt { H : true -> 7; G(i : int[1,2]) : i > N -> i, "
                   "for (j : int[0,2]) true -> 10 * j + i; E(k : int[1,1]) : false -> 0; }"));
    System& s = m.compile();
    // H gives one row, G gives two and E gives one, so there are 4; G's rows follow i upward.
    ASSERT_EQ(s.ganttRows.size(), 4u);
    EXPECT_EQ(s.ganttRows[0].name, "H");
    EXPECT_EQ(s.ganttRows[1].name, "G(1)");
    EXPECT_EQ(s.ganttRows[2].name, "G(2)");
    EXPECT_EQ(s.ganttRows[3].name, "E(1)");
    NoState none;
    ASSERT_EQ(s.ganttRows[0].entries.size(), 1u);
    EXPECT_EQ(s.ganttRows[0].entries[0].second->evaluate(none), 7);
    for (int32_t i : {1, 2}) {
        const GanttRow& row = s.ganttRows[static_cast<size_t>(i)];
        ASSERT_EQ(row.entries.size(), 4u) << row.name;
        // The guard is i > N with N = 1, so G(1) gives 0 and G(2) gives 1.
        EXPECT_EQ(row.entries[0].first->evaluate(none), i > 1 ? 1 : 0);
        EXPECT_EQ(row.entries[0].second->evaluate(none), i);
        for (int32_t j = 0; j < 3; ++j) {
            // Entry j + 1 holds 10 * j + i; for example, G(2) at j = 2 gives 22.
            EXPECT_EQ(row.entries[static_cast<size_t>(j) + 1].second->evaluate(none), 10 * j + i);
        }
    }
    ASSERT_EQ(s.ganttRows[3].entries.size(), 1u);
    // E's guard is false, yet the entry is still kept and evaluates to 0.
    EXPECT_EQ(s.ganttRows[3].entries[0].first->evaluate(none), 0);
}

}  // namespace
}  // namespace bytecode_testing

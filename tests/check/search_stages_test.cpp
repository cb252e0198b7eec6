// The stages a search configuration registers from the options and the
// model: the passed/waiting list and passed list by representation (the
// sweep-line lists with progress measures unless switched off), the sorting
// filter by search order.
#include "check/default_stage_factories.h"
#include "explore/bit_state_passed_list.h"
#include "explore/bit_state_passed_waiting_list.h"
#include "explore/ch_passed_waiting_list.h"
#include "explore/css_passed_list.h"
#include "explore/sorting_filter.h"
#include "explore/sweep_line_passed_waiting_list.h"
#include "pipeline/stage_names.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The kind of stage made under name, as a short word ("-" when nothing is made).
std::string stageKind(FilterConfiguration& registry, const char* name) {
    // The unique_ptr owns the made stage and destroys it on return, so each call makes and
    // discards a fresh instance and one name can be checked several times.
    std::unique_ptr<pipeline::Connectable> stage(registry.create(name));
    pipeline::Connectable* s = stage.get();
    if (s == nullptr) return "-";
    // The sweep-line types are tested before the plain CH and CSS lists, so if a sweep-line list
    // derives from its plain list it still gets its own word.
    if (dynamic_cast<CHSweepLinePassedWaitingList*>(s) != nullptr) return "ch-sweep";
    if (dynamic_cast<CSSSweepLinePassedWaitingList*>(s) != nullptr) return "sweep";
    if (dynamic_cast<CHPassedWaitingList*>(s) != nullptr) return "ch";
    if (dynamic_cast<CSSPassedWaitingList*>(s) != nullptr) return "css";
    if (dynamic_cast<CSSBitStateHashingPassedWaitingList*>(s) != nullptr) return "bits";
    if (dynamic_cast<CHPassedList*>(s) != nullptr) return "ch-passed";
    if (dynamic_cast<CSSPassedList*>(s) != nullptr) return "css-passed";
    if (dynamic_cast<BitStatePassedList*>(s) != nullptr) return "bits-passed";
    if (dynamic_cast<CostSortingFilter*>(s) != nullptr) return "cost";
    if (dynamic_cast<RandomSortingFilter*>(s) != nullptr) return "random";
    // Any stage of none of these types maps to "?", which matches no expected word in the cases,
    // so the test fails.
    return "?";
}

TEST(SearchStages, ChosenByRepresentationOrderProgressAndSwitch) {
    struct Case {
        int32_t representation;
        int32_t order;
        bool progress;
        bool disableSweepline;
        const char* waiting;
        const char* passed;
        const char* sorting;
    };
    // Only representations 0 to 3 make stages: 7 gives "-" for all three. Progress chooses a
    // sweep-line list except for representation 2, and the switch cancels it. Sorting is "random"
    // for order 2, "cost" for order 4, and "-" otherwise.
    const Case cases[] = {
        {0, 0, false, false, "css", "css-passed", "-"},
        {1, 1, false, false, "css", "css-passed", "-"},
        {2, 2, false, false, "bits", "bits-passed", "random"},
        {3, 4, false, false, "ch", "ch-passed", "cost"},
        {0, 3, true, false, "sweep", "css-passed", "-"},
        {1, 0, true, false, "sweep", "css-passed", "-"},
        {3, 0, true, false, "ch-sweep", "ch-passed", "-"},
        {2, 0, true, false, "bits", "bits-passed", "-"},
        {0, 0, true, true, "css", "css-passed", "-"},
        {3, 0, true, true, "ch", "ch-passed", "-"},
        {7, 0, false, false, "-", "-", "-"},
    };
    for (const Case& c : cases) {
        FilterConfiguration registry;
        // The first registration (2/2) would give "bits", "bits-passed" and "random", so a case
        // expecting "css" or "-" shows it was replaced.
        registerSearchStages(registry, 2, 2, false, {});  // an earlier configuration is replaced
        base::EnvironmentSwitches switches;
        switches.disableSweepline = c.disableSweepline;
        registerSearchStages(registry, c.representation, c.order, c.progress, switches);
        // The two bools print as 1 or 0 with no separator between them, so 3/0 with progress and
        // switch reads "3/0/11".
        const std::string label = std::to_string(c.representation) + "/" + std::to_string(c.order) + "/" +
                                  std::to_string(c.progress) + std::to_string(c.disableSweepline);
        EXPECT_EQ(stageKind(registry, stage::kPassedWaitingList), c.waiting) << label;
        EXPECT_EQ(stageKind(registry, stage::kPassedList), c.passed) << label;
        EXPECT_EQ(stageKind(registry, stage::kSortingFilter), c.sorting) << label;
    }
}

}  // namespace

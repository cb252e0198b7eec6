// The observer automaton of a chart: its locations (one per cut), the edges
// that follow the chart, SKIP loops, exits, restarts and error edges, on
// models read through the real reader.
#include <gtest/gtest.h>

#include "observer_testing.h"

using namespace observer_testing;
using Strings = std::vector<std::string>;

namespace {

struct Translated {
    VESK::TimedAutomataSystem system;
    VESK::templatedef_t* observer = nullptr;

    explicit Translated(const ObserverModel& model) {
        model.load(system);
        TableServices services = TableServices::of(system);
        observer::Composer composer(system, instanceNamed(system, model.chart.name), services);
        composer.translate();
        observer = &templateNamed(system, "obsTATemplate");
    }
};

TEST(ObserverAutomatonTest, TwoMessagesInSequence) {
    Translated t(aThenB());
    EXPECT_EQ(locationTexts(*t.observer), (Strings{"lmin", "id1", "!lmax", "!Err"}));
    EXPECT_EQ(t.observer->init.name(), "lmin");
    EXPECT_EQ(edgeTexts(*t.observer), (Strings{
        "id1 -> lmax | src == 2 && dst == 3 | b_o? | src = 0, dst = 0, nxtCmt = true",
        "lmin -> id1 | src == 1 && dst == 2 | a_o? | src = 0, dst = 0",
        "lmax -> lmin | 1 |  | nxtCmt = false",
        "lmin -> lmin | !(src == 1 && dst == 2) | a_o? | src = 0, dst = 0",
        "id1 -> id1 | !(src == 1 && dst == 2) | a_o? | src = 0, dst = 0",
        "lmin -> lmin | !(src == 2 && dst == 3) | b_o? | src = 0, dst = 0",
        "id1 -> id1 | !(src == 2 && dst == 3) | b_o? | src = 0, dst = 0",
        "lmin -> Err | src == 2 && dst == 3 | b_o? | nxtCmt = true",
        "id1 -> Err | src == 1 && dst == 2 | a_o? | nxtCmt = true",
    }));
    EXPECT_EQ(processNames(t.system).back(), "obsTA");
    EXPECT_EQ(t.system.observerName(), "obsTA");
}

}  // namespace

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

Strings edgesFrom(const VESK::templatedef_t& t, const std::string& prefix) {
    Strings out;
    for (const std::string& e : edgeTexts(t)) {
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
    }
    return out;
}

// With a in the prechart the observer starts at lpmin and lmin follows a.
TEST(ObserverAutomatonTest, FirstMessageInThePrechart) {
    ObserverModel model = aThenB();
    model.chart.prechart = 2;
    Translated t(model);
    EXPECT_EQ(locationTexts(*t.observer), (Strings{"lpmin", "lmin", "!lmax", "!Err"}));
    EXPECT_EQ(t.observer->init.name(), "lpmin");
    // At lpmin, b between L2 and L3 has no edge at all: no error, no restart.
    EXPECT_EQ(edgesFrom(*t.observer, "lpmin ->"),
              (Strings{
                  "lpmin -> lmin | src == 1 && dst == 2 | a_o? | src = 0, dst = 0",
                  "lpmin -> lpmin | !(src == 1 && dst == 2) | a_o? | src = 0, dst = 0",
                  "lpmin -> lpmin | !(src == 2 && dst == 3) | b_o? | src = 0, dst = 0",
              }));
    EXPECT_EQ(edgesFrom(*t.observer, "lmin -> Err"),
              (Strings{"lmin -> Err | src == 1 && dst == 2 | a_o? | nxtCmt = true"}));
}

// In invariant mode every chart message is ignored at lpmin, and the guarded
// SKIP loops on the same channels go.
TEST(ObserverAutomatonTest, InvariantChartLoopsAtLpmin) {
    ObserverModel model = aThenB();
    model.chart.prechart = 2;
    model.chart.mode = "invariant";
    Translated t(model);
    EXPECT_EQ(edgesFrom(*t.observer, "lpmin -> lpmin"),
              (Strings{"lpmin -> lpmin | 1 | a_o? | 1", "lpmin -> lpmin | 1 | b_o? | 1"}));
}

// A message out of turn while the prechart is half seen restarts it.
TEST(ObserverAutomatonTest, PrechartRestarts) {
    ObserverModel model = aThenB();
    model.globals = "chan a, b, c;";
    model.automata[2].edges.push_back({"y1", "y0", "", "", "c!", ""});
    model.automata[0].edges.push_back({"s1", "s0", "", "", "c?", ""});
    model.chart.messages.push_back({"L3", "L1", 4, "c"});
    model.chart.prechart = 3;
    Translated t(model);
    EXPECT_EQ(locationTexts(*t.observer), (Strings{"lpmin", "id1", "lmin", "!lmax", "!Err"}));
    EXPECT_EQ(edgesFrom(*t.observer, "id1 -> lpmin"),
              (Strings{
                  "id1 -> lpmin | src == 1 && dst == 2 | a_o? | src = 0, dst = 0",
                  "id1 -> lpmin | src == 3 && dst == 1 | c_o? | src = 0, dst = 0",
              }));
    EXPECT_EQ(edgesFrom(*t.observer, "lmin -> lpmin"), Strings{});
}

// Messages on different lines with no order between them: the cut holding
// both is one location, reached by two edges.
TEST(ObserverAutomatonTest, UnorderedMessagesMeetInOneCut) {
    ObserverModel model;
    model.globals = "chan a, b;";
    model.automata = {{"L1", {"s0"}, {{"s0", "s0", "", "", "a!", ""}}},
                      {"L2", {"s0"}, {{"s0", "s0", "", "", "a?", ""}}},
                      {"L3", {"s0"}, {{"s0", "s0", "", "", "b!", ""}}},
                      {"L4", {"s0"}, {{"s0", "s0", "", "", "b?", ""}}}};
    model.chart = Chart{"C", {"L1", "L2", "L3", "L4"}, {{"L1", "L2", 1, "a"}, {"L3", "L4", 1, "b"}}};
    model.system = "system L1, L2, L3, L4;";
    Translated t(model);
    EXPECT_EQ(locationTexts(*t.observer), (Strings{"lmin", "id1", "!lmax", "id3", "!Err"}));
    Strings intoLmax;
    for (const std::string& e : edgeTexts(*t.observer)) {
        if (e.find("-> lmax") != std::string::npos) intoLmax.push_back(e);
    }
    EXPECT_EQ(intoLmax, (Strings{"id1 -> lmax | src == 3 && dst == 4 | b_o? | src = 0, dst = 0, nxtCmt = true",
                                 "id3 -> lmax | src == 1 && dst == 2 | a_o? | src = 0, dst = 0, nxtCmt = true"}));
}

// A condition on L1 before message a: conditions go first, and the location
// the condition leaves becomes committed.
TEST(ObserverAutomatonTest, ConditionsExitOrFail) {
    const struct {
        bool hot;
        std::string condition;
        Strings selfLoops;
        Strings errors;
    } cases[] = {
        {false,
         "x < 3 && y > 1",
         {"lmin -> lmin | x >= 3 |  | nxtCmt = true", "lmin -> lmin | y <= 1 |  | nxtCmt = true"},
         {}},
        {false,
         "x < 3 && (y == 1 || x > 2)",
         {"lmin -> lmin | x >= 3 |  | nxtCmt = true", "lmin -> lmin | y != 1 && x <= 2 |  | nxtCmt = true"},
         {}},
        {false, "ok", {}, {}},
        {true, "x > 0", {}, {"lmin -> Err | x <= 0 |  | nxtCmt = true"}},
        {true, "ok", {}, {}},
    };
    for (const auto& c : cases) {
        ObserverModel model = aThenB();
        model.globals = "chan a, b; int x, y; bool ok;";
        for (auto& m : model.chart.messages) m.place += 1;
        model.chart.conditions = {{{"L1"}, 1, c.hot, c.condition}};
        Translated t(model);
        EXPECT_EQ(locationTexts(*t.observer), (Strings{"!lmin", "id1", "id2", "!lmax", "!Err"})) << c.condition;
        EXPECT_EQ(edgesFrom(*t.observer, "lmin -> lmin"), c.selfLoops) << c.condition;
        Strings errors = edgesFrom(*t.observer, "lmin -> Err");
        std::erase_if(errors, [](const std::string& e) { return e.find("_o?") != std::string::npos; });
        EXPECT_EQ(errors, c.errors) << c.condition;
        EXPECT_EQ(edgesFrom(*t.observer, "lmin -> id1"),
                  Strings{"lmin -> id1 | " + c.condition + " |  | nxtCmt = false"})
            << c.condition;
    }
}

// Two chart messages on d between the same processes exclude the pair once.
TEST(ObserverAutomatonTest, SkipLoopsExcludeEachPairOnce) {
    ObserverModel model;
    model.globals = "chan d;";
    model.automata = {{"P", {"p0"}, {{"p0", "p0", "", "", "d!", ""}}}, {"Q", {"q0"}, {{"q0", "q0", "", "", "d?", ""}}}};
    model.chart = Chart{"C", {"P", "Q"}, {{"P", "Q", 1, "d"}, {"P", "Q", 2, "d"}}};
    model.system = "system P, Q;";
    Translated t(model);
    EXPECT_EQ(edgesFrom(*t.observer, "lmin -> lmin"),
              (Strings{"lmin -> lmin | !(src == 1 && dst == 2) | d_o? | src = 0, dst = 0"}));
}

}  // namespace

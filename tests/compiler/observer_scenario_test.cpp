// Scenario translation on a copy of the model: the loaded model is never
// changed, translations repeat with the same names, the leads-to property
// over the observer, and the chart and model shapes that are refused.
#include <gtest/gtest.h>

#include "compiler/compiled_model.h"
#include "compiler/observer/chart_shape.h"
#include "compiler/observer/scenario_translation.h"
#include "observer_testing.h"

using namespace observer_testing;
using Strings = std::vector<std::string>;

namespace {

// Services for the copy: its system line's processes under their own names.
std::unique_ptr<observer::ObserverServices> tableFor(VESK::TimedAutomataSystem& copy) {
    // Given to translateScenario, which calls it on the copy it makes, so the services read that
    // copy's processes.
    return std::make_unique<TableServices>(TableServices::of(copy));
}

// Translates the named scenario of the model's document; the chart C is the default.
observer::ScenarioTranslation translate(const ObserverModel& model, const std::string& scenario = "C") {
    return observer::translateScenario(model.document(), true, scenario, tableFor);
}

TEST(ObserverScenarioTest, TranslationsWorkOnFreshCopies) {
    const ObserverModel model = aThenB();
    VESK::TimedAutomataSystem loaded;
    model.load(loaded);
    const Strings globals = globalNames(loaded);
    const size_t templates = loaded.templates().size();
    for (int round = 0; round < 2; ++round) {
        // Each round translates a fresh copy, so the second gets the same plain names and no "_o"
        // suffixes.
        observer::ScenarioTranslation result = observer::translateScenario(model.document(), true, "C", tableFor);
        EXPECT_EQ(result.observerProcess, "obsTA");
        EXPECT_EQ(globalNames(*result.system),
                  (Strings{"t(0)", "a", "b", "src", "dst", "mayFire", "a_o", "b_o", "nxtCmt"}));
        EXPECT_EQ(processNames(*result.system), (Strings{"L1", "L2", "L3", "obsTA"}));
        // The property is one lmin/lmax node whose two operands name the observer's locations.
        const VESK::expression_t property = observer::observerProperty(*result.system);
        ASSERT_EQ(property.nodeKind(), VESK::NK_LMIN_LMAX);
        EXPECT_EQ(property.operandAt(0).render(), "obsTA.lmin");
        EXPECT_EQ(property.operandAt(1).render(), "obsTA.lmax");
        // Both name locations of the observer process.
        EXPECT_GE(property.operandAt(0).memberIndex(), 0);
        EXPECT_GE(property.operandAt(1).memberIndex(), 0);
    }
    // The loaded system keeps its globals, templates and processes, no observer name and marker 0.
    EXPECT_EQ(globalNames(loaded), globals);
    EXPECT_EQ(loaded.templates().size(), templates);
    EXPECT_EQ(processNames(loaded), (Strings{"L1", "L2", "L3"}));
    EXPECT_TRUE(loaded.observerName().empty());
    EXPECT_EQ(loaded.translationMarker(), 0);
}

TEST(ObserverScenarioTest, UnsupportedShapesAreRefused) {
    const std::string prefix = "Scenario cannot be observed: ";
    const struct {
        std::string what;
        ObserverModel model;
        std::string message;
    } cases[] = {
        {"all in the prechart",
         [] {
             ObserverModel m = aThenB();
             // The prechart reaches past every message.
             m.chart.prechart = 5;
             return m;
         }(),
         prefix + "every element of the chart lies in the prechart"},
        {"empty chart",
         [] {
             ObserverModel m = aThenB();
             // Without its messages aThenB's chart has no message, condition or update left.
             m.chart.messages.clear();
             return m;
         }(),
         prefix + "the chart has no message, condition or update"},
        {"conjunction in disjunction",
         [] {
             ObserverModel m = aThenB();
             m.globals += "int x, y, z;";
             // The message renders the condition without its parentheses.
             m.chart.conditions = {{{"L1"}, 0, true, "(x > 1 && y > 1) || z > 1"}};
             return m;
         }(),
         prefix + "the condition x > 1 && y > 1 || z > 1 has a conjunction inside a disjunction"},
        {"several select variables in a shared template",
         [] {
             ObserverModel m = aThenB();
             // P and Q share T, whose one edge has two select variables.
             m.automata.push_back({"T", {"t0"}, {{"t0", "t0", "i : int[0,1], j : int[0,1]", "", "", ""}}});
             m.instantiation = "P = T(); Q = T();";
             m.system = "system L1, L2, L3, P, Q;";
             return m;
         }(),
         prefix + "an edge with several select variables is shared (template T)"},
        {"branchpoints in a shared template",
         [] {
             ObserverModel m = aThenB();
             // P and Q share T, which declares the branchpoint bp.
             m.automata.push_back({"T", {"t0"}, {}, "", "", {"bp"}});
             m.instantiation = "P = T(); Q = T();";
             m.system = "system L1, L2, L3, P, Q;";
             return m;
         }(),
         prefix + "a template with branchpoints is shared (template T)"},
        {"observer channel name taken by a variable",
         [] {
             ObserverModel m = aThenB();
             // A channel named a_o only moves the suffix on, but an int a_o makes the translation
             // refuse.
             m.globals += "int a_o;";
             return m;
         }(),
         prefix + "the name a_o is taken"},
        {"observed send with a select variable",
         [] {
             ObserverModel m = aThenB();
             // L1's send of a, observed by the chart, gets a select variable.
             m.automata[0].edges[0].select = "i : int[0,1]";
             return m;
         }(),
         prefix + "an observed send has select variables (template L1)"},
    };
    // Each shape must throw UnsupportedChart with its exact message.
    for (const auto& c : cases) {
        try {
            translate(c.model);
            ADD_FAILURE() << "no refusal: " << c.what;
        } catch (const observer::UnsupportedChart& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.what;
        }
    }
}

TEST(ObserverScenarioTest, ScenarioMustNameAChart) {
    // Z names nothing, L1 a template and a a channel; each is refused with the same message.
    for (const std::string name : {"Z", "L1", "a"}) {
        try {
            translate(aThenB(), name);
            ADD_FAILURE() << name;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "$No_such_scenario: " + name);
        }
    }
}

// The chart's shape is checked before the translator declares anything.
TEST(ObserverScenarioTest, RefusedChartLeavesTheSystemAlone) {
    // The prechart covering everything makes translate() refuse.
    ObserverModel model = aThenB();
    model.chart.prechart = 5;
    VESK::TimedAutomataSystem system;
    model.load(system);
    const Strings globals = globalNames(system);
    TableServices services = TableServices::of(system);
    observer::Composer composer(system, instanceNamed(system, "C"), services);
    EXPECT_THROW(composer.translate(), observer::UnsupportedChart);
    EXPECT_EQ(globalNames(system), globals);
    // Four templates stay: L1, L2, L3 and the chart C; no observer template was added.
    EXPECT_EQ(system.templates().size(), 4u);
}

// The services over a compiled model answer from the Compiler and its System.
TEST(ObserverScenarioTest, CompiledModelServices) {
    // A model with globals only: M = N * 2 = 6, so M + 1 evaluates to 7, and there is no process.
    bytecode_testing::CompiledModel model;
    model.globalsOnly("const int N = 3; const int M = N * 2;");
    System& system = model.compile();
    observer::CompiledObserverServices services(*model.compiler, system);
    EXPECT_EQ(services.evaluateConstant(model.expression("M + 1")), 7);
    EXPECT_TRUE(services.staticProcesses().empty());
}

}  // namespace

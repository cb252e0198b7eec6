// Scenario queries over a translated copy of the model: the copy compiles
// with the observer, the job's property becomes the observer's leads-to with
// its two compiled parts, the loaded model and its checker stay as they were,
// refusals are errors about the client's model, and the compiled observer
// follows the chart: a run of the chart's messages in order takes it from
// lmin to lmax, a message out of order takes it to Err.
#include "check/scenario_model.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "base/exceptions.h"
#include "check/check_testing.h"
#include "check/job.h"
#include "check/property_type.h"
#include "compiler/observer/chart_shape.h"
#include "compiler/observer_testing.h"
#include "explore/delay_filter.h"
#include "explore/lazy_copy_filter.h"
#include "explore/successor_filter.h"
#include "explore/transition_filter.h"
#include "pipeline/property_values.h"
#include "runtime/location.h"
#include "runtime/process.h"
#include "runtime/system.h"

namespace {

using observer_testing::ObserverModel;
using Strings = std::vector<std::string>;

class ScenarioModelTest : public check_testing::CheckedModelTest {
protected:
    std::unique_ptr<ScenarioModel> scenario(const ObserverModel& model, const std::string& chart = "C",
                                            const ModelChecker::CompilerSetup& setup = {}) {
        return std::make_unique<ScenarioModel>(model.document(), true, chart, VerifierOptions{},
                                               base::EnvironmentSwitches{}, setup);
    }
};

Strings compiledProcesses(const System& system) {
    Strings names;
    for (const ProcessRef& p : system.getProcesses()) names.push_back(p->getName());
    return names;
}

TEST_F(ScenarioModelTest, TheJobBecomesTheObserversLeadsToOverTheCopy) {
    const ObserverModel model = observer_testing::aThenB();
    ModelChecker& loaded = check(model.document());
    const PropertyEntry entry = property("sat: C");
    ASSERT_EQ(entry.type, PT_LEADS_TO_OBSERVER);
    ASSERT_TRUE(isScenarioProperty(entry.expression));
    EXPECT_EQ(scenarioName(entry.expression), "C");
    const Strings before = compiledProcesses(*loaded.system());
    const size_t templates = parsed().templates().size();
    const int32_t channels = getChannelCount();

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const auto copy = scenario(model);
        EXPECT_EQ(copy->observerProcess(), "obsTA") << "every copy starts from the loaded document";
        ASSERT_NE(copy->checker().system(), nullptr);
        EXPECT_EQ(compiledProcesses(*copy->checker().system()), (Strings{"L1", "L2", "L3", "obsTA"}));

        Job job(entry);
        copy->rewrite(job);
        EXPECT_EQ(job.getType(), PT_LEADS_TO_OBSERVER);
        ASSERT_EQ(job.getPropertyExpression().nodeKind(), VESK::NK_LMIN_LMAX);
        copy->checker().prepareJob(job);
        ASSERT_EQ(job.getExpressionCount(), 2u);
        EXPECT_EQ(job.getSourceExpression(0).render(), "obsTA.lmin");
        EXPECT_EQ(job.getSourceExpression(1).render(), "obsTA.lmax");
        // Initially the observer is at lmin (the chart has no prechart), not at lmax.
        SymbolicState* state = copy->checker().system()->makeInitialSymbolicState();
        EXPECT_EQ(job.getExpression(0)->evaluate(*state), 1);
        EXPECT_EQ(job.getExpression(1)->evaluate(*state), 1) << "the second part is the negation of lmax";
        state->release();
        EXPECT_THROW(copy->rewrite(job), Bug) << "only a scenario is rewritten";
        EXPECT_GT(getChannelCount(), channels) << "the copy's channels and the observer's";
    }
    EXPECT_EQ(getChannelCount(), channels) << "the loaded model's channels only";
    EXPECT_EQ(compiledProcesses(*loaded.system()), before);
    EXPECT_EQ(parsed().templates().size(), templates);
    EXPECT_TRUE(parsed().observerName().empty());
    EXPECT_FALSE(parsed().anyErrors());
}

// Parameters and constants of the copy are evaluated by a compilation of the
// copy itself: a send on c[k] of a process whose k is the global constant N.
// Both compilers of the copy (before and after the translation) are set up
// like the loaded model's.
TEST_F(ScenarioModelTest, ConstantsOfTheCopyAreEvaluatedByItsOwnCompilation) {
    ObserverModel model;
    model.globals = "const int N = 1; chan c[2];";
    model.automata = {{"S", {"s0", "s1"}, {{"s0", "s1", "", "", "c[k]!", ""}}, "const int k"},
                      {"R", {"r0", "r1"}, {{"r0", "r1", "", "", "c[1]?", ""}}}};
    model.chart = observer_testing::Chart{"C", {"P", "R"}, {{"P", "R", 1, "c[1]"}}};
    model.instantiation = "P = S(N);";
    model.system = "system P, R;";
    int compilers = 0;
    const auto copy = scenario(model, "C", [&compilers](Compiler&) { ++compilers; });
    EXPECT_EQ(compilers, 2);
    EXPECT_EQ(compiledProcesses(*copy->checker().system()), (Strings{"P", "R", "obsTA"}));
    const VESK::templatedef_t& observerTemplate = observer_testing::templateNamed(copy->system(), "obsTATemplate");
    EXPECT_EQ(observer_testing::locationTexts(observerTemplate), (Strings{"lmin", "!lmax", "!Err"}));
}

TEST_F(ScenarioModelTest, RefusalsAreErrorsAboutTheClientsModel) {
    ObserverModel allPrechart = observer_testing::aThenB();
    allPrechart.chart.prechart = 5;
    // P's private copy of T would be named PTemplate, which is taken.
    ObserverModel takenCopyName = observer_testing::aThenB();
    takenCopyName.automata.push_back({"T", {"t0"}, {}});
    takenCopyName.automata.push_back({"PTemplate", {"u0"}, {}});
    takenCopyName.instantiation = "P = T(); Q = T();";
    takenCopyName.system = "system L1, L2, L3, P, Q;";
    const struct {
        std::string what;
        ObserverModel model;
        std::string chart;
        std::string message;
    } cases[] = {
        {"no such chart", observer_testing::aThenB(), "Z", "$No_such_scenario: Z"},
        {"not a chart", observer_testing::aThenB(), "L1", "$No_such_scenario: L1"},
        {"all in the prechart", allPrechart, "C",
         "Scenario cannot be observed: every element of the chart lies in the prechart"},
        {"a template copy's name is taken", takenCopyName, "C", "$Duplicate_definition_of PTemplate"},
    };
    for (const auto& c : cases) {
        const int32_t channels = getChannelCount();
        try {
            scenario(c.model, c.chart);
            ADD_FAILURE() << "no refusal: " << c.what;
        } catch (const std::logic_error& e) {
            ADD_FAILURE() << c.what << ": an internal error " << e.what();
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.what;
        }
        EXPECT_EQ(getChannelCount(), channels) << c.what;
    }
}

// The observer's locations over every reachable state of a compiled untimed
// model, by an explicit enumeration of its discrete states (locations and
// the translation's variables) through the successor chain.
class ObserverLocations : public pipeline::Sink<Successor> {
public:
    explicit ObserverLocations(System& system) : system_(system) {
        for (pipeline::Connectable* c : std::initializer_list<pipeline::Connectable*>{
                 transitions_.get(), copies_.get(), successors_.get(), delay_.get()}) {
            pipeline::send<pipeline::keys::kSystem>(*c, &system);
            c->initialise();
        }
        transitions_->connect(copies_.get());
        copies_->connect(successors_.get());
        successors_->connect(delay_.get());
        delay_->connect(this);
    }

    std::set<std::string> reached() {
        std::set<std::string> seen;
        std::set<std::string> observer;
        pending_.push_back(system_.makeInitialSymbolicState());
        while (!pending_.empty()) {
            SymbolicState* state = pending_.back();
            pending_.pop_back();
            if (!seen.insert(key(*state)).second) {
                state->release();
                continue;
            }
            observer.insert(observerLocation(*state));
            transitions_->put(state);
        }
        return observer;
    }

    bool put(Successor* s) override {
        if (s != nullptr) pending_.push_back(s->state);
        return true;
    }

private:
    std::string observerLocation(SymbolicState& state) const {
        const std::string& name = state.getLocation(state.getSlotCount() - 1)->getName();
        return name.substr(name.rfind('.') + 1);
    }
    std::string key(SymbolicState& state) const {
        std::string text;
        for (int32_t p = 0; p < state.getSlotCount(); ++p) text += state.getLocation(p)->getName() + " ";
        for (const char* v : {"src", "dst", "mayFire", "nxtCmt"}) {
            text += std::to_string(system_.findVariable(v)->getValue(state)) + " ";
        }
        return text;
    }

    System& system_;
    std::vector<SymbolicState*> pending_;
    std::unique_ptr<TransitionFilter> transitions_{TransitionFilter::create()};
    std::unique_ptr<LazyCopyFilter> copies_{LazyCopyFilter::create()};
    std::unique_ptr<SuccessorFilter> successors_{SuccessorFilter::create()};
    std::unique_ptr<DelayFilter> delay_{DelayFilter::create()};
};

// a (L1 to L2) then b (L2 to L3), sent in the chart's order or with b first.
// Without a prechart the order completes the chart and b first is an error.
// With a in the prechart, b first finds no edge at lpmin and blocks the
// sender's report (the system stops before a); an invariant-mode chart takes
// b at lpmin and ignores it, then a starts the main chart, which the run
// leaves unfinished at lmin.
TEST_F(ScenarioModelTest, TheCompiledObserverFollowsTheChart) {
    using Reached = std::set<std::string>;
    auto model = [](bool inOrder, int prechart, const std::string& mode) {
        ObserverModel m = observer_testing::aThenB();
        if (!inOrder) m.automata[1].edges = {{"x0", "x1", "", "", "b!", ""}, {"x1", "x2", "", "", "a?", ""}};
        m.chart.prechart = prechart;
        m.chart.mode = mode;
        return m;
    };
    const struct {
        std::string what;
        ObserverModel model;
        Reached reached;
    } cases[] = {
        {"in order", model(true, -1, ""), {"lmin", "id1", "lmax"}},
        {"b first", model(false, -1, ""), {"lmin", "Err"}},
        {"in order after a prechart", model(true, 2, ""), {"lpmin", "lmin", "lmax"}},
        {"b first before the prechart", model(false, 2, ""), {"lpmin"}},
        {"b first, invariant mode", model(false, 2, "invariant"), {"lpmin", "lmin"}},
    };
    for (const auto& c : cases) {
        const auto copy = scenario(c.model);
        EXPECT_EQ(ObserverLocations(*copy->checker().system()).reached(), c.reached) << c.what;
    }
}

// The compiled names of processes expanded from free parameters (T(1,2)) and
// instance lines with chart parameters (T(id) with id = 2 gives T(2)) meet:
// the expanded processes are re-declared, compiled again, and the observer
// sees their message.
TEST_F(ScenarioModelTest, ExpandedProcessesWithTheCompilersNames) {
    const struct {
        std::string what;
        std::string parameters, line, chartParameters, instantiation, chart;
        Strings processes;
    } cases[] = {
        {"free parameters", "const int[1,1] i, const int[2,2] j", "T(1,2)", "", "", "C", {"R", "T1_2", "obsTA"}},
        {"chart parameter", "const int[2,2] i", "T(id)", "const int id", "S = C(2);", "S", {"R", "T2", "obsTA"}},
    };
    for (const auto& c : cases) {
        ObserverModel model;
        model.globals = "chan c;";
        model.automata = {{"T", {"t0", "t1"}, {{"t0", "t1", "", "", "c!", ""}}, c.parameters},
                          {"R", {"r0", "r1"}, {{"r0", "r1", "", "", "c?", ""}}}};
        model.chart = observer_testing::Chart{"C", {c.line, "R"}, {{c.line, "R", 1, "c"}}};
        model.chart.parameters = c.chartParameters;
        model.instantiation = c.instantiation;
        model.system = "system T, R;";
        const auto copy = scenario(model, c.chart);
        EXPECT_EQ(compiledProcesses(*copy->checker().system()), c.processes) << c.what;
        EXPECT_EQ(ObserverLocations(*copy->checker().system()).reached(), (std::set<std::string>{"lmin", "lmax"}))
            << c.what;
    }
}

}  // namespace

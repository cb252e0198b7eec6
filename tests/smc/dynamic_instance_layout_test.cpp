// Dynamic instances across queries that add static variables: statistical
// checks follow one another on one compiled model, each compiling its query
// (hidden variables of quantifiers and sums, MITL iterators, the time clock of
// the check) before its runs, while the instances compiled in earlier checks
// are reused. Every instance must keep reading and writing its own words,
// floats and clocks, and code compiled before the additions must stay right.
//
// The reference is the test's own book of the live instances: the argument
// each was spawned with and the number of loop transitions it took.
#include <gtest/gtest.h>

#include "compiler/compiled_model.h"
#include "runtime/clock_variable.h"
#include "runtime/concrete_state.h"
#include "runtime/edge.h"
#include "runtime/process.h"
#include "smc/dynamic_instance_table.h"
#include "smc/mitl_formula_factory.h"

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using bytecode_testing::automaton;
using bytecode_testing::CompiledModel;
using bytecode_testing::location;
using bytecode_testing::nta;
using bytecode_testing::transition;

// Job counts its loop transitions in `steps`, in the double `half` (by 0.5)
// and in its clock `c` (set to the count); its second edge exits. The
// template's own guard quantifies over the live instances, so each new
// instance compiles hidden variables of its own.
const std::string kModel = nta(
    "dynamic Job(int[0,9] id); int[0,100000] total;",
    automaton("Job", "int[0,9] id", "int[0,1000] steps = 0; double half = 0.0; clock c;",
              location("run") + "<init ref=\"run\"/>" +
                  transition("run", "run",
                             {{"guard", "exists (k : Job) (k.steps >= 0)"},
                              {"assignment", "steps++, half = half + 0.5, c = steps, total++"}}) +
                  transition("run", "run", {{"assignment", "exit()"}})) +
        automaton("Main", "", "", location("m0") + "<init ref=\"m0\"/>"),
    "system Main;");

struct Instance {
    int32_t argument = 0;
    int32_t steps = 0;
};

// A compiled query value and the reference it must equal on the book.
struct Observed {
    std::string text;
    ExpressionRef compiled;
    bool isDouble;
    double (*reference)(const std::map<int32_t, Instance>&);
};

double sumOfSteps(const std::map<int32_t, Instance>& live) {
    double total = 0;
    for (const auto& [number, instance] : live) total += instance.steps;
    return total;
}

double anyLive(const std::map<int32_t, Instance>& live) { return live.empty() ? 0 : 1; }

double halfSumOfSteps(const std::map<int32_t, Instance>& live) { return sumOfSteps(live) / 2; }

double sumOfArguments(const std::map<int32_t, Instance>& live) {
    double total = 0;
    for (const auto& [number, instance] : live) total += instance.argument;
    return total;
}

double someStepsAtThree(const std::map<int32_t, Instance>& live) {
    for (const auto& [number, instance] : live) {
        if (instance.steps == 3) return 1;
    }
    return 0;
}

double everyArgumentBelowSeven(const std::map<int32_t, Instance>& live) {
    for (const auto& [number, instance] : live) {
        if (instance.argument >= 7) return 0;
    }
    return 1;
}

class InstancesAcrossQueries : public ::testing::Test {
protected:
    void SetUp() override {
        model.document(kModel);
        model.compile();
    }

    // One query of each kind in turn, compiled as the model checker does
    // before a check; what it observes joins the observed list (MITL adds
    // its iterators only).
    void compileQuery(int32_t k) {
        model.compiler->beginQuery();
        if (k >= 7) {
            // Deeper nesting than any query before: the pools of hidden
            // variables grow again.
            std::string text = "a0.steps >= 0";
            for (int32_t depth = 0; depth < k - 5; ++depth) {
                text = "exists (a" + std::to_string(depth) + " : Job) (" + text + ")";
            }
            observe(text, true, anyLive);
            model.compiler->endQuery();
            return;
        }
        switch (k) {
        case 0: observe("sum (j : Job) (j.steps)", false, sumOfSteps); break;
        case 1: observe("sum (j : Job) (j.c)", false, sumOfSteps); break;
        case 2: observe("exists (j : Job) (j.steps == 3)", true, someStepsAtThree); break;
        case 3: observe("sum (j : Job) (j.id)", false, sumOfArguments); break;
        case 4:
            smc::compileMitlFormula(
                *model.compiler,
                model.query("Pr (<>[0,9] forall (i : Job) (exists (j : Job) (i.steps <= j.steps)))").operandAt(0));
            break;
        case 5: observe("forall (j : Job) (j.id < 7)", true, everyArgumentBelowSeven); break;
        default: observe("sum (j : Job) (j.half)", false, halfSumOfSteps); break;
        }
        model.compiler->endQuery();
    }

    void observe(const std::string& text, bool predicate, double (*reference)(const std::map<int32_t, Instance>&)) {
        const VESK::expression_t e = model.expression(text);
        ExpressionRef compiled = predicate ? model.compiler->compilePredicate(e, {})
                                           : model.compiler->makeExpression(e, true);
        observed.push_back({text, compiled, !predicate, reference});
    }

    // A check's start: the time clock, a new initial state, the instance
    // table of the System's instances, none of them alive.
    void startCheck() {
        model.system->addTimeClock();
        initial.reset(model.system->makeInitialConcreteState());
        table = std::make_unique<smc::DynamicInstanceTable>(*model.system);
        run = std::make_unique<ConcreteState>(*initial);
        table->attach(*run);
        live.clear();
    }
    void endCheck() {
        run.reset();
        initial.reset();
        table.reset();
        model.system->removeTimeClock();
    }

    Process& process(int32_t number) { return *model.system->getProcess(number); }
    // Takes edge k of the instance (0 the counting loop, 1 the exit).
    void take(int32_t number, size_t k) {
        Edge* transition[] = {process(number).getEdges().at(k).get(), nullptr};
        ASSERT_TRUE(transition[0]->isDataEnabled(*run));
        model.system->applyUpdates(*run, transition);
    }

    void expectBookHolds(const std::string& when) {
        for (const auto& [number, instance] : live) {
            Process& p = process(number);
            EXPECT_EQ(p.parameterVariables.at(0)->getValue(*run), instance.argument) << when << ", instance " << number;
            EXPECT_EQ(p.stateVariables.at(0)->getValue(*run), instance.steps) << when << ", instance " << number;
            EXPECT_EQ(p.doubleVariables.at(0)->getDoubleValue(*run), instance.steps * 0.5) << when;
            double clock = -1;
            run->getClockValue(static_cast<ClockVariable*>(p.clocks.at(0))->getIndex(), clock);
            EXPECT_EQ(clock, instance.steps) << when << ", instance " << number;
        }
        for (Observed& o : observed) {
            run->doubleRet = 0;
            const int32_t value = o.compiled->evaluate(*run);
            EXPECT_EQ(o.isDouble ? run->doubleRet : value, o.reference(live)) << o.text << " " << when;
        }
    }

    CompiledModel model;
    std::vector<Observed> observed;
    std::unique_ptr<ConcreteState> initial;
    std::unique_ptr<ConcreteState> run;
    std::unique_ptr<smc::DynamicInstanceTable> table;
    std::map<int32_t, Instance> live;
};

TEST_F(InstancesAcrossQueries, EveryInstanceKeepsItsOwnVariables) {
    std::mt19937 random(35);
    size_t mostLive = 0;
    int32_t growths = 0;  // queries that added static variables after instances were compiled
    for (int32_t check = 0; check < 14; ++check) {
        int32_t total = 0;
        const int32_t statics = model.system->getStaticVariableCount();
        compileQuery(check);
        if (model.system->getStaticVariableCount() > statics && model.system->getDynamicProcessCount() > 0) ++growths;
        startCheck();
        for (int32_t action = 0; action < 40; ++action) {
            const int32_t choice = static_cast<int32_t>(random() % 4);
            const std::string when = "check " + std::to_string(check) + ", action " + std::to_string(action);
            if (live.empty() || choice == 0) {
                const auto argument = static_cast<int32_t>(random() % 10);
                const int32_t number = model.compiler->spawnProcess(0, std::vector<int32_t>{argument}, *run);
                ASSERT_EQ(live.count(number), 0u) << when << ": two live instances share a process";
                live[number] = Instance{argument, 0};
                mostLive = std::max(mostLive, live.size());
            } else {
                auto it = live.begin();
                std::advance(it, static_cast<long>(random() % live.size()));
                if (choice == 3) {
                    take(it->first, 1);
                    live.erase(it);
                } else {
                    take(it->first, 0);
                    ++it->second.steps;
                    ++total;
                }
            }
            expectBookHolds(when);
            if (HasFatalFailure()) return;
        }
        EXPECT_EQ(model.variable("total")->getValue(*run), total) << "check " << check;
        endCheck();
    }
    EXPECT_GE(growths, 8) << "the fixture needs queries that add variables after instances exist";
    // An exited instance serves the next spawn whatever its argument: no
    // more instances are compiled than were ever alive at once.
    EXPECT_EQ(static_cast<size_t>(model.system->getDynamicProcessCount()), mostLive);
}

}  // namespace

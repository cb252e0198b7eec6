// Spawning and ending instances of dynamic templates on concrete states: the
// instance record, the growth of the state, parameters bound to the
// arguments, fresh locals and clocks, recycling after an exit.
#include <gtest/gtest.h>

#include "compiled_model.h"
#include "runtime/concrete_state.h"
#include "runtime/edge.h"
#include "runtime/location.h"
#include "runtime/process.h"
#include "runtime/runtime_errors.h"

#include <memory>
#include <string>
#include <vector>

namespace bytecode_testing {
namespace {

// Main spawns Job(3) on its only edge; Job counts in x, has a clock c and a
// double d, and exits on its edge out of `run`.
const std::string kModel = nta("dynamic Job(int[0,9] id); int spawned;",
                               automaton("Job", "int[0,9] id", "int[0,20] x = 7; clock c; double d = 1.5;",
                                         location("run") + location("gone") + "<init ref=\"run\"/>" +
                                             transition("run", "gone", {{"assignment", "x = id, exit()"}})) +
                                   automaton("Main", "", "",
                                             location("m0") + "<init ref=\"m0\"/>" +
                                                 transition("m0", "m0", {{"assignment", "spawned = spawn Job(3)"}})),
                               "system Main;");

class SpawnedInstances : public ::testing::Test {
protected:
    void SetUp() override {
        model.document(kModel);
        model.compile();
        state.reset(model.system->makeInitialConcreteState());
    }

    int32_t spawn(std::vector<int32_t> arguments) { return model.compiler->spawnProcess(0, arguments, *state); }
    Process& process(int32_t number) { return *model.system->getProcess(number); }
    const ::DynamicInstances& record() const { return state->getInstances()->at(0); }
    Variable& local(int32_t number) { return *process(number).stateVariables.at(0); }
    Variable& parameter(int32_t number) { return *process(number).parameterVariables.at(0); }
    double clock(int32_t number) {
        double value = -1;
        state->getClockValue(static_cast<ClockVariable&>(*process(number).clocks.at(0)).getIndex(), value);
        return value;
    }

    CompiledModel model;
    std::unique_ptr<ConcreteState> state;
};

TEST_F(SpawnedInstances, FirstSpawnCompilesAnInstanceAndGrowsTheState) {
    const int32_t words = state->getVariableCount();
    const int32_t clocks = state->getClockValues().totalCount;
    ASSERT_EQ(model.system->getDynamicProcessCount(), 0);
    const int32_t id = spawn({3});
    EXPECT_EQ(id, 1) << "numbered after the one static process";
    ASSERT_EQ(model.system->getDynamicProcessCount(), 1);
    Process& job = process(id);
    EXPECT_EQ(job.getName(), "Job(3)");
    EXPECT_EQ(job.dynamicTemplateIndex, 0);
    EXPECT_EQ(job.poolPosition, 0);
    EXPECT_EQ(state->getSlotCount(), 2);
    EXPECT_EQ(state->getLocation(id), job.getInitialLocation());
    EXPECT_EQ(job.getInitialLocation()->getName(), "run");
    EXPECT_EQ(state->getVariableCount(), words + 2) << "the parameter and x";
    EXPECT_EQ(state->getClockValues().totalCount, clocks + 1);
    EXPECT_EQ(parameter(id).getValue(*state), 3);
    EXPECT_EQ(local(id).getValue(*state), 7);
    EXPECT_EQ(clock(id), 0.0);
    ASSERT_EQ(job.doubleVariables.size(), 1u);
    EXPECT_EQ(job.doubleVariables[0]->getDoubleValue(*state), 1.5);
    EXPECT_EQ(record().liveCount, 1);
    EXPECT_EQ(record().slots, std::vector<int32_t>{id});
    EXPECT_EQ(state->getLiveInstances(0).size(), 1u);
}

TEST_F(SpawnedInstances, TwoSpawnsMakeTwoDistinctProcesses) {
    const int32_t first = spawn({3});
    const int32_t second = spawn({5});
    EXPECT_NE(first, second);
    EXPECT_EQ(model.system->getDynamicProcessCount(), 2);
    EXPECT_EQ(record().liveCount, 2);
    EXPECT_EQ(record().slots, (std::vector<int32_t>{first, second}));
    EXPECT_EQ(parameter(first).getValue(*state), 3);
    EXPECT_EQ(parameter(second).getValue(*state), 5);
    EXPECT_NE(local(first).getId(), local(second).getId());
    EXPECT_EQ(process(second).poolPosition, 1);
    EXPECT_EQ(state->getSlotCount(), 3);
}

// An exited instance is recycled: nothing is compiled, the state does not
// grow, and the instance starts afresh with the new arguments.
TEST_F(SpawnedInstances, ASpawnAfterAnExitReusesThePooledInstance) {
    const int32_t id = spawn({3});
    ASSERT_TRUE(local(id).setValue(*state, 12));
    state->setClockValue(static_cast<ClockVariable&>(*process(id).clocks[0]).getIndex(), 4.25);
    state->removeInstance(id);
    EXPECT_EQ(state->getLocation(id), nullptr);
    EXPECT_EQ(record().liveCount, 0);

    const int32_t code = model.compiler->getProgram()->codeSize();
    const int32_t words = state->getVariableCount();
    EXPECT_EQ(spawn({6}), id);
    EXPECT_EQ(model.system->getDynamicProcessCount(), 1);
    EXPECT_EQ(model.compiler->getProgram()->codeSize(), code) << "no code compiled for a reused instance";
    EXPECT_EQ(state->getVariableCount(), words);
    EXPECT_EQ(parameter(id).getValue(*state), 6);
    EXPECT_EQ(local(id).getValue(*state), 7);
    EXPECT_EQ(clock(id), 0.0);
    EXPECT_EQ(state->getLocation(id), process(id).getInitialLocation());
    EXPECT_EQ(record().liveCount, 1);
    EXPECT_EQ(record().slots, std::vector<int32_t>{id});
}

// The spawn and exit instructions of the model's own labels, run as the
// simulator runs a transition.
TEST_F(SpawnedInstances, SpawnAndExitFromEdgeUpdates) {
    Edge* spawnEdge = process(0).getEdges().at(0).get();
    Edge* const spawning[] = {spawnEdge, nullptr};
    model.system->applyUpdates(*state, spawning);
    const int32_t id = model.variable("spawned")->getValue(*state);
    ASSERT_EQ(id, 1);
    EXPECT_EQ(parameter(id).getValue(*state), 3);

    Edge* exitEdge = process(id).getEdges().at(0).get();
    Edge* const exiting[] = {exitEdge, nullptr};
    model.system->applyUpdates(*state, exiting);
    EXPECT_EQ(local(id).getValue(*state), 3) << "x = id ran before the exit";
    EXPECT_EQ(state->getLocation(id), nullptr);
    EXPECT_EQ(record().liveCount, 0);

    model.system->applyUpdates(*state, spawning);
    EXPECT_EQ(model.variable("spawned")->getValue(*state), id) << "the exited instance is reused";
    EXPECT_EQ(local(id).getValue(*state), 7);
}

TEST_F(SpawnedInstances, AnArgumentOutOfRangeChangesNothing) {
    try {
        spawn({10});
        ADD_FAILURE() << "accepted";
    } catch (const CannotEvaluateExpression& e) {
        EXPECT_STREQ(e.what(), "Assignment of value '10' to variable 'Job.id' is out of range");
    }
    EXPECT_EQ(model.system->getDynamicProcessCount(), 0) << "nothing compiled";
    const int32_t id = spawn({9});
    state->removeInstance(id);
    EXPECT_THROW(spawn({-1}), CannotEvaluateExpression);
    EXPECT_EQ(record().liveCount, 0) << "the pooled instance stays free";
    EXPECT_TRUE(record().slots.empty());
    EXPECT_EQ(spawn({0}), id);
}

// Another run's state with a copy of the records takes the pooled instance.
TEST_F(SpawnedInstances, AnotherStateWithTheRecordsReusesThePooledInstance) {
    const int32_t id = spawn({3});
    state->removeInstance(id);
    std::unique_ptr<ConcreteState> fresh(model.system->makeInitialConcreteState());
    fresh->setInstances(new std::vector<::DynamicInstances>(*state->getInstances()), true);
    EXPECT_EQ(model.compiler->spawnProcess(0, std::vector<int32_t>{2}, *fresh), id);
    EXPECT_EQ(fresh->getSlotCount(), 2);
    EXPECT_EQ(parameter(id).getValue(*fresh), 2);
    EXPECT_EQ(fresh->getLocation(id), process(id).getInitialLocation());
}

// Member expressions that code compiled before or after an instance asks of
// the template are there when that code runs over the instance. Each
// predicate is compiled as a query, as the checker does: the second takes the
// hidden variables of the first again. States are made after the first query
// added its hidden variables, as a check makes them.
TEST_F(SpawnedInstances, MemberAccessOverInstancesCompiledBeforeAndAfter) {
    auto query = [&](const char* text) {
        model.compiler->beginQuery();
        ExpressionRef predicate = model.compiler->compilePredicate(model.expression(text), {});
        model.compiler->endQuery();
        return predicate;
    };
    ExpressionRef before = query("exists (j : Job) (j.x == 7)");
    state.reset(model.system->makeInitialConcreteState());
    EXPECT_EQ(before->evaluate(*state), 0) << "no instance";
    const int32_t id = spawn({3});
    EXPECT_EQ(before->evaluate(*state), 1);
    ExpressionRef after = query("exists (j : Job) (j.id == 3)");
    EXPECT_EQ(process(id).memberExpressions.size(), 2u);
    EXPECT_EQ(after->evaluate(*state), 1);
    ASSERT_TRUE(parameter(id).setValue(*state, 4));
    EXPECT_EQ(after->evaluate(*state), 0);
}

// Compile-time evaluations after a spawn (the bounds of a later query) leave
// the instances' variables in place.
TEST_F(SpawnedInstances, ConstantsEvaluatedLaterKeepTheInstanceVariables) {
    spawn({3});
    const int32_t variables = model.system->getDynamicVariableCount();
    EXPECT_EQ(model.compiler->evaluateConstant(model.expression("2 + 3")), 5);
    EXPECT_EQ(model.system->getDynamicVariableCount(), variables);
    EXPECT_EQ(spawn({4}), 2) << "a second instance compiles at the next ids";
    EXPECT_EQ(parameter(1).getValue(*state), 3);
    EXPECT_EQ(parameter(2).getValue(*state), 4);
}

// Code compiled for an instance has its variables' ids built in. A later
// query whose hidden variables are new static ones moves no instance id: the
// instances compiled before still evaluate, spawn again and read their own
// variables on the states made since (whose instance words follow the longer
// static part).
TEST_F(SpawnedInstances, AfterAQueryAddsStaticVariablesInstancesKeepWorking) {
    auto query = [&](const char* text) {
        model.compiler->beginQuery();
        ExpressionRef predicate = model.compiler->compilePredicate(model.expression(text), {});
        model.compiler->endQuery();
        return predicate;
    };
    ExpressionRef exists = query("exists (j : Job) (j.x == 7)");
    state.reset(model.system->makeInitialConcreteState());
    const int32_t id = spawn({3});
    EXPECT_EQ(exists->evaluate(*state), 1);
    const int32_t statics = model.system->getStaticVariableCount();
    const int32_t words = model.system->getStateWords();
    ExpressionRef forall = query("forall (j : Job) (j.id == 3)");
    ASSERT_GT(model.system->getStateWords(), words) << "the fixture needs a query with new hidden state variables";
    ASSERT_GT(model.system->getStaticVariableCount(), statics);

    std::unique_ptr<ConcreteState> fresh(model.system->makeInitialConcreteState());
    EXPECT_EQ(forall->evaluate(*fresh), 1) << "a state without instances";
    const int32_t processes = model.system->getDynamicProcessCount();
    const int32_t again = model.compiler->spawnProcess(0, std::vector<int32_t>{3}, *fresh);
    EXPECT_EQ(model.system->getDynamicProcessCount(), processes + 1) << "a state of its own records compiles anew";
    EXPECT_EQ(exists->evaluate(*fresh), 1);
    EXPECT_EQ(forall->evaluate(*fresh), 1);
    ASSERT_TRUE(local(again).setValue(*fresh, 8));
    EXPECT_EQ(exists->evaluate(*fresh), 0);
    EXPECT_EQ(local(again).getValue(*fresh), 8);
    EXPECT_EQ(parameter(again).getValue(*fresh), 3);
    EXPECT_EQ(id, 1);
}

// The time clock of each run comes and goes before the instances' clocks,
// which follow it; instances compiled in either layout read their own clock.
TEST_F(SpawnedInstances, TheTimeClockMovesTheInstanceClocks) {
    model.system->addTimeClock();
    state.reset(model.system->makeInitialConcreteState());
    const int32_t first = spawn({3});
    model.system->removeTimeClock();
    state.reset(model.system->makeInitialConcreteState());
    const int32_t second = spawn({4});
    EXPECT_EQ(second, first + 1);
    ASSERT_TRUE(process(first).clocks.at(0)->setDoubleValue(*state, 1.25));
    ASSERT_TRUE(process(second).clocks.at(0)->setDoubleValue(*state, 2.5));
    EXPECT_EQ(clock(first), 1.25);
    EXPECT_EQ(clock(second), 2.5);
    EXPECT_EQ(parameter(second).getValue(*state), 4);
    EXPECT_EQ(local(second).getValue(*state), 7);
}

}  // namespace
}  // namespace bytecode_testing

namespace bytecode_testing {
namespace {

// A constant parameter holds the argument of each spawn: an exited instance
// is recycled only for a spawn with the arguments it was compiled with.
TEST(SpawnedInstanceParameters, AConstantParameterTakesEachSpawnsArgument) {
    CompiledModel model;
    model.document(nta("dynamic Job(const int[0,9] id, int[0,9] k);",
                       automaton("Job", "const int[0,9] id, int[0,9] k", "int[0,20] x = 0;",
                                 location("run") + location("gone") + "<init ref=\"run\"/>" +
                                     transition("run", "gone", {{"assignment", "x = id + 10 + k"}})) +
                           automaton("Main", "", "", location("m0") + "<init ref=\"m0\"/>"),
                       "system Main;"));
    model.compile();
    std::unique_ptr<ConcreteState> state(model.system->makeInitialConcreteState());
    const struct { int32_t id, k, compiled; } cases[] = {{3, 1, 1}, {5, 2, 2}, {3, 1, 2}, {3, 4, 3}, {5, 2, 3}};
    for (const auto& c : cases) {
        const int32_t id = model.compiler->spawnProcess(0, std::vector<int32_t>{c.id, c.k}, *state);
        Process& job = *model.system->getProcess(id);
        Edge* const step[] = {job.getEdges().at(0).get(), nullptr};
        model.system->applyUpdates(*state, step);
        EXPECT_EQ(job.stateVariables.at(0)->getValue(*state), c.id + 10 + c.k) << c.id;
        EXPECT_EQ(model.system->getDynamicProcessCount(), c.compiled) << c.id;
        state->removeInstance(id);
        const ::DynamicInstances& record = state->getInstances()->at(0);
        for (size_t p = 0; p < record.processes.size(); ++p) EXPECT_EQ(record.processes[p]->poolPosition, p);
    }
}

}  // namespace
}  // namespace bytecode_testing

namespace bytecode_testing {
namespace {

// A local initialised from a parameter is computed when the instance is
// compiled: an exited instance serves only spawns with its own arguments.
TEST(SpawnedInstanceParameters, InitialisersFromParametersKeepTheirArguments) {
    CompiledModel model;
    model.document(
        nta("dynamic Job(const int[0,9] id);",
            automaton("Job", "const int[0,9] id", "int[0,20] x = id * 2;", location("run") + "<init ref=\"run\"/>") +
                automaton("Main", "", "", location("m0") + "<init ref=\"m0\"/>"),
            "system Main;"));
    model.compile();
    std::unique_ptr<ConcreteState> state(model.system->makeInitialConcreteState());
    const struct {
        int32_t argument;
        int32_t compiled;  // dynamic processes after the spawn
    } cases[] = {{3, 1}, {4, 2}, {3, 2}, {4, 2}};
    for (const auto& c : cases) {
        const int32_t id = model.compiler->spawnProcess(0, std::vector<int32_t>{c.argument}, *state);
        EXPECT_EQ(model.system->getProcess(id)->stateVariables.at(0)->getValue(*state), 2 * c.argument);
        EXPECT_EQ(model.system->getDynamicProcessCount(), c.compiled) << c.argument;
        state->removeInstance(id);
    }
}

}  // namespace
}  // namespace bytecode_testing

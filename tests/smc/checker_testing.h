// Fixtures of the statistical checker tests: a job that holds hand-made
// compiled parts and counts progress calls, a sink that records verdicts, the
// model M1 (process P with clock x: A with invariant x <= 5, an edge to B
// guarded x >= 3), expressions that read a clock's value or the presence of
// the dynamic-instance records, and the compiled job models (a job started at
// time 1 that ends at a clock value uniform in [1, 2], spawned and exiting or
// static and stopping) with their query parts.
#pragma once

#include "smc/semantics_testing.h"

#include "compiler/compiled_model.h"

#include "pipeline/sink.h"
#include "runtime/concrete_state.h"
#include "runtime/constant.h"
#include "runtime/runtime_errors.h"
#include "smc/statistical_job.h"

#include <string>
#include <utility>
#include <vector>

namespace smctest {

class TestJob : public smc::StatisticalJob {
public:
    void progress() override { ++progressCalls; }
    int32_t getType() const override { return type; }
    const VESK::expression_t& getPropertyExpression() const override { return property; }
    size_t getExpressionCount() const override { return compiled.size(); }
    const VESK::expression_t& getSourceExpression(size_t i) const override {
        if (i >= sources.size()) throw Bug("No such source expression");
        return sources[i];
    }
    ExpressionRef getExpression(size_t i) const override {
        return i < compiled.size() ? compiled[i] : ExpressionRef(new Constant(1));
    }
    const VESK::expression_t& getLastSourceExpression() const override {
        return getSourceExpression(sources.size() - 1);
    }
    ExpressionRef getLastExpression() const override {
        if (compiled.empty()) throw Bug("No compiled part");
        return compiled.back();
    }
    // Appends a compiled part; its source expression is a real constant
    // (the checkers read source texts and types only for titles).
    void add(const ExpressionRef& e, const VESK::expression_t& source = VESK::expression_t::makeDouble(0.5)) {
        compiled.push_back(e);
        sources.push_back(source);
    }
    void timeBound(int32_t value) {
        parameters.boundKind = 1;
        parameters.boundValue = value;
    }
    void stepBound(int32_t value) {
        parameters.boundKind = 0;
        parameters.boundValue = value;
    }

    int32_t type = 0;
    int progressCalls = 0;
    VESK::expression_t property;
    std::vector<VESK::expression_t> sources;
    std::vector<ExpressionRef> compiled;
};

class VerdictRecorder : public pipeline::Sink<bool> {
public:
    bool put(bool* verdict) override {
        verdicts.push_back(*verdict);
        return *verdict;
    }
    std::vector<bool> verdicts;
};

// The value of clock c, left in the state's real result register.
class ClockReading : public Expression {
public:
    explicit ClockReading(int32_t clock) : clock_(clock) { doubleResult = true; }
    void accept(ExpressionVisitor&) override {}
    ExpressionRef negate() override { return ExpressionRef(); }
    int32_t evaluate(PublicState& state) override {
        state.getClockValue(clock_, state.doubleRet);
        return 0;
    }

private:
    int32_t clock_;
};

// 1 (also as the real result) while the state uses dynamic-instance records
// with every dynamic process given a location slot; counts its evaluations.
class SeesInstances : public Expression {
public:
    SeesInstances() { doubleResult = true; }
    void accept(ExpressionVisitor&) override {}
    ExpressionRef negate() override { return ExpressionRef(this); }
    int32_t evaluate(PublicState& state) override {
        ++evaluations;
        ConcreteState* concrete = state.asConcrete();
        const bool sees = concrete != nullptr && concrete->getInstances() != nullptr && concrete->getSpawnedCount() > 0;
        if (!sees) ++misses;
        state.doubleRet = sees ? 1.0 : 0.0;
        return sees ? 1 : 0;
    }
    int evaluations = 0;
    int misses = 0;
};

// One dynamic template (index 0) with one never-spawned process slot "Q".
inline void addDynamicProcess(SemanticsModel& m) {
    m.system->dynamicTemplates.push_back(nullptr);
    ProcessRef q(new Process(0, "Q"));
    q->dynamicTemplateIndex = 0;
    m.system->addProcess(q, true);
}

// M1: one process P with the clock x: A with invariant x <= 5, an edge to B
// guarded by x >= 3.
struct M1 : SemanticsModel {
    explicit M1(bool withDynamicTemplate = false) {
        x = clock("x");
        Process* p = addProcess("P", {"A", "B"});
        invariant("P.A", upTo(x, 5));
        guard(edge(p, "A", "B"), from(x, 3));
        if (withDynamicTemplate) addDynamicProcess(*this);
        finish();
    }

    int32_t x = 0;
};

// A job started at time 1 runs while its clock c is at most 2 and ends once
// c >= 1, so it ends at c uniform in [1, 2]. Spawned: Main spawns Job(3) and
// the job exits. Stops, Resets: Main starts the static job by a broadcast and
// the job stops in its location gone, keeping c or resetting it to 0.
enum class JobEnd { Spawned, Stops, Resets };

struct JobModel {
    explicit JobModel(JobEnd end) {
        const bool spawned = end == JobEnd::Spawned;
        using namespace bytecode_testing;
        const std::string main = location("m0", "t <= 1") + location("m1") + "<init ref=\"m0\"/>";
        const std::string runs = location("run", "c <= 2") + location("gone");
        if (spawned) {
            model.document(nta(
                "dynamic Job(int[0,9] id); int spawned; clock t;",
                automaton("Job", "int[0,9] id", "clock c;",
                          runs + "<init ref=\"run\"/>" +
                              transition("run", "gone", {{"guard", "c >= 1"}, {"assignment", "exit()"}})) +
                    automaton(
                        "Main", "", "",
                        main + transition("m0", "m1", {{"guard", "t >= 1"}, {"assignment", "spawned = spawn Job(3)"}})),
                "system Main;"));
        } else {
            std::vector<std::pair<std::string, std::string>> ends = {{"guard", "c >= 1"}};
            if (end == JobEnd::Resets) ends.emplace_back("assignment", "c = 0");
            model.document(
                nta("broadcast chan go; clock t;",
                    automaton("Job", "", "clock c;",
                              location("idle") + runs + "<init ref=\"idle\"/>" +
                                  transition("idle", "run", {{"synchronisation", "go?"}, {"assignment", "c = 0"}}) +
                                  transition("run", "gone", ends)) +
                        automaton("Main", "", "",
                                  main + transition("m0", "m1", {{"guard", "t >= 1"}, {"synchronisation", "go!"}})),
                    "system Main, Job;"));
        }
        model.compile().finaliseProcesses();  // as the model checker does after compiling
    }
    // A query part compiled as the model checker compiles it: a predicate, or
    // a value (a real one unless it is a clock).
    ExpressionRef predicate(const std::string& text) {
        model.compiler->beginQuery();
        ExpressionRef compiled = model.compiler->compilePredicate(model.expression(text), ExpressionRef());
        model.compiler->endQuery();
        return compiled;
    }
    ExpressionRef value(const std::string& text, bool clock) {
        model.compiler->beginQuery();
        ExpressionRef compiled = model.compiler->makeExpression(model.expression(text), !clock);
        model.compiler->endQuery();
        return compiled;
    }

    bytecode_testing::CompiledModel model;
};

}  // namespace smctest

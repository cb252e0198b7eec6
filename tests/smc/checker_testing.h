// Fixtures of the statistical checker tests: a job that holds hand-made
// compiled parts and counts progress calls, a sink that records verdicts, the
// model M1 (process P with clock x: A with invariant x <= 5, an edge to B
// guarded x >= 3), expressions that read a clock's value or the presence of
// the dynamic-instance records, compiled model documents with their query
// parts (among them the job models: a job started at time 1 that ends at a
// clock value uniform in [1, 2], spawned and exiting or static and stopping),
// and one probability check driven as the probability routine drives it.
#pragma once

#include "smc/semantics_testing.h"

#include "compiler/compiled_model.h"

#include "model/node_kind.h"
#include "pipeline/property_values.h"
#include "pipeline/sink.h"
#include "runtime/concrete_state.h"
#include "runtime/constant.h"
#include "runtime/runtime_errors.h"
#include "smc/probability_checker.h"
#include "smc/statistical_job.h"

#include <gtest/gtest.h>

#include <memory>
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

// A model document compiled as the model checker compiles it, and the parts
// of queries over it.
struct CompiledDocument {
    CompiledDocument() = default;
    explicit CompiledDocument(const std::string& xml) { load(xml); }
    void load(const std::string& xml) {
        model.document(xml);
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
    System& system() { return *model.system; }

    bytecode_testing::CompiledModel model;
};

// A job started at time 1 runs while its clock c is at most 2 and ends once
// c >= 1, so it ends at c uniform in [1, 2]. Spawned: Main spawns Job(3) and
// the job exits. Stops, Resets: Main starts the static job by a broadcast and
// the job stops in its location gone, keeping c or resetting it to 0.
enum class JobEnd { Spawned, Stops, Resets };

struct JobModel : CompiledDocument {
    explicit JobModel(JobEnd end) {
        const bool spawned = end == JobEnd::Spawned;
        using namespace bytecode_testing;
        const std::string main = location("m0", "t <= 1") + location("m1") + "<init ref=\"m0\"/>";
        const std::string runs = location("run", "c <= 2") + location("gone");
        if (spawned) {
            load(nta("dynamic Job(int[0,9] id); int spawned; clock t;",
                     automaton("Job", "int[0,9] id", "clock c;",
                               runs + "<init ref=\"run\"/>" +
                                   transition("run", "gone", {{"guard", "c >= 1"}, {"assignment", "exit()"}})) +
                         automaton("Main", "", "",
                                   main + transition("m0", "m1",
                                                     {{"guard", "t >= 1"}, {"assignment", "spawned = spawn Job(3)"}})),
                     "system Main;"));
        } else {
            std::vector<std::pair<std::string, std::string>> ends = {{"guard", "c >= 1"}};
            if (end == JobEnd::Resets) ends.emplace_back("assignment", "c = 0");
            load(nta("broadcast chan go; clock t;",
                     automaton("Job", "", "clock c;",
                               location("idle") + runs + "<init ref=\"idle\"/>" +
                                   transition("idle", "run", {{"synchronisation", "go?"}, {"assignment", "c = 0"}}) +
                                   transition("run", "gone", ends)) +
                         automaton("Main", "", "",
                                   main + transition("m0", "m1", {{"guard", "t >= 1"}, {"synchronisation", "go!"}})),
                     "system Main, Job;"));
        }
    }
};

// A probability property whose operand 0 is the bound kind as written.
inline VESK::expression_t probabilityProperty(int32_t boundKind) {
    return VESK::expression_t::makeWithOperands(VESK::NK_PROB_DIAMOND_ESTIMATE,
                                                {VESK::expression_t::makeInt(boundKind)});
}

struct Parameters {
    double theta = -1.0;  // <= 0: estimate
    double alpha = 0.05;
    double epsilon = 0.05;
    double delta = 0.01;
    double timeStep = 0.01;  // of stepped delays
    bool silent = true;
    bool log = false;
    std::string logFile;
};

// One check of the predicate on the model with the job's type and bound.
struct ProbabilityCheck {
    ProbabilityCheck(SemanticsModel& model, TestJob& job, const ExpressionRef& predicate, const Parameters& p = {},
                     int32_t seed = 7)
        : ProbabilityCheck(*model.system, job, predicate, p, seed) {}
    ProbabilityCheck(System& system, TestJob& job, const ExpressionRef& predicate, const Parameters& p = {},
                     int32_t seed = 7)
        : parameters(p) {
        namespace keys = pipeline::keys;
        using pipeline::send;
        RandomStream::setSeedBase(seed);
        checker.reset(smc::newProbaChecker());
        checker->connect(&verdict);
        send<keys::kSystem>(*checker, &system);
        send<keys::kSilent>(*checker, &parameters.silent);
        send<keys::kJob>(*checker, &job);
        send<keys::kExpression>(*checker, predicate.get());
        send<keys::kProbability>(*checker, &parameters.theta);
        send<keys::kDeltaMinus>(*checker, &parameters.delta);
        send<keys::kDeltaPlus>(*checker, &parameters.delta);
        send<keys::kAlpha>(*checker, &parameters.alpha);
        send<keys::kBeta>(*checker, &parameters.alpha);
        send<keys::kEpsilon>(*checker, &parameters.epsilon);
        send<keys::kDeltaTime>(*checker, &parameters.timeStep);
        send<keys::kFeedback>(*checker, &feedback);
        send<keys::kSmcLog>(*checker, &parameters.log);
        send<keys::kSmcLogFileName>(*checker, &parameters.logFile);
        initial.reset(system.makeInitialConcreteState());
    }
    bool run() {
        checker->initialise();
        const bool result = checker->put(initial.get());
        checker->clear();
        return result;
    }

    Parameters parameters;
    std::unique_ptr<smc::ProbaChecker> checker;
    std::unique_ptr<ConcreteState> initial;
    VerdictRecorder verdict;
    std::string feedback;
};

// The job of a type 9 or 10 estimate (or 7, 8 test) bounded by time, with
// its predicate and a stop condition that never holds.
inline void timeBoundedJob(TestJob& job, int32_t type, int32_t bound, const ExpressionRef& predicate) {
    job.type = type;
    job.timeBound(bound);
    job.property = probabilityProperty(1);
    job.add(predicate);
    job.add(ExpressionRef(new Constant(0)));
}

// The interval of one Pr[<=bound](<> predicate) estimate on the document's
// system, with the parameters and seed given.
struct EstimateInterval {
    double lower, upper;
};
inline EstimateInterval estimateInterval(CompiledDocument& d, const std::string& predicate, int32_t bound,
                                         const Parameters& p, int32_t seed) {
    TestJob job;
    const ExpressionRef compiled = d.predicate(predicate);
    timeBoundedJob(job, 10, bound, compiled);
    ProbabilityCheck check(d.system(), job, compiled, p, seed);
    EXPECT_TRUE(check.run()) << check.feedback;
    return {job.results.lowerBound, job.results.upperBound};
}

}  // namespace smctest

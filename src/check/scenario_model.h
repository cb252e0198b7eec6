// A scenario query (property type 46 as the property builder leaves it: node
// kind 91 naming a chart instance) checked as a leads-to over an observer.
//
// ScenarioModel reads the loaded model's document again into a copy of its
// own, compiles that copy once to answer the translation's questions (the
// compiled process names, constant values; the compiler knows symbols by
// binding, so it must be a compilation of the copy itself), translates the
// copy through the chart's observer, type-checks the translated copy and
// makes a model checker over it with the caller's options. The loaded model
// and its model checker are never touched, so a refused or repeated scenario
// query leaves them as they were.
//
// rewrite turns the job's property into the observer form: node kind 92 with
// the observer's locations "lmin" and "lmax" as operands, over the copy; the
// job keeps its type 46, and the model checker over the copy prepares and
// checks it (its compiled parts: lmin, then not lmax).
//
// Representation: the translated copy (owned) and the model checker over it
// (counted); the checker refers to the copy and is released first. The two
// compilations of the copy add their channels to the process-wide channel
// table; the table goes back to the length it had before, so the loaded
// model's later queries (the broadcast check of statistical queries) see its
// channels only.
// Owner: whoever runs the scenario query, for the length of that query; a job
// rewritten here must not outlive it. The query command runs the rewritten
// job on checker() and writes the reply from it.
//
// Failures, all about the client's model or query, none a Bug:
// std::runtime_error when the document does not read again, names no chart
// instance ("$No_such_scenario: NAME") or the translated model is faulty (the
// first error the type checker or the compiler recorded in the copy);
// observer::UnsupportedChart for a chart or model shape the observer cannot
// follow; the translation's own messages (compiler/observer/translator.h);
// CompileError and CannotEvaluateExpression of the compilations.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/environment_switches.h"
#include "check/model_checker.h"
#include "check/verifier_options.h"
#include "model/expression.h"

namespace VESK {
class TimedAutomataSystem;
}
class AbstractJob;

// Whether the property still names a chart instance (node kind 91, one operand).
bool isScenarioProperty(const VESK::expression_t& property);
// The name of the chart instance a scenario property names.
// Pre: isScenarioProperty(property).
std::string scenarioName(const VESK::expression_t& property);

class ScenarioModel {
public:
    // setup runs on each Compiler of the copy before it compiles, as on the
    // loaded model's (the session's dump stream and compile-only hook).
    ScenarioModel(const std::string& document, bool newSyntax, const std::string& chartInstance,
                  const VerifierOptions& options, const base::EnvironmentSwitches& switches,
                  const ModelChecker::CompilerSetup& setup = {});
    ~ScenarioModel();
    ScenarioModel(const ScenarioModel&) = delete;
    ScenarioModel& operator=(const ScenarioModel&) = delete;

    // The model checker over the translated copy (compiled).
    ModelChecker& checker() const { return *checker_; }
    VESK::TimedAutomataSystem& system() const { return *system_; }
    const std::string& observerProcess() const { return observerProcess_; }
    // lmin --> lmax of the observer (node kind 92), over the translated copy.
    VESK::expression_t property() const;
    // Pre: the job's property is a scenario (isScenarioProperty) of type 46.
    void rewrite(AbstractJob& job) const;

private:
    // Restores the channel table's length when the scenario model is gone
    // (declared first, so it runs last), also when the constructor throws.
    struct ChannelTableMark {
        ChannelTableMark();
        ~ChannelTableMark();
        int32_t count;
    };

    ChannelTableMark channels_;
    std::unique_ptr<VESK::TimedAutomataSystem> system_;
    std::string observerProcess_;
    ModelCheckerRef checker_;
};

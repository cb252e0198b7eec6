// ModelChecker: the object through which the server simulates and checks
// queries on one loaded model.
//
// Representation: the parsed model (not owned; compile and evaluation errors
// are recorded in it), the Compiler and the compiled System (counted, null
// until the first preparation, dropped together by releaseModel), the filter
// registry, the extrapolation information of the last preparation, the trace
// store (a MemoryTraceStore while traces are requested, else null), the
// message of the last check and its own copy of the option set; for the
// check in progress the borrowed job, the top stage ("reachability-filter",
// owned, made by each full preparation and kept by a reused one), the running
// checker a stop request reaches, and the cost functions of the trace
// criterion. A check runs (model_checker_check.cpp): preparation of the job,
// of the search (model_checker.cpp), dispatch by property type to a checker
// routine (a free function per routine header), verdict, traces, message.
// Invariant: system_ is non-null exactly when compiler_ is.
// Owner: the command server holds one counted handle; a new model or a
// change of a copied option drops it. The server empties the process-wide
// tables (server/process_tables.h) after the last handle is gone.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/environment_switches.h"
#include "base/object.h"
#include "check/bound_query_rounds.h"
#include "check/check_result.h"
#include "check/filter_configuration.h"
#include "check/job_verdict.h"
#include "check/property_builder.h"
#include "check/verifier_options.h"
#include "compiler/compiler.h"
#include "explore/trace_path.h"
#include "explore/trace_store.h"
#include "pipeline/property_values.h"
#include "runtime/extrapolation_info.h"
#include "runtime/symbolic_state.h"
#include "runtime/system.h"

namespace VESK {
class TimedAutomataSystem;
}
class AbstractJob;

class ModelChecker : public base::Object {
public:
    // Run on every new Compiler before it compiles (dump stream, compile-only hook).
    using CompilerSetup = std::function<void(Compiler&)>;

    // Nothing is compiled yet; the options are copied.
    ModelChecker(VESK::TimedAutomataSystem& parsed, const VerifierOptions& options,
                 const base::EnvironmentSwitches& switches, CompilerSetup setup = {});
    ~ModelChecker() override;
    ModelChecker(const ModelChecker&) = delete;
    ModelChecker& operator=(const ModelChecker&) = delete;

    // The first preparation: compiles the model. CompileError and
    // CannotEvaluateExpression become errors of the parsed system; any other
    // exception passes on.
    void initialise();

    // Frees what one search left: the top stage, the "#tau" clock, the key function.
    virtual void cleanup();
    // Resets the registry to its defaults and adjusts it to the compiled model
    // and to the extrapolation kind (1 none, 2 difference, 3 local, 4 lower/upper;
    // under kind 1 a "#tau" clock is still extrapolated, TauExtrapolationFilter).
    // Pre: the model is compiled.
    virtual void configure(int32_t extrapolationKind);
    // Brings the compiled model, the registry and the trace store into the
    // state the current job (or none) and the options ask for. Any exception
    // releases the model first.
    virtual void prepareSearch(const ExtrapolationInfo& info, bool plainReachability);
    // Compiles the parts of the job's property that the checkers evaluate and
    // fills its query parameters. Pre: the model is compiled.
    virtual void prepareJob(AbstractJob& job);
    // Sends the search settings to a stage (it forwards them to its members).
    // Without a state store the stage gets none (no passed list among them).
    void configureStage(pipeline::Connectable& stage, bool withStateStore = true);
    // For one search of a fastest trace: gives the "#tau" clock the
    // extrapolation constant bound, lower and upper
    // (ExtrapolationInfo::kMinusInfinity frees the clock), and replaces the
    // top stage (with an empty state store) and the trace store by new ones.
    // Throws Bug outside a check prepared for the fastest-trace criterion.
    void boundTauClock(int32_t bound);
    // For one search of a bound query: gives each of the clocks the
    // extrapolation constant bound, lower and upper, and replaces the top
    // stage and the trace store as boundTauClock does (the "#tau" clock keeps
    // its constants). Throws Bug outside a check.
    void boundClocks(const std::vector<int32_t>& clocks, int32_t bound);
    // Prepares and checks one job: the status, traces and message are left in
    // the job and in getMessage(). Refusals of the query or the options pass
    // on as SystemException or InvalidOptionsException (the status untouched);
    // compile and evaluation errors become diagnostics of the parsed system
    // and status 6. A model released by a failed preparation is compiled again.
    void run(AbstractJob& job);
    // run for each job in order (with the reuse option, every job is prepared
    // first over one shared extrapolation information); stops between jobs
    // after requestStop.
    void runAll(const std::vector<AbstractJob*>& jobs);
    // Checks a prepared job over the given extrapolation information.
    void check(const ExtrapolationInfo& info, AbstractJob& job);
    // Runs the checker routine of the job's property type.
    virtual CheckResult checkProperty();
    // The value of "verifier:SMCSTRATEGY" for the statistical checkers: no
    // strategy (null). getExtraStrategy: likewise null, for no caller.
    virtual base::Object* getSmcStrategy() { return nullptr; }
    virtual base::Object* getExtraStrategy() { return nullptr; }
    // Stops the running checker (if any) and runAll after the current job.
    void requestStop();
    // The symbolic path of trace from start whose last state satisfies
    // expression (null: any), rebuilt through this checker's stages.
    PathRef generateTrace(SymbolicState& start, Trace& trace, Expression* expression);

    // cleanup, then drops the compiler and the compiled system.
    void releaseModel();

    std::string getMessage() const { return message_; }
    // The message text the checkers write into (verifier:FEEDBACK).
    std::string& message() { return message_; }
    const base::EnvironmentSwitches& getSwitches() const { return switches_; }
    base::ObjectRef<PropertyBuilder> createPropertyBuilder();
    // The compiled system (null before the first preparation).
    SystemRef getSystem() const { return system_; }
    System* system() const { return system_.get(); }
    VESK::TimedAutomataSystem& getParsedSystem() const { return parsed_; }
    FilterConfiguration& getFilterConfiguration() { return filters_; }
    const VerifierOptions& getOptions() const { return options_; }
    // The extrapolation kind chosen by the last preparation (1 to 4).
    int32_t getExtrapolationKind() const { return extrapolationKind_; }
    bool hasDifferenceConstraints() const { return hasDifferenceConstraints_; }
    base::ObjectRef<TraceStore> getTraceStore() const { return traceStore_; }
    // The extrapolation information of the last preparation, which the search
    // settings hand to the extrapolation stages.
    ExtrapolationInfo& extrapolationInfo() { return extrapolationInfo_; }
    const std::vector<BoundEntry>& getBounds() const { return bounds_; }
    // The rounds of the current bound query (no clocks for other queries).
    const BoundRoundPlan& boundRoundPlan() const { return boundRounds_; }
    std::vector<BoundEntry>& bounds() { return bounds_; }

    // What the checker routines share with the checker. The top stage is the
    // "reachability-filter" stage made by the last preparation (owned here);
    // the job is the one being checked (not owned); the running checker is the
    // stage a stop request reaches while a routine runs (not owned, or null).
    pipeline::Connectable* topStage() const { return topStage_; }
    AbstractJob* job() const { return job_; }
    pipeline::Connectable* runningChecker() const { return runningChecker_; }
    // The cost functions of the last preparation's optimality criterion (null when none).
    pipeline::StateFunction infCostFunction() const { return infCost_; }
    pipeline::StateFunction supCostFunction() const { return supCost_; }
    pipeline::StateFunction pruningFunction() const { return pruning_; }
    // The "#tau" clock of the fastest-trace criterion, -1 when none.
    int32_t tauClock() const { return tauClockIndex_; }
    bool isStopRequested() const { return stopRequested_; }
    void setRunningChecker(pipeline::Connectable* stage) { runningChecker_ = stage; }

private:
    void compile();
    int32_t chooseExtrapolation(bool withDifferences) const;
    void prepare(const ExtrapolationInfo& info, bool plainReachability);
    void makeTopStage();
    void renewSearch();
    void compileBound(AbstractJob& job, uint32_t kindPosition, uint32_t valuePosition);
    void prepareBounds(AbstractJob& job);
    void prepareSimulation(AbstractJob& job);
    void refuseUnknownSettings() const;
    void configureLiveness();
    bool reusePreparation(const ExtrapolationInfo& info, bool plainReachability);
    void chooseCostFunctions();
    void storeTraces(const CheckResult& result, AbstractJob& job);
    void checkPrepared(const ExtrapolationInfo& info, AbstractJob& job);

    VESK::TimedAutomataSystem& parsed_;
    const base::EnvironmentSwitches switches_;
    CompilerSetup setup_;
    CompilerRef compiler_;
    SystemRef system_;
    bool hasNonZeroClockAssignment_ = false;
    bool hasDifferenceConstraints_ = false;
    bool plainReachability_ = false;
    FilterConfiguration filters_;
    std::vector<BoundEntry> bounds_;
    BoundRoundPlan boundRounds_;
    std::string message_;
    pipeline::Connectable* topStage_ = nullptr;
    AbstractJob* job_ = nullptr;
    pipeline::Connectable* runningChecker_ = nullptr;
    bool stopRequested_ = false;
    pipeline::StateFunction infCost_ = nullptr;
    pipeline::StateFunction supCost_ = nullptr;
    pipeline::StateFunction pruning_ = nullptr;
    // The key function of the criterion, installed for the length of each
    // check (SymbolicState::ScopedKeyFunction), so checkers never overlap.
    SymbolicState::KeyFunction keyFunction_ = nullptr;
    int32_t preparedType_ = -1;
    int32_t extrapolationKind_ = 0;
    // The "#tau" clock this checker added for fastest traces (published as
    // SymbolicState::tauClockIndex), -1 when none.
    int32_t tauClockIndex_ = -1;
    ExtrapolationInfo extrapolationInfo_;
    VerifierOptions options_;
    base::ObjectRef<TraceStore> traceStore_;
};

using ModelCheckerRef = base::ObjectRef<ModelChecker>;

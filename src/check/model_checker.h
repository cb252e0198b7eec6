// ModelChecker: the object through which the server simulates and checks
// queries on one loaded model.
//
// Representation: the parsed model (not owned; compile and evaluation errors
// are recorded in it), the Compiler and the compiled System (counted, null
// until the first preparation, dropped together by releaseModel), the filter
// registry, the extrapolation information of the last preparation, the trace
// store (a MemoryTraceStore while traces are requested, else null), the
// message of the last check and its own copy of the option set.
// Invariant: system_ is non-null exactly when compiler_ is.
// Owner: the command server holds one counted handle; a new model or a
// change of a copied option drops it. The server empties the process-wide
// tables (server/process_tables.h) after the last handle is gone.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/environment_switches.h"
#include "base/object.h"
#include "check/check_result.h"
#include "check/filter_configuration.h"
#include "check/job_verdict.h"
#include "check/property_builder.h"
#include "check/verifier_options.h"
#include "compiler/compiler.h"
#include "explore/trace_store.h"
#include "runtime/extrapolation_info.h"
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
    // and to the extrapolation kind (1 none, 2 difference, 3 local, 4 lower/upper).
    // Pre: the model is compiled.
    virtual void configure(int32_t extrapolationKind);
    // Brings the compiled model, the registry and the trace store into the
    // state the current job (or none) and the options ask for. Any exception
    // releases the model first.
    virtual void prepareSearch(const ExtrapolationInfo& info, bool plainReachability);
    // Compiles the parts of the job's property that the checkers evaluate and
    // fills its query parameters. Pre: the model is compiled.
    virtual void prepareJob(AbstractJob& job);
    // Prepares and checks one job. Throws SystemException until the checkers exist.
    void run(AbstractJob& job);

    // cleanup, then drops the compiler and the compiled system.
    void releaseModel();

    std::string getMessage() const { return message_; }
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
    // The plain-reachability flag of the last preparation.
    bool isPlainReachability() const { return plainReachability_; }
    base::ObjectRef<TraceStore> getTraceStore() const { return traceStore_; }
    // The extrapolation information of the last preparation, which the search
    // settings hand to the extrapolation stages.
    ExtrapolationInfo& extrapolationInfo() { return extrapolationInfo_; }
    // The compiler of the compiled model (null before the first preparation).
    Compiler* compiler() const { return compiler_.get(); }
    const std::vector<BoundEntry>& getBounds() const { return bounds_; }
    std::vector<BoundEntry>& bounds() { return bounds_; }

    // What the checker routines share with the checker. The top stage is the
    // "reachability-filter" stage made by the last preparation (owned here);
    // the job is the one being checked (not owned); the running checker is the
    // stage a stop request reaches while a routine runs (not owned, or null).
    pipeline::Connectable* topStage() const { return topStage_; }
    AbstractJob* job() const { return job_; }
    pipeline::Connectable* runningChecker() const { return runningChecker_; }
    void setRunningChecker(pipeline::Connectable* stage) { runningChecker_ = stage; }

private:
    void compile();
    int32_t chooseExtrapolation(bool withDifferences) const;
    void prepare(const ExtrapolationInfo& info, bool plainReachability);
    void compileBound(AbstractJob& job, uint32_t kindPosition, uint32_t valuePosition);
    void prepareBounds(AbstractJob& job);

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
    std::string message_;
    pipeline::Connectable* topStage_ = nullptr;
    AbstractJob* job_ = nullptr;
    pipeline::Connectable* runningChecker_ = nullptr;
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

// The model checker's lifecycle and search preparation; see model_checker.h.
#include "check/model_checker.h"

#include "base/exceptions.h"
#include "check/abstract_job.h"
#include "check/default_stage_factories.h"
#include "explore/broadcast_successor_filter.h"
#include "explore/transition_filter_csp.h"
#include "model/system.h"
#include "pipeline/stage_names.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"

namespace {


void record(VESK::TimedAutomataSystem& parsed, std::pair<int32_t, int32_t> position, const char* message,
            const std::string& context) {
    parsed.reportError(static_cast<uint32_t>(position.first), static_cast<uint32_t>(position.second), message, context);
}

}  // namespace

ModelChecker::ModelChecker(VESK::TimedAutomataSystem& parsed, const VerifierOptions& options,
                           const base::EnvironmentSwitches& switches, CompilerSetup setup)
    : parsed_(parsed), switches_(switches), setup_(std::move(setup)), options_(options) {}

ModelChecker::~ModelChecker() { releaseModel(); }

void ModelChecker::initialise() {
    try {
        prepareSearch(ExtrapolationInfo(), true);
    } catch (const CannotEvaluateExpression& e) {
        record(parsed_, e.getPosition(), e.what(), e.getContext());
    } catch (const CompileError& e) {
        record(parsed_, e.getPosition(), e.what(), "");
    }
}

void ModelChecker::cleanup() {
    delete topStage_;
    topStage_ = nullptr;
    if (system_ && tauClockIndex_ != -1) {
        system_->removeTau(tauClockIndex_);
        tauClockIndex_ = -1;
        SymbolicState::tauClockIndex = -1;
    }
}

void ModelChecker::releaseModel() {
    cleanup();
    system_.reset();
    compiler_.reset();
}

base::ObjectRef<PropertyBuilder> ModelChecker::createPropertyBuilder() {
    return base::ObjectRef<PropertyBuilder>(new PropertyBuilder(parsed_));
}

void ModelChecker::compile() {
    compiler_ = CompilerRef(new Compiler(parsed_, switches_));
    if (setup_) setup_(*compiler_);
    system_ = compiler_->compileModel();
    system_->finaliseProcesses();
}

void ModelChecker::prepareSearch(const ExtrapolationInfo& info, bool plainReachability) {
    try {
        prepare(info, plainReachability);
    } catch (...) {
        releaseModel();
        throw;
    }
}

// The full preparation. Reuse of an earlier preparation and the checker's
// cost functions belong to the reachability checker and are not made here.
void ModelChecker::prepare(const ExtrapolationInfo& info, bool plainReachability) {
    preparedType_ = job_ != nullptr ? job_->getType() : -1;
    cleanup();
    if (!system_) compile();
    if (options_.order <= 2 && options_.traceMode != 2) options_.traceCriterion = 0;
    if (options_.traceCriterion == 1) {
        tauClockIndex_ = system_->getClockCount();
        system_->addClock("#tau", 0.0, false);
        SymbolicState::tauClockIndex = tauClockIndex_;
    } else if (options_.traceCriterion == 3) {
        system_->addDepthVariable();
    }
    system_->checkHybridClocks();
    plainReachability_ = plainReachability;
    system_->flags.modest = options_.modest;
    hasNonZeroClockAssignment_ = compiler_->hasNonZeroClockAssignment();

    extrapolationInfo_ = ExtrapolationInfo();
    extrapolationInfo_.propagate(info);
    if (options_.traceCriterion == 1) extrapolationInfo_.raiseLowerBound(tauClockIndex_, 0x3fffffff);
    ExtrapolationInfo withModel = extrapolationInfo_;
    if (!system_->flags.doubleConstraints && !system_->flags.nonSymbolic) system_->accept(withModel);
    hasDifferenceConstraints_ = withModel.getDifferenceConstraintCount() != 0;
    if (hasDifferenceConstraints_ && (options_.traceCriterion == 1 || options_.traceCriterion == 2)) {
        throw SystemException("$Cannot_find_slowest_or_fastest_trace_for_models_with_difference_constraints");
    }
    configure(chooseExtrapolation(hasDifferenceConstraints_));

    if (options_.traceMode != 0) {
        traceStore_ = base::ObjectRef<TraceStore>(new MemoryTraceStore());
    } else {
        traceStore_.reset();
    }
    // Only a query makes the top stage: a load compiles and stops here.
    if (job_ != nullptr) topStage_ = filters_.create(stage::kReachabilityFilter);
}

int32_t ModelChecker::chooseExtrapolation(bool withDifferences) const {
    if (withDifferences) return options_.extrapolation == 0 ? 2 : options_.extrapolation;
    if (options_.extrapolation != 0) return options_.extrapolation;
    if (job_ != nullptr && job_->getType() > 4) return 3;
    if (system_->flags.prioritiesDeclared || system_->flags.broadcastClockGuard) return 3;
    return 4;
}

void ModelChecker::configure(int32_t extrapolationKind) {
    filters_ = FilterConfiguration();
    extrapolationKind_ = extrapolationKind;
    if (system_->flags.prioritiesDeclared) filters_.alias(stage::kCopyFilter, stage::kPriorityFilter);
    if (system_->flags.broadcastClockGuard) {
        filters_.set(stage::kSuccessorFilter, makeStage<SuccessorFilterBroadcast>);
    }
    if (system_->flags.syncMode == VESK::SyncStyle::Csp) {
        filters_.set(stage::kTransitionFilter, makeStage<CSPTransitionFilter>);
        filters_.set(stage::kTransitionFilterLiveness, makeStage<CSPTransitionFilter>);
    }
    registerLivenessStages(filters_, job_ != nullptr ? job_->getType() : -1, system_->flags.prioritiesDeclared,
                           system_->flags.broadcastClockGuard);
    switch (extrapolationKind) {
    case 1: filters_.remove(stage::kExtrapolationFilter); break;
    case 2: filters_.alias(stage::kExtrapolationFilter, stage::kDifferenceExtrapolationFilter); break;
    case 3:
        filters_.alias(stage::kExtrapolationFilter,
                       tauClockIndex_ != -1 ? stage::kLULocalExtrapolationFilter : stage::kLocalExtrapolationFilter);
        break;
    case 4: filters_.alias(stage::kExtrapolationFilter, stage::kLULocalExtrapolationFilter); break;
    default: throw Bug("Unreachable");
    }
    filters_.alias(stage::kZoltExtrapolationFilter, stage::kExtrapolationFilter);
}

void ModelChecker::run(AbstractJob& job) {
    if (!system_) throw Bug("A query is run before the model is compiled");
    prepareJob(job);
    throw SystemException("Checking queries is not available yet");
}

// The model checker's lifecycle and search preparation; see model_checker.h.
#include "check/model_checker.h"

#include "base/exceptions.h"
#include "check/abstract_job.h"
#include "check/cost_functions.h"
#include "check/default_stage_factories.h"
#include "check/liveness_job_progress_filter.h"
#include "check/reachability_filter.h"
#include "explore/broadcast_successor_filter.h"
#include "explore/successor_filter.h"
#include "explore/symbolic_css_state.h"
#include "explore/tau_extrapolation_filter.h"
#include "explore/transition_filter_csp.h"
#include "explore/transition_filter_liveness.h"
#include "model/system.h"
#include "pipeline/stage_names.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"

#include <iostream>

namespace {


// The two signed position values are cast to the unsigned form that reportError takes.
void record(VESK::TimedAutomataSystem& parsed, std::pair<int32_t, int32_t> position, const char* message,
            const std::string& context) {
    parsed.reportError(static_cast<uint32_t>(position.first), static_cast<uint32_t>(position.second), message, context);
}

}  // namespace

ModelChecker::ModelChecker(VESK::TimedAutomataSystem& parsed, const VerifierOptions& options,
                           const base::EnvironmentSwitches& switches, CompilerSetup setup)
    : parsed_(parsed), switches_(switches), setup_(std::move(setup)), options_(options) {}

// releaseModel also removes an added "#tau" clock and clears the cost variables before the system
// is dropped.
ModelChecker::~ModelChecker() { releaseModel(); }

void ModelChecker::initialise() {
    try {
        // With no job set, this preparation compiles and configures but makes no top stage; a
        // recorded error leaves the model released, since prepareSearch releases it before
        // rethrowing.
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
    keyFunction_ = nullptr;
    // The process-wide index is reset together with the clock, so no state goes on reading the
    // removed clock.
    if (system_ && tauClockIndex_ != -1) {
        system_->removeTau(tauClockIndex_);
        tauClockIndex_ = -1;
        SymbolicState::tauClockIndex = -1;
    }
}

void ModelChecker::releaseModel() {
    cleanup();
    if (system_) cost::setCostVariables(nullptr, nullptr);  // they are variables of this system
    system_.reset();
    compiler_.reset();
}

base::ObjectRef<PropertyBuilder> ModelChecker::createPropertyBuilder() {
    return base::ObjectRef<PropertyBuilder>(new PropertyBuilder(parsed_));
}

void ModelChecker::compile() {
    compiler_ = CompilerRef(new Compiler(parsed_, switches_));
    // The setup hook runs on the fresh Compiler before compileModel, so its settings apply to this
    // compilation.
    if (setup_) setup_(*compiler_);
    system_ = compiler_->compileModel();
    system_->finaliseProcesses();
}

void ModelChecker::prepareSearch(const ExtrapolationInfo& info, bool plainReachability) {
    try {
        prepare(info, plainReachability);
    } catch (...) {
        // A failure drops the half-prepared system with any clocks or variables added to it, so
        // the next preparation compiles it anew.
        releaseModel();
        throw;
    }
}

// The previous preparation serves a following E<> or A[] query unchanged
// when nothing it was made from differs. Sets hasDifferenceConstraints when
// the model or the query compares clock differences (no reuse then).
bool ModelChecker::reusePreparation(const ExtrapolationInfo& info, bool plainReachability) {
    // Only E<> and A[] jobs (types 0 and 1) that follow a preparation of one of those types
    // qualify: a type 0 job after a prepared type 1 job may reuse, but one after a type 2 job may
    // not.
    if (!system_ || job_ == nullptr || job_->getType() > 1 || preparedType_ < 0 || preparedType_ > 1) return false;
    ExtrapolationInfo own;
    system_->accept(own);
    // The flag is sticky: once set here or by a full preparation, it also fails the final test
    // below.
    if (own.getDifferenceConstraintCount() != 0 || info.getDifferenceConstraintCount() != 0) {
        hasDifferenceConstraints_ = true;
        return false;
    }
    // Reuse is also blocked by a job start state, changed extrapolation information, cost
    // functions, representation 2, the reuse option being off, another reachability mode, or a
    // missing top stage.
    return !hasDifferenceConstraints_ && job_->getStartState() == nullptr && info.equals(extrapolationInfo_) &&
           infCost_ == nullptr && supCost_ == nullptr && pruning_ == nullptr && keyFunction_ == nullptr &&
           options_.representation != 2 && options_.reuse && plainReachability == plainReachability_ &&
           topStage_ != nullptr;
}

// The cost functions of the optimality criterion (1 fastest, 3 shortest).
void ModelChecker::chooseCostFunctions() {
    infCost_ = supCost_ = pruning_ = nullptr;
    keyFunction_ = nullptr;
    if (options_.traceCriterion == 1) {
        infCost_ = pruning_ = cost::earliestTime;
    } else if (options_.traceCriterion == 3) {
        infCost_ = supCost_ = pruning_ = cost::depth;
        keyFunction_ = cost::depthKey;
    }
}

// The option set refuses these values already; a checker made from another
// record refuses them as the client's fault, before anything depends on them.
void ModelChecker::refuseUnknownSettings() const {
    // The accepted ranges are representation 0 to 3, order 0 to 5 and trace mode 0 to 2; later
    // switches such as listOrderOf rely on them.
    if (options_.representation < 0 || options_.representation > 3) {
        throw InvalidOptionsException("Invalid representation %d", options_.representation);
    }
    if (options_.order < 0 || options_.order > 5)
        throw InvalidOptionsException("Invalid search order %d", options_.order);
    if (options_.traceMode < 0 || options_.traceMode > 2) {
        throw InvalidOptionsException("Invalid trace mode %d", options_.traceMode);
    }
}

// The full preparation.
void ModelChecker::prepare(const ExtrapolationInfo& info, bool plainReachability) {
    if (reusePreparation(info, plainReachability)) return;
    // This is recorded for the reuse test of the next preparation, and is -1 for a load without a
    // job.
    preparedType_ = job_ != nullptr ? job_->getType() : -1;
    // The previous "#tau" clock is removed before a new one may be added below, so a system never
    // carries two.
    cleanup();
    refuseUnknownSettings();
    if (!system_) compile();
    if (options_.order <= 2) {
        // This changes the checker's own copy of the options. For example, order 1 with trace mode
        // 1 and criterion 3 runs with criterion 0, so no depth variable or cost functions are set
        // up, and the change stays for later jobs.
        if (options_.traceMode != 2) options_.traceCriterion = 0;
    } else if ((options_.order == 3 || options_.order == 4) && options_.traceCriterion == 0) {
        throw SystemException(
            "$Cannot_use_search_order_based_on_an_optimality_criterion_without_an_optimality_criterion");
    } else if (options_.order == 5) {
        // The variable is found again by the name "#dist" when the cost variables are set further
        // down.
        system_->addDistVariable();
    }
    if (options_.traceCriterion == 1) {
        // The new clock takes the next free index: with clocks 0 to 2, "#tau" becomes clock 3.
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
    chooseCostFunctions();

    extrapolationInfo_ = ExtrapolationInfo();
    extrapolationInfo_.propagate(info);
    // The "#tau" clock measures the time of a fastest trace: here no
    // extrapolation abstracts it. Its lower bounds in a zone are kept by its
    // upper constant under the lower/upper extrapolations, so both constants
    // are raised (the lower one alone would keep only its upper bounds). The
    // search for an optimal trace gives it finite constants round by round
    // (boundTauClock, check/fastest_trace_search.h).
    if (options_.traceCriterion == 1) extrapolationInfo_.setBounds(tauClockIndex_, ExtrapolationInfo::kNeverAbstract);
    ExtrapolationInfo withModel = extrapolationInfo_;
    // The model's constraints are counted into a copy, so extrapolationInfo_ keeps only the
    // caller's bounds and the "#tau" bounds. With double constraints or a non-symbolic model, the
    // model is not visited and only the caller's differences count.
    if (!system_->flags.doubleConstraints && !system_->flags.nonSymbolic) system_->accept(withModel);
    hasDifferenceConstraints_ = withModel.getDifferenceConstraintCount() != 0;
    if (hasDifferenceConstraints_ && (options_.traceCriterion == 1 || options_.traceCriterion == 2)) {
        throw SystemException("$Cannot_find_slowest_or_fastest_trace_for_models_with_difference_constraints");
    }
    configure(chooseExtrapolation(hasDifferenceConstraints_));
    // A bound query's observed clocks get the constant of its first round
    // (check/bound_query_rounds.h).
    boundRounds_ = BoundRoundPlan{};
    if (job_ != nullptr && (job_->getType() == 43 || job_->getType() == 44)) {
        boundRounds_ = planBoundRounds(*this);
        for (int32_t clock : boundRounds_.clocks) extrapolationInfo_.setBounds(clock, boundRounds_.firstBound);
    }
    // The variables added for order 5 and criterion 3 are looked up by name and handed to the cost
    // functions.
    cost::setCostVariables(system_->findVariable("#depth"), system_->findVariable("#dist"));

    if (options_.traceMode != 0) {
        // Each full preparation starts a fresh trace store, so indices from an earlier check do
        // not carry over.
        traceStore_ = base::ObjectRef<TraceStore>(new MemoryTraceStore());
    } else {
        traceStore_.reset();
    }
    // Only a query makes the top stage: a load compiles and stops here.
    if (job_ != nullptr) makeTopStage();
}

void ModelChecker::makeTopStage() {
    topStage_ = filters_.create(stage::kReachabilityFilter);
    if (topStage_ == nullptr) throw Bug("No reachability stage is registered");
    // Only a ReachabilityFilter takes the dump stream; any other registered stage is used as it
    // is.
    if (auto* reachability = dynamic_cast<ReachabilityFilter*>(topStage_)) {
        reachability->setDumpStream(switches_.dumpState ? &std::cerr : nullptr);
    }
    configureStage(*topStage_);
}

void ModelChecker::boundTauClock(int32_t bound) {
    if (tauClockIndex_ == -1 || job_ == nullptr) throw Bug("The #tau clock is bounded outside a fastest-trace check");
    extrapolationInfo_.setBounds(tauClockIndex_, bound);
    renewSearch();
}

void ModelChecker::boundClocks(const std::vector<int32_t>& clocks, int32_t bound) {
    if (job_ == nullptr) throw Bug("Clocks are bounded outside a check");
    for (int32_t clock : clocks) extrapolationInfo_.setBounds(clock, bound);
    renewSearch();
}

// A new top stage (with an empty state store) and trace store over the
// current extrapolation information.
void ModelChecker::renewSearch() {
    // A new store is made only when traces are requested; with trace mode 0 it stays null.
    if (options_.traceMode != 0) traceStore_ = base::ObjectRef<TraceStore>(new MemoryTraceStore());
    // The old top stage is deleted before makeTopStage, so the new one gets a new, empty state
    // store from configureStage and revisits states under the new constants.
    delete topStage_;
    topStage_ = nullptr;
    makeTopStage();
}

int32_t ModelChecker::chooseExtrapolation(bool withDifferences) const {
    // With differences, the automatic choice 0 becomes 2 and an explicit kind is kept: option 0
    // gives 2, and option 4 stays 4.
    if (withDifferences) return options_.extrapolation == 0 ? 2 : options_.extrapolation;
    if (options_.extrapolation != 0) return options_.extrapolation;
    // Property types above 4 and deadlock properties take local extrapolation (3) instead of
    // lower/upper (4).
    if (job_ != nullptr && (job_->getType() > 4 || containsDeadlock(job_->getPropertyExpression()))) return 3;
    // Priorities, guarded broadcast receivers and clocks used outside guards also force kind 3;
    // only when none of these applies is the kind 4.
    if (system_->flags.prioritiesDeclared || system_->flags.broadcastClockGuard || system_->flags.clockOutsideGuards) {
        return 3;
    }
    return 4;
}

void ModelChecker::configure(int32_t extrapolationKind) {
    // The registry restarts from its defaults each time, so stages chosen for a previous model or
    // job do not remain.
    filters_ = FilterConfiguration();
    extrapolationKind_ = extrapolationKind;
    filters_.set(stage::kProgressFilter, makeStage<JobProgressFilter<SymbolicState>>);
    registerSearchStages(filters_, options_.representation, options_.order, !system_->progressMeasures.empty(),
                         switches_);
    registerSymmetryStage(filters_, compiler_->hasScalarsets() && options_.traceMode == 0, switches_);
    if (system_->flags.prioritiesDeclared) filters_.alias(stage::kCopyFilter, stage::kPriorityFilter);
    if (system_->flags.broadcastClockGuard) {
        filters_.set(stage::kSuccessorFilter, makeStage<SuccessorFilterBroadcast>);
    }
    if (system_->flags.syncMode == VESK::SyncStyle::Csp) {
        filters_.set(stage::kTransitionFilter, makeStage<CSPTransitionFilter>);
        filters_.set(stage::kTransitionFilterLiveness, makeStage<CSPTransitionFilter>);
    }
    // This runs before the extrapolation choice and touches only the liveness transition and
    // successor stages.
    configureLiveness();
    switch (extrapolationKind) {
    case 1:
        // The model's clocks stay exact; the "#tau" clock still needs its bound.
        if (tauClockIndex_ != -1) {
            filters_.set(stage::kExtrapolationFilter, makeStage<TauExtrapolationFilter>);
        } else {
            filters_.remove(stage::kExtrapolationFilter);
        }
        break;
    case 2: filters_.alias(stage::kExtrapolationFilter, stage::kDifferenceExtrapolationFilter); break;
    case 3:
        // With a "#tau" clock, kind 3 uses the lower/upper local stage, whose raised upper
        // constant keeps the clock's lower bounds.
        filters_.alias(stage::kExtrapolationFilter,
                       tauClockIndex_ != -1 ? stage::kLULocalExtrapolationFilter : stage::kLocalExtrapolationFilter);
        break;
    case 4: filters_.alias(stage::kExtrapolationFilter, stage::kLULocalExtrapolationFilter); break;
    // Only kinds 1 to 4 are handled; any other value throws Bug.
    default: throw Bug("Unreachable");
    }
    filters_.alias(stage::kZoltExtrapolationFilter, stage::kExtrapolationFilter);
}

// Liveness and leads-to searches under priorities or guarded broadcast
// receivers take their transitions through the special liveness stage and
// apply them with the blocking successor stage.
void ModelChecker::configureLiveness() {
    const int32_t type = job_ != nullptr ? job_->getType() : -1;
    const bool priorities = system_->flags.prioritiesDeclared;
    const bool broadcast = system_->flags.broadcastClockGuard;
    // Only job types 2 to 4 with priorities or guarded broadcast receivers change the registry;
    // without a job the type is -1 and nothing changes.
    if (type < 2 || type > 4 || (!priorities && !broadcast)) return;
    filters_.set(stage::kTransitionFilterLiveness, priorities && broadcast
                                                       ? SpecialLivenessTransitionFilter::createWithPriorityAndBroadcast
                                                   : priorities ? SpecialLivenessTransitionFilter::createWithPriority
                                                                : SpecialLivenessTransitionFilter::createWithBroadcast);
    filters_.set(stage::kSuccessorFilterLiveness, makeStage<BlockingSuccessorFilter>);
}

namespace {

// The order value of the passed/waiting lists: 0 queue, 1 stack, 2 by priority.
int32_t listOrderOf(int32_t order) {
    // Orders 1, 2 and 4 map to a stack and orders 3 and 5 to a priority list; for example, order 4
    // gives 1.
    switch (order) {
    case 0: return 0;
    case 1:
    case 2:
    case 4: return 1;
    case 3:
    case 5: return 2;
    default: throw Bug("Order not supported");
    }
}

}  // namespace

void ModelChecker::configureStage(pipeline::Connectable& stage, bool withStateStore) {
    namespace keys = pipeline::keys;
    // Unknown orders throw Bug here; refuseUnknownSettings keeps full preparations within 0 to 5.
    const int32_t listOrder = listOrderOf(options_.order);
    pipeline::send<keys::kStateOrder>(stage, &listOrder);
    const bool reduce = options_.representation == 1;
    pipeline::send<keys::kReduce>(stage, &reduce);
    if (withStateStore) {
        // Each call makes a new state store, with representation 1 passed to createCSS as a flag,
        // the same condition as the reduce setting.
        const base::ObjectRef<CSS> store = createCSS(*system_, options_.representation == 1);
        pipeline::send<keys::kColorStateSet>(stage, store.get());
    }
    pipeline::send<keys::kReuse>(stage, &options_.reuse);
    pipeline::send<keys::kSystem>(stage, system_.get());
    pipeline::send<keys::kTraceStore>(stage, traceStore_.get());
    pipeline::send<keys::kExpressionInfo>(stage, &extrapolationInfo_);
    const bool silent = !options_.progress;
    pipeline::send<keys::kSilent>(stage, &silent);
    // Keys are reused only for the queue order 0.
    const bool reuseKeys = options_.order == 0;
    pipeline::send<keys::kReuseKeys>(stage, &reuseKeys);
    pipeline::send<keys::kPruning>(stage, pruning_);
    pipeline::send<keys::kInfCost>(stage, reinterpret_cast<void*>(infCost_));
    pipeline::send<keys::kSupCost>(stage, reinterpret_cast<void*>(supCost_));
    const int32_t passedSize = options_.hashSize;
    pipeline::send<keys::kPassedSize>(stage, &passedSize);
    pipeline::send<keys::kSpaceOpt>(stage, &options_.reduction);
    pipeline::send<keys::kScalarsetInfo>(stage, compiler_->getScalarsetInfo());
    // An explicit extrapolation option decides directly (4 yes, any other value no); the automatic
    // choice 0 extrapolates lower/upper only for plain reachability.
    const bool lowerUpper = options_.extrapolation != 0 ? options_.extrapolation == 4 : plainReachability_;
    pipeline::send<keys::kExtrapolateLU>(stage, &lowerUpper);
    // Order 3 ranks the waiting list by the criterion's pruning function; order 5 ranks it by
    // distance, with the environment switches as the distance weights.
    if (options_.order == 3) pipeline::send<keys::kPriorityFunction>(stage, pruning_);
    if (options_.order == 5) {
        pipeline::send<keys::kTargetOrder>(stage, &switches_);  // the distance weights
        pipeline::send<keys::kPriorityFunction>(stage, cost::distance);
    }
}

// The vocabulary of property keys.
//
// Every setting that reaches a pipeline element travels through
// Connectable::setProperty with one of these keys. Each key is one global
// character array holding its text: an inline variable, so one object in the
// whole program, never merged with a string literal of the same text, and
// told apart from the other keys at compile time. Senders and receivers use
// the global; elements compare the address they receive with it, never the
// text (a copy of the text is another key, ignored by every element). The text
// is for humans and dumps only. The comment of each key gives its value type
// (pipeline/property_values.h has the typed readers and senders): "read at
// once" values point to a number, flag or string the receiver copies during
// the call; "kept" values are object pointers the receiver may keep (counted
// objects through a counted reference). Keys marked "not used" belong to the
// vocabulary but no element sends or reads them.
#pragma once

#include <cstddef>

namespace pipeline::keys {

// untyped: not used
inline constexpr char kZoltStrategy[] = "verifier:ZOLTSTRATEGY";
// double*, read at once: statistical: sampling time of the option set
inline constexpr char kSmcSamplingTime[] = "verifier:SMCSAMPLINGTIME";
// int32_t*, read at once: the trace option's mode
inline constexpr char kOptionTrace[] = "verifier:OPTIONTRACE";
// double*, read at once: statistical: time step dt
inline constexpr char kDeltaTime[] = "verifier:DELTATIME";
// int32_t*, read at once: statistical: plot resolution
inline constexpr char kSmcResolution[] = "verifier:SMCRESOLUTION";
// bool*, read at once: statistical: formula-depth flag for MITL queries
inline constexpr char kMeasureMitlDepth[] = "verifier:MEASUREMITLDEPTH";
// void*, kept: statistical checker data for its delay filter
inline constexpr char kSmcDelayVariable[] = "verifier:SMCDELAYVARIABLE";
// untyped: not used
inline constexpr char kFilterStrategy[] = "verifier:FILTERSTRATEGY";
// untyped: not used
inline constexpr char kLearningOutput[] = "verifier:LEARNINGOUTPUT";
// untyped: not used
inline constexpr char kLearningEvaluations[] = "verifier:LEARNINGEVALUATIONS";
// untyped: not used
inline constexpr char kLearningBucketSize[] = "verifier:LEARNINGBUCKETSIZE";
// untyped: not used
inline constexpr char kLearningGoodRuns[] = "verifier:LEARNINGGOODRUNS";
// untyped: not used
inline constexpr char kLearningMaxRuns[] = "verifier:LEARNINGMAXRUNS";
// base::Object*, kept: statistical: strategy object (counted; the model checker sends null)
inline constexpr char kSmcStrategy[] = "verifier:SMCSTRATEGY";
// Expression*, kept: statistical: condition that ends a run
inline constexpr char kSmcStopCondition[] = "verifier:SMCSTOPCONDITION";
// std::string*, read at once: statistical: name of the run log file
inline constexpr char kSmcLogFileName[] = "verifier:SMCLOGFILENAME";
// bool*, read at once: statistical: write run logs
inline constexpr char kSmcLog[] = "verifier:SMCLOG";
// bool*, read at once: statistical: cover flag
inline constexpr char kSmcCover[] = "verifier:SMCCOVER";
// bool*, read at once: statistical: parametric comparison
inline constexpr char kCmpParam[] = "verifier:CMPPARAM";
// double*, read at once: statistical: u1
inline constexpr char kRatioU1[] = "verifier:RATIO_U1";
// double*, read at once: statistical: u0
inline constexpr char kRatioU0[] = "verifier:RATIO_U0";
// int32_t*, read at once: statistical: number of runs
inline constexpr char kNbRuns[] = "verifier:NBRUNS";
// std::string*, kept: where a statistical checker writes its message text
inline constexpr char kFeedback[] = "verifier:FEEDBACK";
// double*, read at once: statistical: histogram bucket width
inline constexpr char kHistoWidth[] = "verifier:HISTOWIDTH";
// int32_t*, read at once: statistical: histogram bucket count
inline constexpr char kHistoBars[] = "verifier:HISTOBARS";
// double*, read at once: statistical: epsilon
inline constexpr char kEpsilon[] = "verifier:EPSILON";
// double*, read at once: statistical: beta
inline constexpr char kBeta[] = "verifier:BETA";
// double*, read at once: statistical: alpha
inline constexpr char kAlpha[] = "verifier:ALPHA";
// untyped: not used
inline constexpr char kRunBound[] = "verifier:RUNBOUND";
// double*, read at once: statistical: delta plus
inline constexpr char kDeltaPlus[] = "verifier:DELTAPLUS";
// double*, read at once: statistical: delta minus
inline constexpr char kDeltaMinus[] = "verifier:DELTAMINUS";
// double*, kept: statistical: the job's result value
inline constexpr char kProbability[] = "verifier:PROBABILITY";
// const char*, kept: byte mask, one byte per process slot, of the processes that count
// for delay and invariants; null = all
inline constexpr char kActiveProc[] = "verifier:ACTIVEPROC";
// untyped: not used
inline constexpr char kExtrapolatorFilter[] = "verifier:EXTRAPOLATOR_FILTER";
// untyped: sent by the simulation step; nothing reads it
inline constexpr char kTurnAction[] = "verifier:TURN_ACTION";
// SymbolicState*, kept: state that receives each successor's source as restricted by the guards, or null
inline constexpr char kRecordSource[] = "verifier:RECORD_SOURCE";
// void*, kept: the supremum/infimum bounds array of the model checker, or null
inline constexpr char kSupFeedback[] = "verifier:SUP_FEEDBACK";
// untyped: null: target-directed ordering in the query checker's elements
inline constexpr char kTargetOrder[] = "verifier:TARGET_ORDER";
// bool*, read at once: extrapolate with clock drift (robust reachability)
inline constexpr char kBelmoDrift[] = "verifier:BELMO_DRIFT";
// int32_t*, read at once: waiting order: 0 queue, 1 stack, 2 priority order
inline constexpr char kStateOrder[] = "verifier:STATE_ORDER";
// CSS*, kept: the shared state store of the search (counted)
inline constexpr char kColorStateSet[] = "verifier:COLOR_STATE_SET";
// int32_t*, read at once: reduction level: 0 none, 1 conservative, 2 aggressive, 3 extreme
inline constexpr char kSpaceOpt[] = "verifier:SPACEOPT";
// ScalarsetInfo*, kept: symmetry information of the compiled model
inline constexpr char kScalarsetInfo[] = "verifier:SCALARSET_INFO";
// bool*, read at once: true for breadth-first order; nothing reads it
inline constexpr char kReuseKeys[] = "verifier:REUSE_KEYS";
// bool*, read at once: use lower/upper-bound extrapolation
inline constexpr char kExtrapolateLU[] = "verifier:EXTRAPOLATE_LU";
// untyped: not used
inline constexpr char kEdgeSelector[] = "verifier:EDGESELECTOR";
// StatisticsCollector*, kept: collector with which elements register their counters (counted)
inline constexpr char kStatistics[] = "verifier:STATISTICS";
// StateFunction: priority of a waiting state for the priority orders
inline constexpr char kPriorityFunction[] = "verifier:PRIORITYFUNCTION";
// any pointer, only its presence counts: any pointer; non-null randomises ties of the priority orders
inline constexpr char kRandomise[] = "verifier:RANDOMISE";
// int32_t*, read at once: the hash size option (bit count of the bit-state table)
inline constexpr char kPassedSize[] = "verifier:PASSEDSIZE";
// bool*, read at once: true when the representation option is 1; nothing reads it
inline constexpr char kReduce[] = "verifier:REDUCE";
// untyped: not used
inline constexpr char kPruneSatisfyingStates[] = "verifier:PRUNE_SATISFYING_STATES";
// untyped: not used
inline constexpr char kRemaining[] = "verifier:REMAINING";
// StateFunction: the cost function of the search
inline constexpr char kPruning[] = "verifier:PRUNING";
// untyped: word of the model checker; nothing reads it
inline constexpr char kSupCost[] = "verifier:SUPCOST";
// untyped: word of the model checker; nothing reads it
inline constexpr char kInfCost[] = "verifier:INFCOST";
// smc::StatisticalJob*, kept: the running job (the model checker's AbstractJob derives from it)
inline constexpr char kJob[] = "verifier:JOB";
// int32_t*, read at once: best cost found so far; states of equal or larger cost are dropped
inline constexpr char kMinCost[] = "verifier:MINCOST";
// Expression*, kept: the query expression (or the one a checker's member evaluates)
inline constexpr char kExpression[] = "verifier:EXPRESSION";
// bool*, read at once: the option reuse; nothing reads it
inline constexpr char kReuse[] = "verifier:REUSE";
// bool*, read at once: no progress reports
inline constexpr char kSilent[] = "verifier:SILENT";
// untyped: null: trace checking request of the reachability checker
inline constexpr char kCheckTrace[] = "verifier:CHECKTRACE";
// SymbolicState*, kept: the state a stop sink reached
inline constexpr char kReachedState[] = "verifier:REACHEDSTATE";
// bool*, read at once: true: stop the running search
inline constexpr char kStop[] = "verifier:STOP";
// TraceStore*, kept: the trace store of the search, or null
inline constexpr char kTraceStore[] = "verifier:TRACESTORE";
// ExtrapolationInfo*, kept: clock bounds and extrapolation information of the model and the query
inline constexpr char kExpressionInfo[] = "verifier:EXPRESSION_INFO";
// System*, kept: the compiled run-time system (counted)
inline constexpr char kSystem[] = "verifier:SYSTEM";

// Every key of the vocabulary, in its fixed order.
inline constexpr const char* kAllKeys[] = {
    kZoltStrategy,
    kSmcSamplingTime,
    kOptionTrace,
    kDeltaTime,
    kSmcResolution,
    kMeasureMitlDepth,
    kSmcDelayVariable,
    kFilterStrategy,
    kLearningOutput,
    kLearningEvaluations,
    kLearningBucketSize,
    kLearningGoodRuns,
    kLearningMaxRuns,
    kSmcStrategy,
    kSmcStopCondition,
    kSmcLogFileName,
    kSmcLog,
    kSmcCover,
    kCmpParam,
    kRatioU1,
    kRatioU0,
    kNbRuns,
    kFeedback,
    kHistoWidth,
    kHistoBars,
    kEpsilon,
    kBeta,
    kAlpha,
    kRunBound,
    kDeltaPlus,
    kDeltaMinus,
    kProbability,
    kActiveProc,
    kExtrapolatorFilter,
    kTurnAction,
    kRecordSource,
    kSupFeedback,
    kTargetOrder,
    kBelmoDrift,
    kStateOrder,
    kColorStateSet,
    kSpaceOpt,
    kScalarsetInfo,
    kReuseKeys,
    kExtrapolateLU,
    kEdgeSelector,
    kStatistics,
    kPriorityFunction,
    kRandomise,
    kPassedSize,
    kReduce,
    kPruneSatisfyingStates,
    kRemaining,
    kPruning,
    kSupCost,
    kInfCost,
    kJob,
    kMinCost,
    kExpression,
    kReuse,
    kSilent,
    kCheckTrace,
    kReachedState,
    kStop,
    kTraceStore,
    kExpressionInfo,
    kSystem,
};
inline constexpr size_t kKeyCount = sizeof(kAllKeys) / sizeof(kAllKeys[0]);

}  // namespace pipeline::keys

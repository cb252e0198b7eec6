// Default entries of the filter registry; see default_stage_factories.h.
#include "check/default_stage_factories.h"

#include "check/reachability_filter.h"
#include "explore/bit_state_passed_list.h"
#include "explore/bit_state_passed_waiting_list.h"
#include "explore/canonize_zone_filter.h"
#include "explore/ch_passed_waiting_list.h"
#include "explore/css_passed_list.h"
#include "explore/css_passed_waiting_list.h"
#include "explore/delay_filter.h"
#include "explore/expansion_filter.h"
#include "explore/extrapolation_filter.h"
#include "explore/lazy_copy_filter.h"
#include "explore/local_extrapolation_filter.h"
#include "explore/lu_local_extrapolation_filter.h"
#include "explore/priority_filter.h"
#include "explore/query_filter.h"
#include "explore/sorting_filter.h"
#include "explore/successor_filter.h"
#include "explore/sweep_line_passed_waiting_list.h"
#include "explore/symmetry_filter.h"
#include "explore/trace_store_filter.h"
#include "explore/transition_filter.h"
#include "pipeline/stage_names.h"
#include "pipeline/stage_not_available.h"

#include <utility>

namespace stage_factory {

namespace {

// Throws StageNotAvailable with the class name and the requested entry name. A null name is passed
// on as an empty string. Because it is [[noreturn]], the factories that call it need no return
// statement.
[[noreturn]] void notAvailable(const char* className, const char* name) {
    throw StageNotAvailable(className, name != nullptr ? name : "");
}

}  // namespace

// Classes of this build.
pipeline::Connectable* successorFilter(pipeline::StageRegistry* registry, const char* name) {
    // Like most factories here, it ignores both the registry and the name, so every call returns a
    // new default-constructed stage.
    return makeStage<SuccessorFilter>(registry, name);
}
pipeline::Connectable* transitionFilter(pipeline::StageRegistry* registry, const char* name) {
    return makeStage<TransitionFilter>(registry, name);
}
pipeline::Connectable* delayFilter(pipeline::StageRegistry* registry, const char* name) {
    return makeStage<DelayFilter>(registry, name);
}
pipeline::Connectable* priorityFilter(pipeline::StageRegistry* registry, const char* name) {
    return makeStage<PriorityFilter>(registry, name);
}
pipeline::Connectable* extrapolationFilter(pipeline::StageRegistry* registry, const char* name) {
    return makeStage<ExtrapolationFilter>(registry, name);
}
pipeline::Connectable* localExtrapolationFilter(pipeline::StageRegistry* registry, const char* name) {
    return makeStage<LocalExtrapolationFilter>(registry, name);
}
pipeline::Connectable* luLocalExtrapolationFilter(pipeline::StageRegistry* registry, const char* name) {
    return makeStage<LULocalExtrapolationFilter>(registry, name);
}
pipeline::Connectable* copyFilter(pipeline::StageRegistry* registry, const char* name) {
    return makeStage<LazyCopyFilter>(registry, name);
}
pipeline::Connectable* queryFilter(pipeline::StageRegistry* registry, const char* name) {
    return makeStage<QueryFilter>(registry, name);
}
pipeline::Connectable* canonizeFilter(pipeline::StageRegistry* registry, const char* name) {
    return makeStage<CanonizeZoneFilter>(registry, name);
}
pipeline::Connectable* expansionFilter(pipeline::StageRegistry* registry, const char*) {
    // Only the registry is passed on, so ExpansionFilter::create can build its inner stages from
    // the entries present at creation time. The name is not used.
    return ExpansionFilter::create(registry);
}
pipeline::Connectable* traceStoreFilter(pipeline::StageRegistry* registry, const char* name) {
    return makeStage<TraceStoreFilter>(registry, name);
}

pipeline::Connectable* reachabilityFilter(pipeline::StageRegistry* registry, const char*) {
    // As with the expansion filter, the registry is handed to create() and the name is ignored.
    return ReachabilityFilter::create(registry);
}

// Classes not in this build yet: each factory names its class.
pipeline::Connectable* distanceFilter(pipeline::StageRegistry*, const char* name) {
    // Registering this factory succeeds, but asking the registry to build the entry always throws,
    // naming "DistanceFilter" and the requested name.
    notAvailable("DistanceFilter", name);
}

}  // namespace stage_factory

// Several names share one factory: the difference extrapolation reuses extrapolationFilter, and
// the liveness variants reuse the successor and transition factories. The result is seventeen set
// entries plus one alias.
void registerDefaultStages(FilterConfiguration& registry) {
    using namespace stage_factory;
    registry.set(stage::kExtrapolationFilter, extrapolationFilter);
    // The alias comes after kExtrapolationFilter has been set, so the name it points to already
    // has a factory.
    registry.alias(stage::kZoltExtrapolationFilter, stage::kExtrapolationFilter);
    registry.set(stage::kDifferenceExtrapolationFilter, extrapolationFilter);
    registry.set(stage::kLocalExtrapolationFilter, localExtrapolationFilter);
    registry.set(stage::kLULocalExtrapolationFilter, luLocalExtrapolationFilter);
    registry.set(stage::kDelayFilter, delayFilter);
    registry.set(stage::kSuccessorFilter, successorFilter);
    registry.set(stage::kSuccessorFilterLiveness, successorFilter);
    registry.set(stage::kTransitionFilter, transitionFilter);
    registry.set(stage::kTransitionFilterLiveness, transitionFilter);
    registry.set(stage::kTraceStoreFilter, traceStoreFilter);
    registry.set(stage::kCopyFilter, copyFilter);
    registry.set(stage::kPriorityFilter, priorityFilter);
    registry.set(stage::kQueryFilter, queryFilter);
    registry.set(stage::kExpansionFilter, expansionFilter);
    registry.set(stage::kCanonizeFilter, canonizeFilter);
    registry.set(stage::kReachabilityFilter, reachabilityFilter);
    registry.set(stage::kDistanceFilter, distanceFilter);
}

// Each of the three entries is either set or removed, so a later call with other options leaves no
// entry from an earlier call behind.
void registerSearchStages(FilterConfiguration& registry, int32_t representation, int32_t order,
                          bool hasProgressMeasures, const base::EnvironmentSwitches& switches) {
    // Sweep-line lists are used only when the model declares progress measures and the switch does
    // not disable them. Representation 2 has no sweep-line variant and ignores this flag.
    const bool sweep = hasProgressMeasures && !switches.disableSweepline;
    pipeline::StageFactory waiting = nullptr;
    pipeline::StageFactory passed = nullptr;
    // Any other representation leaves both factories null, so both list entries are removed. For
    // example, representation 5 removes "passed-waiting-list" and "passed-list".
    switch (representation) {
    case 0:
    case 1:
        waiting = sweep ? makeStage<CSSSweepLinePassedWaitingList> : makeStage<CSSPassedWaitingList>;
        passed = makeStage<CSSPassedList>;
        break;
    case 2:
        waiting = makeStage<CSSBitStateHashingPassedWaitingList>;
        passed = makeStage<BitStatePassedList>;
        break;
    case 3:
        waiting = sweep ? makeStage<CHSweepLinePassedWaitingList> : makeStage<CHPassedWaitingList>;
        passed = makeStage<CHPassedList>;
        break;
    default: break;
    }
    // Only order 2 (random) and order 4 (by cost) have a sorting stage. Any other order, for
    // example 0, yields null, which removes the "sorting-filter" entry.
    pipeline::StageFactory sorting = order == 2   ? makeStage<RandomSortingFilter>
                                     : order == 4 ? makeStage<CostSortingFilter>
                                                  : nullptr;
    // Pairing each name with its chosen factory lets one loop apply the same set-or-remove rule to
    // all three entries.
    const std::pair<const char*, pipeline::StageFactory> entries[] = {
        {stage::kPassedWaitingList, waiting}, {stage::kPassedList, passed}, {stage::kSortingFilter, sorting}};
    for (const auto& [name, factory] : entries) {
        if (factory != nullptr) {
            registry.set(name, factory);
        } else {
            registry.remove(name);
        }
    }
}

void registerSymmetryStage(FilterConfiguration& registry, bool hasScalarsets,
                           const base::EnvironmentSwitches& switches) {
    // Both conditions must hold. Without scalar sets, or with symmetry disabled, the entry is
    // removed rather than kept from an earlier call.
    if (hasScalarsets && !switches.disableSymmetry) {
        registry.set(stage::kSymmetryFilter, makeStage<SymmetryFilter>);
    } else {
        registry.remove(stage::kSymmetryFilter);
    }
}

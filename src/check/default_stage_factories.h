// The default entries of the filter registry and their factories.
//
// registerDefaultStages inserts the eighteen default entries in their fixed
// order (the alias copies the factory registered just before it). Every
// factory ignores its arguments and makes a default-constructed stage, except
// those of "expansion-filter" and "reachability-filter", which build their
// inner stages from the registry they are given.
#pragma once

#include "base/environment_switches.h"
#include "check/filter_configuration.h"

#include <cstdint>

// Factory of a stage class with a static create() making a default stage.
template <typename Stage>
pipeline::Connectable* makeStage(pipeline::StageRegistry*, const char*) {
    return Stage::create();
}

namespace stage_factory {

pipeline::Connectable* extrapolationFilter(pipeline::StageRegistry* registry, const char* name);
pipeline::Connectable* localExtrapolationFilter(pipeline::StageRegistry* registry, const char* name);
pipeline::Connectable* luLocalExtrapolationFilter(pipeline::StageRegistry* registry, const char* name);
pipeline::Connectable* delayFilter(pipeline::StageRegistry* registry, const char* name);
pipeline::Connectable* successorFilter(pipeline::StageRegistry* registry, const char* name);
pipeline::Connectable* transitionFilter(pipeline::StageRegistry* registry, const char* name);
pipeline::Connectable* traceStoreFilter(pipeline::StageRegistry* registry, const char* name);
pipeline::Connectable* copyFilter(pipeline::StageRegistry* registry, const char* name);
pipeline::Connectable* priorityFilter(pipeline::StageRegistry* registry, const char* name);
pipeline::Connectable* queryFilter(pipeline::StageRegistry* registry, const char* name);
pipeline::Connectable* expansionFilter(pipeline::StageRegistry* registry, const char* name);
pipeline::Connectable* canonizeFilter(pipeline::StageRegistry* registry, const char* name);
pipeline::Connectable* reachabilityFilter(pipeline::StageRegistry* registry, const char* name);
pipeline::Connectable* distanceFilter(pipeline::StageRegistry* registry, const char* name);

}  // namespace stage_factory

void registerDefaultStages(FilterConfiguration& registry);

// The entries a search configuration chooses from the client's options and
// the model: "passed-waiting-list" and "passed-list" by the representation
// option (0, 1: inclusion checking over the state store; 2: bit-state
// hashing; 3: convex hull), the sweep-line lists for 0, 1 and 3 when the
// model declares progress measures and switches.disableSweepline is off; and
// "sorting-filter" by the search order option (2: random, 4: by cost). An
// option value without a class removes the entry.
void registerSearchStages(FilterConfiguration& registry, int32_t representation, int32_t order,
                          bool hasProgressMeasures, const base::EnvironmentSwitches& switches);

// "symmetry-filter" (SymmetryFilter) when the model has scalar sets (the
// compiler's record is not empty) and switches.disableSymmetry is off;
// otherwise the entry is removed. The model checker then sends the stage the
// compiler's record with "verifier:SCALARSET_INFO".
void registerSymmetryStage(FilterConfiguration& registry, bool hasScalarsets,
                           const base::EnvironmentSwitches& switches);

// The default entries of the filter registry and their factories.
//
// registerDefaultStages inserts the eighteen default entries in their fixed
// order (the alias copies the factory registered just before it). Every
// factory ignores its arguments and makes a default-constructed stage, except
// those of "expansion-filter" and "reachability-filter", which build their
// inner stages from the registry they are given.
//
// A stage class that is not part of the build yet has a factory that throws
// StageNotAvailable naming the class and the stage; when the class lands its
// factory becomes makeStage<Class> (or a function passing the registry).
#pragma once

#include "check/filter_configuration.h"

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

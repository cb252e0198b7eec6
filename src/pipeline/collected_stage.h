// collectStage: a new stage from a stage registry, handed to a member
// collection and viewed as the filter class the caller wires it as.
//
// A name the registry does not know gives null; so does a stage of another
// class, which the collection still owns and deletes. Owner of the stage: the
// collection.
#pragma once

#include "pipeline/connectable_collection.h"
#include "pipeline/filter.h"
#include "pipeline/stage_registry.h"

namespace pipeline {

template <typename In, typename Out>
Filter<In, Out>* collectStage(ConnectableCollection& stages, StageRegistry& registry, const char* name) {
    Connectable* stage = registry.create(name);
    stages.add(stage);
    return dynamic_cast<Filter<In, Out>*>(stage);
}

}  // namespace pipeline

// FilterConfiguration: the model checker's registry of pipeline stages.
//
// A StageRegistry (pipeline/stage_registry.h) that starts with the default
// entries (default_stage_factories.h); the model checker resets one by
// assigning a fresh registry to it. Owner: the model checker.
#pragma once

#include "pipeline/stage_registry.h"

class FilterConfiguration : public pipeline::StageRegistry {
public:
    // The default entries.
    FilterConfiguration();
};

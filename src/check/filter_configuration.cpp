// The model checker's registry; see filter_configuration.h.
#include "check/filter_configuration.h"

#include "check/default_stage_factories.h"

FilterConfiguration::FilterConfiguration() { registerDefaultStages(*this); }

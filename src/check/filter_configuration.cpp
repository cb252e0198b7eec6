// Registry of pipeline stages by name; see filter_configuration.h.
#include "check/filter_configuration.h"

#include "check/default_stage_factories.h"

FilterConfiguration::FilterConfiguration() {
    registerDefaultStages(*this);
}

pipeline::Connectable* FilterConfiguration::create(const char* name) {
    StageFactory factory = factoryOf(name);
    return factory != nullptr ? factory(this, name) : nullptr;
}

void FilterConfiguration::set(const char* name, StageFactory factory) {
    entries_[name] = factory;
}

void FilterConfiguration::alias(const char* name, const char* target) {
    StageFactory& slot = entries_[name];  // map references survive later insertions
    slot = entries_[target];
}

void FilterConfiguration::remove(const char* name) {
    entries_.erase(name);
}

StageFactory FilterConfiguration::factoryOf(const char* name) const {
    auto it = entries_.find(name);
    return it != entries_.end() ? it->second : nullptr;
}

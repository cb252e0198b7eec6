// Registry of pipeline stages by name; see stage_registry.h.
#include "pipeline/stage_registry.h"

namespace pipeline {

pipeline::Connectable* StageRegistry::create(const char* name) {
    StageFactory factory = factoryOf(name);
    return factory != nullptr ? factory(this, name) : nullptr;
}

void StageRegistry::set(const char* name, StageFactory factory) { entries_[name] = factory; }

void StageRegistry::alias(const char* name, const char* target) {
    StageFactory& slot = entries_[name];  // map references survive later insertions
    slot = entries_[target];
}

void StageRegistry::remove(const char* name) { entries_.erase(name); }

StageFactory StageRegistry::factoryOf(const char* name) const {
    auto it = entries_.find(name);
    return it != entries_.end() ? it->second : nullptr;
}

}  // namespace pipeline

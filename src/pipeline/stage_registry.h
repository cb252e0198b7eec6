// StageRegistry: pipeline stages made by name.
//
// Searches never construct the stages they wire: they ask a registry for a
// new stage under a name (pipeline/stage_names.h) and get whatever is
// registered under it at that moment, so the owner can swap implementations by
// editing the registry before a search. Stages that build inner stages (the
// expansion filter, trace regeneration) are handed the registry they came from.
//
// Representation: an ordered map from stage name to StageFactory, ordered and
// compared by the names' text (strcmp), keeping the name pointer it was first
// given. An entry with a null factory behaves as an unregistered name. A new
// StageRegistry is empty; the model checker's FilterConfiguration
// (check/filter_configuration.h) starts with the default entries.
// Owner: whoever configures a search; the stages that create inner stages keep
// a pointer and rely on the registry to outlive them. It owns neither names
// nor stages.
#pragma once

#include "base/object.h"
#include "pipeline/connectable.h"

#include <cstddef>
#include <cstring>
#include <map>

namespace pipeline {

class StageRegistry;

// Makes a new stage, owned by the caller; gets the registry and the name the
// stage was asked for.
using StageFactory = Connectable* (*)(StageRegistry* registry, const char* name);

class StageRegistry : public base::Object {
public:
    StageRegistry() = default;
    StageRegistry(const StageRegistry&) = default;
    StageRegistry& operator=(const StageRegistry&) = default;
    ~StageRegistry() override = default;

    // A new stage made by the factory of name (with this registry and name), or
    // null when name has no entry or a null factory; never inserts.
    Connectable* create(const char* name);

    // Pre for the three editors: the names outlive the registry (constants).
    // Inserts name with factory, or replaces the factory of its entry.
    void set(const char* name, StageFactory factory);
    // Gives name the factory registered under target now (a copy, not a link).
    // Inserts a missing name first, then a missing target with a null factory.
    void alias(const char* name, const char* target);
    // Erases the entry of name, if any.
    void remove(const char* name);

    // --- inspection ------------------------------------------------------------------------
    bool contains(const char* name) const { return entries_.count(name) != 0; }
    // The factory of name, null when none.
    StageFactory factoryOf(const char* name) const;
    size_t size() const { return entries_.size(); }

private:
    struct NameLess {
        bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
    };

    std::map<const char*, StageFactory, NameLess> entries_;
};

}  // namespace pipeline

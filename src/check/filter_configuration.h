// FilterConfiguration: the registry of pipeline stages by name.
//
// Checkers never construct the stages they wire: they ask the registry for a
// new stage under a name (check/stage_names.h) and get whatever is registered
// under it at that moment, so the model checker can swap implementations by
// editing the registry before a search.
//
// Representation: an ordered map from stage name to StageFactory, ordered and
// compared by the names' text (strcmp), keeping the name pointer it was first
// given. An entry with a null factory behaves as an unregistered name. A new
// registry holds the default entries (default_stage_factories.h); the model
// checker resets one by assigning a fresh registry to it.
// Owner: the model checker; the stages that create inner stages keep a pointer
// and rely on the registry to outlive them. It owns neither names nor stages.
#pragma once

#include "base/object.h"
#include "pipeline/connectable.h"

#include <cstddef>
#include <cstring>
#include <map>

class FilterConfiguration;

// Makes a new stage, owned by the caller; gets the registry and the name the
// stage was asked for.
using StageFactory = pipeline::Connectable* (*)(FilterConfiguration* registry, const char* name);

class FilterConfiguration : public base::Object {
public:
    // The default entries.
    FilterConfiguration();
    FilterConfiguration(const FilterConfiguration&) = default;
    FilterConfiguration& operator=(const FilterConfiguration&) = default;
    ~FilterConfiguration() override = default;

    // A new stage made by the factory of name (with this registry and name), or
    // null when name has no entry or a null factory; never inserts.
    pipeline::Connectable* create(const char* name);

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

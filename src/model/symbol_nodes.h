// Internal layout of binding entries and scope nodes (see symbols.h).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "model/symbols.h"

namespace VESK {

struct binding_t::entry_t {
    int32_t refs = 1;
    scope_t::node_t* owner = nullptr;  // uncounted; cleared when the owner goes away
    type_t type;
    void* payload = nullptr;  // not owned
    std::string name;
};

struct scope_t::node_t {
    int32_t refs = 1;
    bool hasEnclosing = false;
    scope_t enclosing;  // counted, so it outlives this scope
    std::vector<binding_t> bindings;
    std::map<std::string, int32_t> names;
};

}  // namespace VESK

// Instance records: a process instance or partial instantiation of a
// template. Every template record starts with this part, and so does every
// chart instance line.
#pragma once

#include <cstdint>
#include <map>
#include <set>

#include "model/expression.h"
#include "model/symbols.h"

namespace VESK {

struct templatedef_t;

struct instancedef_t {
    binding_t binding;                            // the instance's (or template's) name
    scope_t parameters;                           // free parameters first, then the template's
    std::map<binding_t, expression_t> arguments;  // template parameter -> argument
    int32_t argumentCount = 0;
    int32_t unboundCount = 0;        // number of leading free parameters
    templatedef_t* templ = nullptr;  // underlying template; a template points at itself
    std::set<binding_t> restricted;  // parameters that sizes, bounds or selects depend on
};

}  // namespace VESK

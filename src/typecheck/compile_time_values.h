// The symbols whose values are known when a model is compiled.
//
// A set of bindings (ordered by binding identity) filled by one walk over
// the parsed system: every variable whose declared type is fully constant
// (constants of every scope, doubles included) and every parameter of an
// instance record (templates, partial instantiations, chart instances) that
// is fully constant, not a reference and not a double.
#pragma once

#include <set>

#include "model/symbols.h"
#include "model/system_visitor.h"

namespace VESK {

class CompileTimeComputableValues : public SystemVisitor {
public:
    void onVariable(variabledef_t& variable) override;
    void onInstance(instancedef_t& instance) override;

    bool contains(const binding_t& binding) const { return symbols_.count(binding) != 0; }
    size_t size() const { return symbols_.size(); }

private:
    std::set<binding_t> symbols_;
};

}  // namespace VESK

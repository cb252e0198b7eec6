/*
 * Builds a store sized for a System and adapts its SymbolicStates to and from the store's record
 * form. present turns location pointers into location-table indices in the preallocated word
 * buffer and points the one shared record at the state's own arrays and federation; read points
 * the same record at a target, lets the store fill it, then turns indices back into pointers. Each
 * call re-targets that record, so an earlier result is overwritten.
 */
#include "explore/symbolic_css_state.h"

#include "runtime/location.h"
#include "runtime/symbolic_state.h"
#include "runtime/system.h"

#include <cassert>

base::ObjectRef<CSS> createCSS(const System& system, bool compact) {
    return base::ObjectRef<CSS>(
        new CSS(static_cast<uint32_t>(system.getStateWords()), static_cast<uint32_t>(system.getMetaWords()), compact));
}

SymbolicCSSState::SymbolicCSSState(System& system)
    : table_(&system.getLocationTable()),
      variableWords_(system.getStateWords()),
      metaWords_(system.getMetaWords()),
      words_(static_cast<size_t>(system.getProcessCount()), -1) {
    record_.locations = words_.data();
    record_.locationCount = static_cast<uint32_t>(words_.size());
}

bool SymbolicCSSState::fits(SymbolicState& state) const {
    return static_cast<size_t>(state.getStaticCount()) == words_.size() &&
           state.getVariableArray().fixed >= variableWords_ && state.getMetaArray().fixed >= metaWords_;
}

CSSState* SymbolicCSSState::present(SymbolicState& state) {
    assert(fits(state));
    Location* const* locations = state.getLocations();
    for (size_t p = 0; p < words_.size(); ++p) {
        // An empty slot becomes -1, which read turns back into nullptr.
        words_[p] = locations[p] != nullptr ? locations[p]->getIndex() : -1;
    }
    record_.variables = state.getMutableVariables();
    record_.metaVariables = state.getMetaVariables();
    record_.federation = &state.zone;
    record_.key = state.keyOf();
    return &record_;
}

void SymbolicCSSState::read(CSS& css, void* listPart, SymbolicState& target) {
    assert(fits(target));
    record_.variables = target.getMutableVariables();
    record_.metaVariables = target.getMetaVariables();
    record_.federation = &target.zone;
    record_.key = target.keyOf();
    // The store writes location indices through record_.locations, which is words_, so the loop
    // below reads them from there.
    css.readState(listPart, record_);
    for (size_t p = 0; p < words_.size(); ++p) {
        const int32_t index = words_[p];
        target.setLocation(static_cast<int32_t>(p), index >= 0 ? &table_->at(index) : nullptr);
    }
}

/*
 * A read-only variable that is 1 when the state's location for its process slot is its Location
 * (compared by pointer) and 0 otherwise.
 */
#include "runtime/location_variable.h"

#include "runtime/location.h"
#include "runtime/public_state.h"

#include <ostream>

LocationVariable::LocationVariable(VariableName name, int32_t process, const Location* location)
    : Variable(false, 0, 0, 1, std::move(name)), process_(process), location_(location) {}

int32_t LocationVariable::getValue(PublicState& state) { return state.getLocation(process_) == location_ ? 1 : 0; }

// Writing is refused through neverSet.
bool LocationVariable::setDoubleValue(PublicState&, double) { neverSet(); }

std::ostream& LocationVariable::writeDescriptor(std::ostream& out) const {
    // Writes id:location:kind:name, with kind empty for a plain location. Urgent is tested first,
    // so a location that is both urgent and committed reads as urgent.
    out << id_ << ":location:";
    if (location_->isUrgent()) {
        out << "urgent";
    } else if (location_->isCommitted()) {
        out << "committed";
    }
    return out << ":" << getName();
}

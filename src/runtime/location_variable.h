// The predicate "process p is in location l": 1 while the state's current
// location of the process slot is the location, else 0. It cannot be written.
#pragma once

#include "runtime/variable.h"

class Location;

class LocationVariable : public Variable {
public:
    LocationVariable(VariableName name, int32_t process, const Location* location);
    int32_t getValue(PublicState& state) override;
    bool setDoubleValue(PublicState& state, double value) override;
    std::ostream& writeDescriptor(std::ostream& out) const override;
    int32_t getProcess() const { return process_; }
    const Location* getLocation() const { return location_; }

private:
    int32_t process_;
    const Location* location_;  // belongs to the System
};

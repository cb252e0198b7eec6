// ClockAccessor: how the zone library learns the names of clocks when it
// writes zones as text. Clock 0 is the reference clock. Implementations are
// shared, counted objects (base::Object); the run-time model provides one over
// its clocks.
#pragma once

#include <cstdint>
#include <string>

#include "base/object.h"

namespace dbm {

class ClockAccessor : public base::Object {
public:
    ~ClockAccessor() override = default;
    virtual std::string nameOfClock(int32_t clock) const = 0;
};

}  // namespace dbm

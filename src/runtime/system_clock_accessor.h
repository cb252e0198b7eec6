// Clock names for zone texts: the run-time model's dbm::ClockAccessor.
//
// Representation: the System and a table with one entry per clock position
// (ordinary clocks, then extra clocks) holding the clock index that the
// clock's variable evaluates to on the state given at construction. With the
// System's numbering the table is the identity. A clock index outside the
// table is named "#" and the index.
#pragma once

#include "dbm/clock_accessor.h"

#include <cstdint>
#include <string>
#include <vector>

class PublicState;
class System;

class SystemClockAccessor : public dbm::ClockAccessor {
public:
    SystemClockAccessor(System* system, PublicState& state);
    std::string nameOfClock(int32_t clock) const override;

private:
    System* system_;
    std::vector<int32_t> positions_;
};

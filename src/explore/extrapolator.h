// Extrapolator: the interface of the extrapolation filters (extrapolate a
// federation for the current locations of a state), and the helpers they
// share for collecting bounds from the model.
//
// Bound arrays hold one constant per clock (index 0 the reference clock);
// dbm::kInactiveClock (the same value as ExtrapolationInfo::kMinusInfinity)
// marks a clock without a constant.
#pragma once

#include "runtime/extrapolation_info.h"

#include "dbm/bound.h"
#include "dbm/fed.h"

#include <cstdint>

class Location;
class ModelVisitor;
class SymbolicState;
class System;

static_assert(ExtrapolationInfo::kMinusInfinity == dbm::kInactiveClock, "one marker for a missing constant");

class Extrapolator {
public:
    virtual ~Extrapolator() = default;
    // Extrapolates federation (the zone of state, or one derived from it) for
    // the current locations of state.
    virtual void extrapolate(SymbolicState& state, dbm::fed_t& federation) = 0;
};

namespace extrapolation {

inline bool isPresent(int32_t constant) { return constant > ExtrapolationInfo::kMinusInfinity; }
inline int32_t larger(int32_t a, int32_t b) { return a > b ? a : b; }

// The query's bounds merged with the location's own.
ExtrapolationInfo merged(const ExtrapolationInfo& query, const Location& location);
// Static and dynamic locations of the System's location table.
int32_t locationCount(const System& system);
// Visits every process of the System, static ones and dynamic ones.
void visitEveryProcess(System& system, ModelVisitor& visitor);
// With clock drift: when some zone of federation has no upper bound on any
// clock, adds the zone of the tightest lower bounds for bounds.
void addDriftZone(dbm::fed_t& federation, const int32_t* bounds);

}  // namespace extrapolation

// RestrictedDelayFilter: the delay stage of the liveness search for a
// property p that is not convex. A state must satisfy p on arrival; time
// then passes zone by zone, and a valuation is kept only when no valuation of
// the same delayed zone that fails p lies in its past (so every valuation
// kept is reached from the arrival zone while p holds all the way). Past and
// future here follow the state's own clock rates: a clock that the current
// locations stop stays still, as it does in the delay itself.
//
// Representation: property (counted p, "verifier:EXPRESSION"), negation (its
// negation, made when p is set); both null until then. Owner: the liveness
// checker's member collection.
//
// Ownership: the state of a received successor is passed on with it, or
// released when the successor is dropped (also when evaluation throws).
#pragma once

#include "pipeline/filter.h"
#include "pipeline/successor.h"
#include "runtime/expression.h"

class RestrictedDelayFilter : public pipeline::AbstractFilter<Successor, Successor> {
public:
    static RestrictedDelayFilter* create() { return new RestrictedDelayFilter(); }

    // Reads "verifier:EXPRESSION".
    void setProperty(const char* key, void* value) override;
    // Pre: the property was set; successor holds a state. Post: as for the
    // convex stage, with the zone-by-zone delay described above.
    bool put(Successor* successor) override;

private:
    RestrictedDelayFilter() = default;

    // Pre: state satisfies p and can delay. Post: the state's zone is the
    // part of its delayed zone reached while p holds; false when empty.
    bool delayWhileHolding(SymbolicState& state);

    ExpressionRef property_;
    ExpressionRef negation_;
};

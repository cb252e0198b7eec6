// ConvexDelayFilter: the delay stage of the liveness search for a convex
// property p. A state must satisfy p on arrival; time then passes only as far
// as p keeps holding. For a convex p the delayed zone cut back to p is exactly
// what can be reached while p holds, so the federation is never split.
//
// Representation: property, the counted run-time p ("verifier:EXPRESSION";
// null until then). Owner: the liveness checker's member collection.
//
// Ownership: the state of a received successor is passed on with it, or
// released when the successor is dropped (also when evaluation throws).
#pragma once

#include "pipeline/filter.h"
#include "pipeline/successor.h"
#include "runtime/expression.h"

class ConvexDelayFilter : public pipeline::AbstractFilter<Successor, Successor> {
public:
    static ConvexDelayFilter* create() { return new ConvexDelayFilter(); }

    // Reads "verifier:EXPRESSION".
    void setProperty(const char* key, void* value) override;
    // Pre: the property was set; successor holds a state. Post: the state is
    // cut to p, delayed while p holds (when it can delay) and restricted by
    // the invariants, then passed on (answer of the next sink); or released
    // (answer false) when nothing is left.
    bool put(Successor* successor) override;

    Expression* getPropertyExpression() const { return property_.get(); }

private:
    ConvexDelayFilter() = default;

    ExpressionRef property_;
};

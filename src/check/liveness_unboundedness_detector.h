// UnboundednessDetector: the unbounded-delay witness test of the liveness
// search. A state in which time may pass and whose federation has a zone
// without any upper bound on a clock (a model without clocks always counts)
// ends a maximal run: the detector sends the pair (i, i) of the state's trace
// index to its next sink.
//
// Representation: the next sink and the System ("verifier:SYSTEM", counted;
// kept for the stage's owner, the test itself reads the state's own system).
// Owner: the liveness checker's member collection. The state is neither
// changed nor released.
#pragma once

#include "pipeline/filter.h"
#include "pipeline/successor.h"
#include "runtime/system.h"

#include <utility>

class UnboundednessDetector : public pipeline::AbstractFilter<Successor, std::pair<int, int>> {
public:
    static UnboundednessDetector* create() { return new UnboundednessDetector(); }

    // Reads "verifier:SYSTEM".
    void setProperty(const char* key, void* value) override;
    // Pre: successor holds a state. Post: the pair went to the next sink when
    // the state is a witness. Always true.
    bool put(Successor* successor) override;

    // Whether time may pass in state without end in some zone.
    static bool isUnbounded(SymbolicState& state);

private:
    UnboundednessDetector() = default;

    SystemRef system_;
};

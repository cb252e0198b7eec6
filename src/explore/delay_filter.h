// DelayFilter: lets time pass in the zone of each new state unless the state
// forbids it, then restricts the zone by the invariants of the current
// locations. Delay is forbidden exactly when a counted process sits in an
// urgent or committed location or an urgent synchronisation is enabled among
// the counted processes; the invariants apply in both cases. A successor
// whose invariants leave nothing is released and dropped.
//
// Representation: the active-process mask ("verifier:ACTIVEPROC"; one byte
// per process slot, non-zero = the process counts; null = every process
// counts; not owned). Allocates nothing itself.
//
// Ownership: the state of a received successor is passed on or released
// (also when invariant evaluation throws). Never receives a null successor.
#pragma once

#include "pipeline/filter.h"
#include "pipeline/successor.h"

#include <cstdint>

class DelayFilter : public pipeline::AbstractFilter<Successor, Successor> {
public:
    static DelayFilter* create() { return new DelayFilter(); }

    // Reads "verifier:ACTIVEPROC".
    void setProperty(const char* key, void* value) override;
    // Pre: successor is not null. Post: the state was delayed (when allowed),
    // restricted by the invariants and passed on, or released.
    bool put(Successor* successor) override;

private:
    DelayFilter() = default;

    const uint8_t* mask_ = nullptr;
};

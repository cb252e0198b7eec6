// FilterSuccessorByTransition: lets through only the successors of one given
// transition; trace regeneration uses it to replay a recorded step.
//
// Representation: the expected transition, an interned null-terminated edge
// array (initially the empty transition). Successors are compared with it
// entry by entry. A successor with another transition has its state released
// and answers false; a null successor answers false.
#pragma once

#include "pipeline/filter.h"
#include "pipeline/successor.h"

class FilterSuccessorByTransition : public pipeline::AbstractFilter<Successor, Successor> {
public:
    static FilterSuccessorByTransition* create() { return new FilterSuccessorByTransition(); }

    // Keeps an interned copy of the transition.
    void setTransition(Transition transition);
    Transition getTransition() const { return expected_; }
    bool put(Successor* successor) override;

private:
    FilterSuccessorByTransition() = default;

    Transition expected_ = kEmptyTransition;
};

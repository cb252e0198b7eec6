// Sink and Source: the two ends an element can offer.
//
// Sink<In>::put takes one item by pointer and answers whether it was taken
// (stored, passed on, accepted); an element that drops an item answers false.
// Requests to stop a search do not travel through this result but through the
// stop key (keys::kStop). Source<Out>::get fills the next item and answers
// false, leaving the argument unchanged, when nothing is left.
#pragma once

#include "pipeline/connectable.h"

namespace pipeline {

template <typename In>
class Sink : public virtual Connectable {
public:
    // Pre: item follows the ownership rules of the item type (Successor:
    // the state belongs to the receiver from now on).
    virtual bool put(In* item) = 0;
};

template <typename Out>
class Source : public virtual Connectable {
public:
    virtual bool get(Out& item) = 0;
};

}  // namespace pipeline

// FunctionToSinkAdapter: a sink that hands each item to a member function.
//
// Bound to (object, member) at construction; put calls object->*member with
// the item and answers its result. The adapter does not own the object. A
// generator that should feed a member function owns one of these
// (Generator::connectTo).
#pragma once

#include "pipeline/sink.h"

namespace pipeline {

template <typename Object, typename In>
class FunctionToSinkAdapter : public Sink<In> {
public:
    using Member = bool (Object::*)(In*);

    FunctionToSinkAdapter(Object* object, Member member) : object_(object), member_(member) {}

    bool put(In* item) override { return (object_->*member_)(item); }

private:
    Object* object_;
    Member member_;
};

}  // namespace pipeline

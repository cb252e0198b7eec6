// Generator: an element that produces items of type Out for a downstream sink.
//
// A generator is not a Connectable by itself (Filter joins it with a Sink).
// connect sets where its output goes; the sink is not owned, except for the
// one adapter sink the generator may own: connectTo binds the output to a
// member function of some object through a FunctionToSinkAdapter, deleting the
// adapter made before, so at most one adapter is alive per generator and it
// dies with the generator.
#pragma once

#include "pipeline/function_to_sink_adapter.h"
#include "pipeline/sink.h"

#include <memory>

namespace pipeline {

template <typename Out>
class Generator {
public:
    Generator() = default;
    Generator(const Generator&) = delete;
    Generator& operator=(const Generator&) = delete;
    virtual ~Generator() { delete adapter_; }

    virtual void connect(Sink<Out>* sink) = 0;

    // Sends the output to object->*member from now on.
    template <typename Object>
    void connectTo(Object* object, bool (Object::*member)(Out*)) {
        auto adapter = std::make_unique<FunctionToSinkAdapter<Object, Out>>(object, member);
        delete adapter_;
        adapter_ = adapter.release();
        connect(adapter_);
    }

    // The adapter owned now, null when none.
    Sink<Out>* getAdapter() const { return adapter_; }

private:
    Sink<Out>* adapter_ = nullptr;
};

}  // namespace pipeline

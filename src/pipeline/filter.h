// Filter and AbstractFilter: elements that consume In and produce Out.
//
// Filter<In, Out> is a Sink<In> and a Generator<Out> and adds nothing.
// AbstractFilter<In, Out> keeps the downstream sink (not owned, null until
// connect; connect keeps the last sink given) for the put of its subclasses,
// which reach it as sink_.
#pragma once

#include "pipeline/generator.h"
#include "pipeline/sink.h"

namespace pipeline {

template <typename In, typename Out>
class Filter : public Sink<In>, public Generator<Out> {};

template <typename In, typename Out>
class AbstractFilter : public Filter<In, Out> {
public:
    void connect(Sink<Out>* sink) override { sink_ = sink; }
    Sink<Out>* getSink() const { return sink_; }

protected:
    Sink<Out>* sink_ = nullptr;
};

}  // namespace pipeline

// Buffer: an element that takes In items and hands out Out items later.
//
// A sink on one side and a source on the other; size is the number of items
// waiting to be taken out. Passed/waiting lists are buffers.
#pragma once

#include "pipeline/sink.h"

#include <cstdint>

namespace pipeline {

template <typename In, typename Out>
class Buffer : public Sink<In>, public Source<Out> {
public:
    virtual uint32_t size() = 0;
};

}  // namespace pipeline

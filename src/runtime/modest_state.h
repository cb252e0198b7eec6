// Simultaneous updates: a forwarding decorator whose writable state-variable
// array is a caller-owned buffer that starts as a copy of the wrapped state's
// words. Reads through getVariables still see the wrapped state's own words,
// so every update of a step reads the values from before the step; commit
// copies the buffer back.
#pragma once

#include "runtime/state_decorator.h"

class ModestState : public StateDecorator {
public:
    // Pre: buffer holds wordCount words.
    ModestState(PublicState* wrapped, int32_t* buffer, int32_t wordCount)
        : StateDecorator(wrapped), wordCount_(wordCount), buffer_(buffer) {
        copyWords(buffer_, wrapped->getMutableVariables(), wordCount_);
    }

    int32_t* getMutableVariables() override { return buffer_; }
    void commit() { copyWords(wrapped_->getMutableVariables(), buffer_, wordCount_); }

private:
    int32_t wordCount_;
    int32_t* buffer_;
};

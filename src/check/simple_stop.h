// SimpleStop: the sink of a statistical checker's verdict. put keeps the
// verdict and answers it, so a false verdict also ends the producer's loop.
// Owner: the checker routine that connects it.
#pragma once

#include "pipeline/sink.h"

class SimpleStop : public pipeline::Sink<bool> {
public:
    bool put(bool* verdict) override {
        verdict_ = *verdict;
        return verdict_;
    }
    bool getVerdict() const { return verdict_; }

private:
    bool verdict_ = false;
};

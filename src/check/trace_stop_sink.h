// TraceStopSink: the sink of the searches that report a pair of trace-store
// indices (the robust, liveness and leads-to checkers): the first pair that
// arrives is kept and the search is stopped ("verifier:STOP", true, to the
// stage it watches).
//
// Representation: the indices (-1 until found), the stage (borrowed), found.
// Owner: the checker routine that connects it, for one search.
#pragma once

#include "pipeline/property_values.h"
#include "pipeline/sink.h"

#include <cstdint>
#include <utility>

class TraceStopSink : public pipeline::Sink<std::pair<int32_t, int32_t>> {
public:
    explicit TraceStopSink(pipeline::Connectable* stage) : stage_(stage) {}

    bool put(std::pair<int32_t, int32_t>* indices) override {
        found = true;
        first = indices->first;
        second = indices->second;
        const bool stop = true;
        pipeline::send<pipeline::keys::kStop>(*stage_, &stop);
        return true;
    }

    int32_t first = -1;
    int32_t second = -1;
    bool found = false;

private:
    pipeline::Connectable* stage_;
};

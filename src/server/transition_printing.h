// The two ends that getTransitions adds to a transition pipeline.
//
// SourceFilter sits between the copy filter and the successor filter: it
// hands each zone of a transition's source state on alone and writes a "2"
// record (source zone, edges) for a zone whose transition gave no successor
// although a later stage recorded its source zone (guard satisfied, target
// invariant not). It owns a scratch state from the system's pool, which the
// successor filter fills with the source zone of each successor
// ("verifier:RECORD_SOURCE").
// PrintTransitionSink ends the chain: one "0" record (source zone from the
// source filter's scratch state, edges, target zone) per zone of each
// successor. Both write to the reply stream in the session's zone format.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "pipeline/filter.h"
#include "pipeline/successor.h"

class SymbolicState;
class System;

class SourceFilter : public pipeline::AbstractFilter<Successor, Successor> {
public:
    SourceFilter(System& system, std::ostream& out, int32_t zoneFormat);
    ~SourceFilter() override;
    SourceFilter(const SourceFilter&) = delete;
    SourceFilter& operator=(const SourceFilter&) = delete;

    // Pre: successor is null (end of a batch) or owns its state. Answers
    // whether the next stage accepted any zone.
    bool put(Successor* successor) override;
    SymbolicState* scratch() const { return scratch_; }

private:
    SymbolicState* scratch_;
    std::ostream& out_;
    int32_t zoneFormat_;
};

class PrintTransitionSink : public pipeline::Sink<Successor> {
public:
    PrintTransitionSink(const SourceFilter& source, std::ostream& out, int32_t zoneFormat)
        : source_(source), out_(out), zoneFormat_(zoneFormat) {}

    // Writes the records and releases the successor's state; answers true.
    bool put(Successor* successor) override;

private:
    const SourceFilter& source_;
    std::ostream& out_;
    int32_t zoneFormat_;
};

namespace server {
// The number of edges of the transition, a blank, the edges one per line, "\n.\n".
void writeEdges(std::ostream& out, Transition transition);
}  // namespace server

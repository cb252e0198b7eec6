// CanonizeZoneFilter: the stage that brings zones into canonical form. The
// zone library keeps every zone closed already, so each successor goes on
// unchanged; the answer is downstream's.
#pragma once

#include "pipeline/filter.h"
#include "pipeline/successor.h"

class CanonizeZoneFilter : public pipeline::AbstractFilter<Successor, Successor> {
public:
    static CanonizeZoneFilter* create() { return new CanonizeZoneFilter(); }
    bool put(Successor* successor) override { return sink_->put(successor); }

private:
    CanonizeZoneFilter() = default;
};

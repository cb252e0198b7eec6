// StatisticLookup: a reader's cached lookup of one named statistic in one
// collector.
//
// Representation: the collector (a counted reference), the name, the
// descriptor the last lookup found (null when none) and the collector's
// revision at that lookup. A collector changes its revision whenever it
// drops descriptors (a provider destroyed, a provider registering again),
// and only then can a descriptor it handed out go away. So the cached
// descriptor is read only while the revision is that of the lookup;
// otherwise the read looks the statistic up again. A search replaced or
// restarted in the middle of a check (the rounds of an optimal-trace or a
// bound query, a refined search) thus leaves the reader on the statistics of
// the search that runs, never on freed memory.
// Owner: the reader (the command server's job keeps one for "Load").
#pragma once

#include "explore/statistics_collector.h"

#include <cstdint>
#include <string>

class StatisticLookup {
public:
    StatisticLookup(DefaultStatisticsCollector* collector, std::string name);

    // While the cached lookup is current and found the statistic: its value,
    // read from its provider (0 without one). Otherwise looks the statistic up
    // again, caches what it finds (it may be none) and answers 0: a read that
    // looks the statistic up reports nothing yet.
    int32_t read();
    // Drops the cached lookup, so the next read looks the statistic up again.
    void forget() { found_ = nullptr; }

    // The descriptor of a current lookup, or null.
    const StatisticDescriptor* cached() const { return current() ? found_ : nullptr; }

private:
    bool current() const { return found_ != nullptr && revision_ == collector_->revision(); }

    base::ObjectRef<DefaultStatisticsCollector> collector_;
    std::string name_;
    const StatisticDescriptor* found_ = nullptr;
    uint64_t revision_ = 0;
};

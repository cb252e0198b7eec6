// Job: the command server's query run, with throttled progress records.
//
// Adds to AbstractJob the two snapshots of host and process figures that a
// progress record reports, the throttle (call counter, call budget, time of the
// last record) and the cached "Load" statistic of the job's collector. A
// progress record is "progress\n", ten numbers separated by blanks and " .\n":
// search load, virtual size, resident size, cached memory, free memory, swapped
// memory, free swap (kibibytes), user time, system time, wall clock
// (milliseconds). Records go to the job's output stream (standard output in
// the engine) and are flushed at once. The load is read through a cached
// lookup that follows the collector's registrations, so a record reports the
// search that runs, also when a check replaces its search between rounds
// (explore/statistic_lookup.h). A job made to record every call (the
// ORVELT_PROGRESS_EVERY_STEP switch, for tests) takes snapshots and writes a
// record at each call instead of about once a second.
// Owner: the query command that makes it, by counted handle.
#pragma once

#include "base/host_statistics.h"
#include "check/abstract_job.h"
#include "explore/statistic_lookup.h"

#include <cstdint>
#include <iosfwd>
#include <string>

class Job : public AbstractJob {
public:
    explicit Job(const PropertyEntry& entry);
    // recordEveryCall: a record at every progress call (no throttle).
    Job(const PropertyEntry& entry, std::ostream& out, bool recordEveryCall = false);

    // Forgets the cached load statistic, so the next record looks it up again.
    void finished() override;
    // Counts the call; when the budget is used up, takes snapshots and writes a
    // record at most once per whole elapsed second (at every call when the job
    // records every call).
    void progress() override;
    // Throws ProtocolError with the message as plain text.
    void error(const std::string& message) override;

    // Reads both snapshots from the process file system.
    void takeSnapshots();
    // Writes one record from the snapshots and flushes.
    void writeProgress();

    HostMemory& hostMemory() { return host_; }
    ProcessUsage& processUsage() { return usage_; }
    int32_t callBudget() const { return budget_; }

private:
    std::ostream& out_;
    const bool recordEveryCall_;
    HostMemory host_;
    ProcessUsage usage_;
    int64_t lastReport_ = 0;
    StatisticLookup load_;
    int32_t counter_ = 0;
    int32_t budget_ = 0;
};

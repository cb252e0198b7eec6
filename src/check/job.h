// Job: the command server's query run, with throttled progress records.
//
// Adds to AbstractJob the two snapshots of host and process figures that a
// progress record reports, the throttle that decides from the clock alone when
// a record is due (check/progress_throttle.h) and the cached "Load" statistic
// of the job's collector. The snapshots are read just before each record, and
// at no other time. A progress record is "progress\n", ten numbers separated
// by blanks and " .\n":
// search load, virtual size, resident size, cached memory, free memory, swapped
// memory, free swap (kibibytes), user time, system time, wall clock
// (milliseconds). Records go to the job's output stream (standard output in
// the engine) and are flushed at once. The load is read through a cached
// lookup that follows the collector's registrations, so a record reports the
// search that runs, also when a check replaces its search between rounds
// (explore/statistic_lookup.h). A job made to record every call (the
// ORVELT_PROGRESS_EVERY_STEP switch, for tests) takes snapshots and writes a
// record at each call instead of about once a second.
// Owner: the query command that makes it, by counted handle; the progress
// sources are borrowed and outlive the job.
#pragma once

#include "base/host_statistics.h"
#include "check/abstract_job.h"
#include "check/progress_sources.h"
#include "check/progress_throttle.h"
#include "explore/statistic_lookup.h"

#include <cstdint>
#include <iosfwd>
#include <string>

class Job : public AbstractJob {
public:
    explicit Job(const PropertyEntry& entry);
    // recordEveryCall: a record at every progress call (no throttle).
    Job(const PropertyEntry& entry, std::ostream& out, bool recordEveryCall = false,
        ProgressSources& sources = systemProgressSources());

    // Forgets the cached load statistic, so the next record looks it up again.
    void finished() override;
    // Counts the call; writes a record (fresh snapshots first) when the
    // throttle finds one due: at once on its first clock reading, then at most
    // once per whole elapsed second. At every call when the job records every
    // call.
    void progress() override;
    // Throws ProtocolError with the message as plain text.
    void error(const std::string& message) override;

    // Writes one record from the snapshots and flushes.
    void writeProgress();
    // Fresh snapshots, then one record.
    void writeRecord();

    HostMemory& hostMemory() { return host_; }
    ProcessUsage& processUsage() { return usage_; }
    int32_t callBudget() const { return throttle_.budget(); }

private:
    // Reads both snapshots from the job's sources.
    void takeSnapshots();

    std::ostream& out_;
    const bool recordEveryCall_;
    ProgressSources& sources_;
    HostMemory host_;
    ProcessUsage usage_;
    StatisticLookup load_;
    ProgressThrottle throttle_;
};

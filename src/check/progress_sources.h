// ProgressSources: where a job's progress records take their time and their
// figures from. The throttle reads only the clock, which costs no file; a
// record reads the host memory and process usage snapshots just before it is
// written. Tests put in their own clock and figures.
// Owner: systemProgressSources() is one stateless process-wide object; a job
// only borrows the sources it is given, which must outlive it.
#pragma once

#include "base/host_statistics.h"

#include <cstdint>

class ProgressSources {
public:
    virtual ~ProgressSources() = default;
    // Milliseconds on a clock that never goes back; only differences count.
    virtual int64_t milliseconds() = 0;
    // Fills both snapshots of a record.
    virtual void readFigures(HostMemory& host, ProcessUsage& usage) = 0;
};

// The engine's sources: the monotonic clock, /proc/meminfo and /proc/self/stat.
ProgressSources& systemProgressSources();

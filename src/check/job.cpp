/*
 * Writes the job's progress records to its output stream. progress counts each call on the
 * throttle, unless the job records every call. writeRecord refreshes the host and process
 * snapshots from the borrowed sources. writeProgress then prints those snapshots with the cached
 * load and flushes at once.
 */
#include "check/job.h"

#include "base/protocol_error.h"

#include <iostream>

Job::Job(const PropertyEntry& entry) : Job(entry, std::cout) {}

Job::Job(const PropertyEntry& entry, std::ostream& out, bool recordEveryCall, ProgressSources& sources)
    : AbstractJob(entry),
      out_(out),
      recordEveryCall_(recordEveryCall),
      sources_(sources),
      load_(getStatistics(), "Load"),
      throttle_(sources) {}

void Job::finished() { load_.forget(); }

void Job::error(const std::string& message) { throw ProtocolError::plain(message.c_str()); }

void Job::takeSnapshots() { sources_.readFigures(host_, usage_); }

void Job::writeProgress() {
    const int32_t load = load_.read();
    out_ << "progress\n"
         << load << ' ' << usage_.virtualSize << ' ' << usage_.residentSize << ' ' << host_.cached << ' ' << host_.free
         << ' ' << usage_.swapped << ' ' << host_.swapFree << ' ' << usage_.userTime << ' ' << usage_.systemTime << ' '
         << usage_.wallClock << " .\n";
    out_.flush();
}

void Job::writeRecord() {
    takeSnapshots();
    writeProgress();
}

void Job::progress() {
    // recordEveryCall_ is tested first, so a job that records every call never counts its calls on
    // the throttle.
    if (recordEveryCall_ || throttle_.countCall()) writeRecord();
}

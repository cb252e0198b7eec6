#include "check/job.h"

#include "base/protocol_error.h"

#include <iostream>
#include <limits>

namespace {
constexpr int32_t kLargestBudget = std::numeric_limits<int32_t>::max();
}  // namespace

Job::Job(const PropertyEntry& entry) : Job(entry, std::cout) {}

Job::Job(const PropertyEntry& entry, std::ostream& out, bool recordEveryCall)
    : AbstractJob(entry), out_(out), recordEveryCall_(recordEveryCall), load_(getStatistics(), "Load") {}

void Job::finished() { load_.forget(); }

void Job::error(const std::string& message) { throw ProtocolError::plain(message.c_str()); }

void Job::takeSnapshots() {
    base::readHostMemory(host_);
    base::readProcessUsage(usage_);
}

void Job::writeProgress() {
    const int32_t load = load_.read();
    out_ << "progress\n"
         << load << ' ' << usage_.virtualSize << ' ' << usage_.residentSize << ' ' << host_.cached << ' ' << host_.free
         << ' ' << usage_.swapped << ' ' << host_.swapFree << ' ' << usage_.userTime << ' ' << usage_.systemTime << ' '
         << usage_.wallClock << " .\n";
    out_.flush();
}

void Job::progress() {
    if (recordEveryCall_) {
        takeSnapshots();
        writeProgress();
        lastReport_ = static_cast<int64_t>(usage_.wallClock);
        return;
    }
    if (counter_ <= budget_) {
        ++counter_;
        return;
    }
    takeSnapshots();
    const int64_t elapsedMs = static_cast<int64_t>(usage_.wallClock) - lastReport_;
    const float seconds = static_cast<float>(elapsedMs / 1000);
    if (seconds > 0.0f) {
        budget_ = static_cast<int32_t>(static_cast<float>(counter_) / seconds);
        writeProgress();
        lastReport_ = static_cast<int64_t>(usage_.wallClock);
    } else if (budget_ <= kLargestBudget / 2) {
        budget_ *= 2;
    }
    counter_ = 1;
}

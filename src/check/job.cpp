#include "check/job.h"

#include "base/protocol_error.h"

#include <iostream>
#include <limits>

namespace {
constexpr int32_t kLargestBudget = std::numeric_limits<int32_t>::max();
}  // namespace

Job::Job(const PropertyEntry& entry) : Job(entry, std::cout) {}

Job::Job(const PropertyEntry& entry, std::ostream& out) : AbstractJob(entry), out_(out) {}

void Job::finished() { load_ = nullptr; }

void Job::error(const std::string& message) { throw ProtocolError::plain(message.c_str()); }

void Job::takeSnapshots() {
    base::readHostMemory(host_);
    base::readProcessUsage(usage_);
}

int32_t Job::currentLoad() {
    if (load_ != nullptr) return load_->provider != nullptr ? load_->provider->statistic(load_->id) : 0;
    load_ = getStatistics()->find("Load");
    return 0;
}

void Job::writeProgress() {
    const int32_t load = currentLoad();
    out_ << "progress\n"
         << load << ' ' << usage_.virtualSize << ' ' << usage_.residentSize << ' ' << host_.cached << ' ' << host_.free
         << ' ' << usage_.swapped << ' ' << host_.swapFree << ' ' << usage_.userTime << ' ' << usage_.systemTime << ' '
         << usage_.wallClock << " .\n";
    out_.flush();
}

void Job::progress() {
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

#include "check/progress_throttle.h"

#include <algorithm>
#include <limits>

namespace {
// Below the largest int32, so that the counter can always pass the budget.
constexpr int32_t kLargestBudget = std::numeric_limits<int32_t>::max() - 1;
}  // namespace

bool ProgressThrottle::readClock() {
    const int64_t now = sources_.milliseconds();
    const int32_t calls = counter_;
    counter_ = 1;
    if (!recorded_) {
        // The first reading of a job: a record at once.
        recorded_ = true;
        lastRecord_ = now;
        budget_ = 0;
        return true;
    }
    const int64_t seconds = (now - lastRecord_) / 1000;
    if (seconds > 0) {
        budget_ = static_cast<int32_t>(std::min<int64_t>(calls / seconds, kLargestBudget));
        lastRecord_ = now;
        return true;
    }
    if (budget_ == 0) {
        budget_ = 1;
    } else if (budget_ <= kLargestBudget / 2) {
        budget_ *= 2;
    }
    return false;
}

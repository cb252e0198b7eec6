// The guard against clock-bounded runs in which time stops advancing.
//
// Representation: the steps since the last progress mark and the bound-clock
// value of that mark, both 0 at the start of a run. Every kStepWindow + 1
// steps the bound clock must have advanced by more than kProgress; otherwise
// the run is taken to be Zeno.
#pragma once

#include <cstdint>
#include <string>

namespace smc {

class ZenoGuard {
public:
    static constexpr int32_t kStepWindow = 100000;
    static constexpr double kProgress = 0.3;

    // Counts one step of a clock-bounded run; clockValue is read only when the
    // window is full. True when the run is Zeno.
    template <typename ReadClock>
    bool stalled(ReadClock&& readClock) {
        if (++steps_ <= kStepWindow) return false;
        const double value = readClock();
        if (value > lastClock_ + kProgress) {
            lastClock_ = value;
            steps_ = 0;
            return false;
        }
        return true;
    }

private:
    int32_t steps_ = 0;
    double lastClock_ = 0.0;
};

// Replaces the feedback text (when there is one) by the Zeno-run message.
void reportZenoRun(std::string* feedback);

}  // namespace smc

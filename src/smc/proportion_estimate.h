// The stopping rule of probability estimation, run by run.
//
// After every run the exact Clopper-Pearson interval [lower, upper] of the
// success ratio at confidence 1 - alpha (alpha/2 on each side) is computed;
// the estimation is finished as soon as upper - lower <= 2 epsilon. With
// alpha = epsilon = 0.05 and runs that all succeed (or all fail) this happens
// after 36 runs, with the interval [0.025^(1/36), 1] = [0.902606, 1] (or
// [0, 0.0973938]).
#pragma once

#include <cstdint>

namespace smc {

class ProportionEstimate {
public:
    // Pre: alpha and epsilon in (0, 1), as the option set guarantees.
    ProportionEstimate(double alpha, double epsilon) : alpha_(alpha), epsilon_(epsilon) {}

    // Records one run and recomputes the interval; returns finished().
    bool addRun(bool success);

    bool finished() const { return finished_; }
    int32_t runs() const { return runs_; }
    int32_t successes() const { return successes_; }
    double estimate() const { return static_cast<double>(successes_) / runs_; }  // pre: runs() > 0
    double lowerBound() const { return lower_; }
    double upperBound() const { return upper_; }

private:
    double alpha_;
    double epsilon_;
    int32_t runs_ = 0;
    int32_t successes_ = 0;
    double lower_ = 0.0;
    double upper_ = 1.0;
    bool finished_ = false;
};

}  // namespace smc

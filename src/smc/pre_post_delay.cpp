/*
 * Draws the value changes that fall inside a delay. put computes the clock rates once per
 * successor. For each flagged series that has a value, observeDelay steps from the before-state
 * along those rates, writes each change as a pair of points through the owner's writer and updates
 * the series' last-point record.
 */
#include "smc/pre_post_delay.h"

#include "pipeline/property_values.h"
#include "runtime/concrete_state.h"
#include "runtime/runtime_errors.h"
#include "smc/concrete_delay.h"
#include "smc/pcs_decorator.h"
#include "smc/statistical_job.h"

namespace smc {

void PrePostDelay::setProperty(const char* key, void* value) { readJob(key, value); }

std::unique_ptr<ConcreteState> PrePostDelay::advancedCopy(ConcreteState& state, double d, const double* rates) {
    // Works on a copy, so the state passed in, which is the successor's own, is never advanced.
    std::unique_ptr<ConcreteState> copy(new ConcreteState(state));
    ConcreteDelay::advanceClocks(*copy, d, rates);
    return copy;
}

bool PrePostDelay::evaluateSeries(PublicState& state, PlotSeries& series, double& value) {
    Expression* expression = series.expression.get();
    if (expression->isForeach()) {
        if (series.instanceId == -1 || series.exited) return false;
        expression->setVal(series.instanceId);
    }
    // Cleared first, so the value read back is the one this evaluation wrote.
    state.doubleRet = 0.0;
    expression->evaluate(state);
    value = state.doubleRet;
    return true;
}

// Pre: the successor's state is delayed from its before-state; the owner has
// set the last points, the writer and the run index.
bool PrePostDelay::put(ConcreteSuccessor* successor) {
    if (series_ != nullptr && !series_->series.empty()) {
        if (lastPoints_ == nullptr || writer_ == nullptr) throw Bug("Simulation observation without plot records");
        ConcreteState& state = *successor->state;
        // One rate per clock; the scratch list keeps its capacity between successors.
        rates_.resize(static_cast<size_t>(state.getClockValues().totalCount));
        bool stepping = false;
        ConcreteDelay::computeRates(state, rates_.data(), stepping);
        const double now = runTime(state);
        for (size_t k = 0; k < series_->series.size(); ++k) {
            PlotSeries& series = series_->series[k];
            double value = 0.0;
            if (series.expression && series.expression->observeAcrossDelays && evaluateSeries(state, series, value)) {
                observeDelay(*successor->before, now, k);
            }
        }
    }
    return sink_->put(successor);
}

// Walks the delay from its start, change by change, until the next change
// lies beyond the current run time.
void PrePostDelay::observeDelay(ConcreteState& before, double now, size_t k) {
    PlotSeries& series = series_->series[k];
    if (static_cast<size_t>(runIndex_) >= series.runs.size() || k >= lastPoints_->size()) {
        throw Bug("Simulation observation without a point list for the run");
    }
    std::vector<PlotPoint>& points = series.runs[static_cast<size_t>(runIndex_)];
    LastPoint& last = (*lastPoints_)[k];
    double t = last.time;
    double v = last.value;
    std::unique_ptr<ConcreteState> held;
    ConcreteState* x = &before;
    for (;;) {
        PCSDecorator window(x, rates_.data());
        double ignored = 0.0;
        evaluateSeries(window, series, ignored);
        const double n = window.nextChange;
        // A nextChange of zero or less means no change lies ahead; a change past now is not inside
        // this delay, so the walk stops.
        if (n <= 0 || t + n > now) return;
        // Example: the last point is at time 2 with value 5 and the next change is 1.5 ahead. The
        // old value 5 goes at 3.5 - kStraddle, then the copy advanced by 1.5 + kStraddle gives the
        // new value at its run time.
        last.kept = writer_(points, t + n - kStraddle, v, resolution_, last, series.name);
        last.time = t + n - kStraddle;
        last.value = v;
        std::unique_ptr<ConcreteState> y = advancedCopy(*x, n + kStraddle, rates_.data());
        evaluateSeries(*y, series, v);
        t = runTime(*y);
        last.kept = writer_(points, t, v, resolution_, last, series.name);
        last.time = t;
        last.value = v;
        // x must stay valid for the next pass, so the copy is kept; replacing it frees the
        // previous copy.
        held = std::move(y);
        x = held.get();
    }
}

}  // namespace smc

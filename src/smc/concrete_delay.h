// ConcreteDelay: the first half of a step of the stochastic semantics. It
// decides how long the current concrete state waits and which process acts
// next, advances the state's clocks in place and hands it on, with the
// winner, as a ConcreteSuccessor (to ConcreteTrans, possibly through an
// observing stage).
//
// Each process's delay window comes from its location invariant and the guards
// of its outgoing edges (solved through a CSDecorator): a bounded window is
// sampled uniformly, an unbounded one through the location's exponential rate;
// the smallest delay wins, ties broken uniformly. Committed and urgent
// locations, enabled urgent broadcast senders and invariants at their bound
// make a process act at once.
//
// A process that none of its own clocks can enable (its guards wait for data
// that another process writes, or it only receives) waits: its delay is
// infinite and never cached, so it is looked at again after every step. Its
// invariant still bounds the step; at that bound it holds time until some
// process acts, and only when none can is the state time-locked (the report
// names the process when it alone holds time).
//
// A watched expression and the stop condition are solved for the delay by a
// WatchDecorator: the delay ends where one of them may become true, and the
// state there goes to the query sink, which tests it.
//
// Representation: the watched expression and stop condition (counted) with
// how their watch is solved, the run bound and its clock (set by the owning
// checker), the owner's flags and query sink (not owned), the per-process
// cache of remaining sampled delays and its validity bits (kept across the
// steps of one run, cleared by reset and, for processes that moved, by
// ConcreteTrans), the per-step scratch lists (capacity kept), and the stage's
// own random stream.
#pragma once

#include "base/random_stream.h"
#include "pipeline/filter.h"
#include "runtime/expression.h"
#include "smc/concrete_successor.h"
#include "smc/simu_error.h"

#include <string>
#include <vector>

class ConcreteState;
class System;

namespace smc {

class ConcreteDelay : public pipeline::AbstractFilter<ConcreteState, ConcreteSuccessor>, public SimuError {
public:
    static constexpr double kRateEpsilon = 2.220446049250313e-16;  // 2^-52: no smaller exponential rate counts
    static constexpr double kSnap = 1e-10;  // clocks this close to an integer become that integer

    explicit ConcreteDelay(bool watchExpression);

    void setProperty(const char* key, void* value) override;
    // One step (see the .cpp). False after a model-fault report; otherwise the
    // answer of the sink that received the state.
    bool put(ConcreteState* state) override;

    // Forgets every cached delay; the owner calls it before each run.
    void reset();

    // --- set by the owning checker -------------------------------------------------
    void setRunEnded(bool* flag) { runEnded_ = flag; }
    void setStopConditionMet(bool* flag) { stopConditionMet_ = flag; }
    void setQuerySink(pipeline::Sink<ConcreteState>* sink) { querySink_ = sink; }
    // bound: the run bound in time units, 0 for none; clock: the bound clock
    // expression, null for the state's last clock.
    void setBound(int32_t bound, const ExpressionRef& clock) {
        bound_ = bound;
        boundClockExpression_ = clock;
    }
    std::vector<bool>* getDelayValid() { return &delayValid_; }

    // --- inspection (tests, observing stages) -----------------------------------------
    const std::vector<double>& getSampledDelays() const { return sampledDelay_; }
    int32_t getBound() const { return bound_; }
    bool watchesExpression() const { return watchExpression_; }

    // Clock c >= 1 advances by rates[c] * d, then snaps to a nearby integer.
    // An infinite delay leaves stopped clocks alone and sends the others to
    // infinity; such values are never snapped.
    static void advanceClocks(ConcreteState& state, double d, const double* rates);
    // rates[c] for every clock of the state: 1, or the rate the current
    // locations give the clock. Sets stepping when a current location has a
    // guard with a real bound (its double-guard mark) or a rate entry is not
    // constant. Pre: rates holds the state's clock count.
    static void computeRates(ConcreteState& state, double* rates, bool& stepping);

private:
    enum class Sample { Delay, Skip, Fault };
    // The processes held at an invariant bound with nothing to take: the
    // first of them and how many there are.
    struct Blocked {
        int32_t first = -1;
        int32_t count = 0;
        void add(int32_t p) {
            if (count++ == 0) first = p;
        }
    };

    void resizeCaches(int32_t slots);
    Sample sampleProcess(ConcreteState& state, int32_t p, const double* rates, bool stepping, double& d,
                         double invariantUpper);
    bool hasEnabledUrgentBroadcast(ConcreteState& state, int32_t p);
    bool hasEnabledEdge(ConcreteState& state, int32_t p);
    bool canActNow(ConcreteState& state, int32_t p);
    void collectActors(ConcreteState& state);
    // Whether the expression may become true within the delay d; d is then
    // cut to that instant. inWindow: WatchDecorator::windowBounds holds for it.
    bool limitDelay(ConcreteState& state, double& d, const double* rates, Expression& expression, bool inWindow);
    void applyDelay(ConcreteState& state, double d, const double* rates);
    void checkInvariants(ConcreteState& state);
    // acting: the process handed on, or -1 to draw it from the ties.
    bool finishDelay(ConcreteState& state, ConcreteSuccessor& successor, double minDelay, const double* rates,
                     int32_t acting);
    double boundClockDelay(ConcreteState& state, const double* rates);

    ExpressionRef expression_;
    ExpressionRef stopCondition_;
    ExpressionRef boundClockExpression_;
    int32_t bound_ = 0;
    pipeline::Sink<ConcreteState>* querySink_ = nullptr;
    bool* runEnded_ = nullptr;
    bool* stopConditionMet_ = nullptr;
    bool watchExpression_;
    bool cover_ = false;
    bool hasStopCondition_ = false;
    // The watch decorator's window bounds the first true instant of each.
    bool expressionInWindow_ = false;
    bool stopConditionInWindow_ = false;
    std::vector<bool> delayValid_;
    std::vector<double> sampledDelay_;
    double* delayVariable_ = nullptr;
    RandomStream random_;
    double deltaTime_ = 0.01;
    // Per-step scratch, capacity kept: immediate candidates, ties, rates.
    std::vector<int32_t> candidates_;
    std::vector<int32_t> ties_;
    std::vector<double> rates_;
};

}  // namespace smc

// ProbaMitl: the statistical check of an MITL formula. It makes a fixed number
// of runs (mitlRunCount of alpha and epsilon), carries the formula along each
// run through its query sink (ConcreteMitlQuery), which rewrites it after
// every observed state, counts the runs whose formula became true, and keeps
// the estimate with its interval of half-width epsilon and the times at which
// the satisfying runs were decided.
//
// Built on the statistical frame (its keys SYSTEM, SILENT, FEEDBACK, STOP
// and JOB, its stages, flags and "#time" clock), with ConcreteMitlQuery as the
// end sink; the frame's run loop is not used: a run has no bound of its own.
// The job's compiled expression 0 is the formula; the results go into the
// job (value, lowerBound, upperBound and the "values" sample statistics).
//
// A run ends when its formula is decided, when a stage ends it (runEnded; the
// formula is then rewritten once more on the last state) or reports a model
// fault, or by the Zeno guard (more than 100000 steps during which time
// advanced by 1 or less), which ends the check without results. A model fault
// reported by a stage ends the run at once (its report stays the feedback
// text); a verdict the run reached still counts, the run is not counted as
// made, no further run is made, and the estimate over the planned runs is
// still written with the result true.
//
// Representation: the frame's stages and flags, the query sink and the delay
// register the delay stage writes, the run counts and the results.
#pragma once

#include "smc/concrete_sinks.h"
#include "smc/mitl_estimate.h"
#include "smc/mitl_query.h"
#include "smc/sample_statistics.h"
#include "smc/statistical_frame.h"

#include <cstdint>
#include <string>
#include <vector>

class ConcreteState;

namespace smc {

class DynamicInstanceTable;

class ProbaMitl : public StatisticalFrame {
public:
    static constexpr int32_t kZenoSteps = 100000;
    static constexpr double kZenoProgress = 1.0;

    ProbaMitl();

    // EPSILON, ALPHA, HISTOBARS, HISTOWIDTH, MEASUREMITLDEPTH; JOB also makes
    // the job's compiled expression 0 the formula (Bug when it is none); then
    // the frame's keys and every key to every stage.
    void setProperty(const char* key, void* value) override;
    // Makes all runs from copies of the initial state (which is not changed)
    // and puts the verdict (true, or false after a Zeno run) into the output.
    // Throws InvalidOptionsException for alpha or epsilon outside (0, 1).
    bool put(ConcreteState* initial) override;

    void setFormula(const MitlRef& formula) { formula_ = formula; }
    // Runs still to make (id 3), 0 for every other id.
    int32_t statistic(int32_t id) const { return id == 3 ? runsPlanned_ - runsDone_ : 0; }

    // --- results of the last put ---------------------------------------------------
    int32_t getRunsPlanned() const { return runsPlanned_; }
    int32_t getRunsDone() const { return runsDone_; }
    int32_t getSatisfyingRuns() const { return satisfying_; }
    bool hasResults() const { return hasResults_; }
    const MitlEstimate& getEstimate() const { return estimate_; }
    const std::vector<double>& getDecisionTimes() const { return decisionTimes_; }
    const SampleStatistics& getDecisionStatistics() const { return statistics_; }

private:
    explicit ProbaMitl(ConcreteMitlQuery* query);
    // One run; false when the Zeno guard ended the check.
    bool runOnce(const ConcreteState& initial, DynamicInstanceTable& table);
    void finishResults();

    ConcreteMitlQuery* query_;
    int32_t bucketCount_ = 0;
    double bucketWidth_ = 0.0;
    int32_t runsPlanned_ = 0;
    int32_t runsDone_ = 0;
    int32_t satisfying_ = 0;
    MitlRef formula_;
    double epsilon_ = 0.05;
    double alpha_ = 0.05;
    bool decided_ = false;
    bool verdict_ = false;
    double delayRegister_ = 0.0;
    bool hasResults_ = false;
    MitlEstimate estimate_{0, 0, 0};
    std::vector<double> decisionTimes_;
    SampleStatistics statistics_;
};

ProbaMitl* newProbaMitl();

}  // namespace smc

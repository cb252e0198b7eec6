// ConcreteMitlQuery: the end sink of the MITL checker's inner pipeline. It
// carries the formula that the rest of the current run must satisfy: each
// state put into it makes it rewrite that formula on the state observed
// before (`previous`) with the delay sampled there (the owner's delay
// register), and, once the formula is the constant true or false, raise the
// owner's decided flag and set its verdict flag.
//
// Representation: counted handles to the current formula and to the two
// measurement records (deepest and largest formula of the run, kept only when
// `measure` is set); the rewriter and the two measures, reused for every
// step; `previous`, an owned copy of the last state put, which owns its own
// copy of the dynamic-instance records (so that later changes of the run's
// working state do not reach it); plain pointers to the owner's flags and
// delay register (not owned).
#pragma once

#include "pipeline/sink.h"
#include "smc/mitl_alterator.h"
#include "smc/mitl_measures.h"

#include <cstdint>
#include <memory>

class ConcreteState;

namespace smc {

class ConcreteMitlQuery : public pipeline::Sink<ConcreteState> {
public:
    ConcreteMitlQuery();
    ~ConcreteMitlQuery() override;

    // verifier:EXPRESSION replaces the formula (Bug when it is no formula);
    // other keys are ignored.
    void setProperty(const char* key, void* value) override;
    // Pre: the outputs, a formula and a previous state are set (Bug
    // otherwise). Rewrites the formula on `previous` with the delay register's
    // value, updates the records and the flags, and makes a copy of state the
    // new `previous`. Answers the verdict flag. Errors of atom evaluation
    // propagate; the formula and `previous` are then left as they were (an
    // expanded quantifier inside may have been updated in part).
    bool put(ConcreteState* state) override;

    void setOutputs(bool* decided, bool* verdict, const double* delayStep) {
        decidedFlag_ = decided;
        verdictFlag_ = verdict;
        delayStep_ = delayStep;
    }
    void setMeasure(bool measure) { measure_ = measure; }

    // The start of a run: the formula to check and the state observed first
    // (copied, with its own copy of the instance records).
    void startRun(const MitlRef& formula, const ConcreteState& first);
    void setFormula(const MitlRef& formula) { formula_ = formula; }
    const MitlRef& getFormula() const { return formula_; }
    const ConcreteState* getPrevious() const { return previous_.get(); }

    // Measurement records of the run (meaningful when measure is set).
    void resetRecords() { haveDepth_ = haveTerms_ = false; }
    const MitlRef& getDeepestFormula() const { return deepestFormula_; }
    const MitlRef& getLargestFormula() const { return largestFormula_; }
    int32_t getMaxDepth() const { return maxDepth_; }
    int32_t getMaxTerms() const { return maxTerms_; }

private:
    void record(const MitlRef& formula);
    static std::unique_ptr<ConcreteState> ownCopy(const ConcreteState& state);

    bool* decidedFlag_ = nullptr;
    bool* verdictFlag_ = nullptr;
    const double* delayStep_ = nullptr;
    MitlRef formula_;
    MitlRef deepestFormula_;
    MitlRef largestFormula_;
    DepthCalculator depth_;
    TermCalculator terms_;
    int32_t maxDepth_ = 0;
    int32_t maxTerms_ = 0;
    Alterator alterator_;
    bool haveDepth_ = false;
    bool haveTerms_ = false;
    std::unique_ptr<ConcreteState> previous_;
    bool measure_ = false;
};

}  // namespace smc

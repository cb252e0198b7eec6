// StatisticalJob: the part of a query run that the statistical checkers and
// their stages see through "verifier:JOB".
//
// The job of the model checker (AbstractJob, one layer up) derives from it;
// this layer sees only what is declared here: the query parameters that the
// property preparation derives (run bound, second bound, runs, path kinds),
// the result records the checkers fill (value, probability bounds, sample
// statistics, comparison, simulation), the property and its compiled parts,
// and the progress operation.
//
// Representation: the parameters and results are plain records held here (so
// the reply writers and the preparation keep reading job.parameters and
// job.results); the property, its compiled parts and the progress operation
// belong to the derived job and are reached through virtual operations.
// Invariants: parameters and results start at zero and are set by the
// preparation and the checkers before they are read.
// Owner: the command server's job, by counted handle; checkers only borrow it.
#pragma once

#include "base/object.h"
#include "model/expression.h"
#include "runtime/expression.h"
#include "smc/bound_clock.h"
#include "smc/comparison_result.h"
#include "smc/sample_statistics.h"
#include "smc/simulation_data.h"

#include <cstddef>
#include <cstdint>

namespace smc {

// What the property preparation derives from the query for the checkers.
struct QueryParameters {
    int32_t clockObserved = 0;     // type 12: 1 when the observed expression is a clock
    int32_t boundKind = 0;         // 0 steps, 1 global time, 2 a named clock (last compiled expression)
    int32_t secondBoundKind = 0;   // type 11: bound kind of the second probability
    int32_t boundValue = 0;        // run bound (time units or steps)
    int32_t secondBoundValue = 0;  // type 11: bound of the second probability
    int32_t runs = 0;              // type 12: number of runs
    int32_t maximise = 0;          // type 12: 1 max, 0 min
    int32_t firstPathKind = 0;     // type 11: path operator of the first probability (75 box)
    int32_t secondPathKind = 0;    // type 11: path operator of the second probability
};

// What the checkers leave for the reply.
struct QueryResults {
    double value = 0.0;       // bound of a test (7, 8), -1 before an estimate (9, 10), then the result
    double lowerBound = 0.0;  // probability interval
    double upperBound = 0.0;
    SampleStatistics values;
    ComparisonResult comparison;
    SimulationData simulation;
};

class StatisticalJob : public base::Object {
public:
    StatisticalJob() = default;
    StatisticalJob(const StatisticalJob&) = delete;
    StatisticalJob& operator=(const StatisticalJob&) = delete;

    // Called once per simulation step by the progress stage of a check.
    virtual void progress() = 0;

    virtual int32_t getType() const = 0;
    // The property as parsed (operand 0 of a statistical property is its bound kind as written).
    virtual const VESK::expression_t& getPropertyExpression() const = 0;

    // The compiled parts, in the order the property preparation adds them.
    virtual size_t getExpressionCount() const = 0;
    // Pre: i < getExpressionCount() (Bug otherwise).
    virtual const VESK::expression_t& getSourceExpression(size_t i) const = 0;
    // The compiled part i; a new constant 1 (true) for i at or beyond the count.
    virtual ExpressionRef getExpression(size_t i) const = 0;
    // Pre: at least one part (Bug otherwise).
    virtual const VESK::expression_t& getLastSourceExpression() const = 0;
    virtual ExpressionRef getLastExpression() const = 0;

    // The run bound of the (first) property: kind and value from the
    // parameters; for a named clock (kind 2 or more) the clock is the last
    // compiled part.
    RunBound runBound() const;

    QueryParameters parameters;
    QueryResults results;
};

}  // namespace smc

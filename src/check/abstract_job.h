// AbstractJob: one query run.
//
// Holds the property the property builder produced (line, index, type,
// expression), the run-time expressions compiled from its parts (pairs of
// source and compiled expression, in the order the property preparation adds
// them), the status of the run, the query parameters the preparation derives,
// the results the checkers leave (value, probability bounds, the statistical
// records), two stored traces, an optional start state and the collector the
// pipeline stages register their counters with.
//
// The query parameters and the results live in the smc::StatisticalJob base,
// the view the statistical checkers get through "verifier:JOB"; this class
// implements its property, compiled-part and progress operations.
//
// Invariants: status is a JobStatus code; the start state, when set, is owned
// by the job and goes back to its system's pool with the job; parameters and
// results start at zero and are set by the preparation and the checkers
// before they are read.
// Owner: the command server makes a Job (the subclass supplying progress,
// error reporting and the finish hook) per query and holds it by counted
// handle; the model checker and the checkers only borrow it.
#pragma once

#include "check/job_status.h"
#include "check/property_entry.h"
#include "explore/statistics_collector.h"
#include "explore/trace.h"
#include "model/expression.h"
#include "pipeline/property_values.h"
#include "runtime/expression.h"
#include "smc/statistical_job.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class ExpressionVisitor;
class SymbolicState;


using smc::QueryParameters;
using smc::QueryResults;

class AbstractJob : public smc::StatisticalJob {
public:
    explicit AbstractJob(const PropertyEntry& entry);
    ~AbstractJob() override;
    AbstractJob(const AbstractJob&) = delete;
    AbstractJob& operator=(const AbstractJob&) = delete;

    // Called by the command server after the reply is written.
    virtual void finished() = 0;
    virtual void setStatus(int32_t status) { status_ = status; }
    // Called once per explored element by the progress stages.
    void progress() override = 0;
    // Reports a failure that ends the run (the server's job throws).
    virtual void error(const std::string& message) = 0;

    // --- the property ------------------------------------------------------------------
    int32_t getLine() const { return line_; }
    int32_t getIndex() const { return index_; }
    int32_t getType() const override { return type_; }
    const VESK::expression_t& getPropertyExpression() const override { return expression_; }
    void setPropertyExpression(const VESK::expression_t& expression) { expression_ = expression; }
    int32_t getStatus() const { return status_; }

    bool isReachability() const;
    bool isStatistical() const;
    bool isControl() const;

    // --- compiled parts ----------------------------------------------------------------
    void addExpression(const VESK::expression_t& source, const ExpressionRef& compiled);
    size_t getExpressionCount() const override { return expressions_.size(); }
    // Pre: i < getExpressionCount() (Bug otherwise).
    const VESK::expression_t& getSourceExpression(size_t i) const override;
    // The compiled part i; a new constant 1 (true) for i at or beyond the count.
    ExpressionRef getExpression(size_t i) const override;
    // Pre: at least one part (Bug otherwise).
    const VESK::expression_t& getLastSourceExpression() const override;
    ExpressionRef getLastExpression() const override;
    // accept(visitor) on every compiled part, in order.
    void visitExpressions(ExpressionVisitor& visitor);
    // Drops every part and the simulation series, so the job can be prepared again.
    void clearExpressions();

    // --- traces and start state --------------------------------------------------------
    void setTrace(const TraceRef& trace, const TraceRef& traceTail);
    const TraceRef& getTrace() const { return trace_; }
    const TraceRef& getTraceTail() const { return traceTail_; }
    // Takes ownership of the state; a previous start state goes back to its pool.
    void setStartState(SymbolicState* state);
    SymbolicState* getStartState() const { return startState_; }

    DefaultStatisticsCollector* getStatistics() const { return statistics_.get(); }

private:
    int32_t line_;
    int32_t index_;
    int32_t type_;
    VESK::expression_t expression_;
    int32_t status_ = JOB_NOT_RUN;
    TraceRef trace_;
    TraceRef traceTail_;
    SymbolicState* startState_ = nullptr;
    base::ObjectRef<DefaultStatisticsCollector> statistics_;
    std::vector<std::pair<VESK::expression_t, ExpressionRef>> expressions_;
};

// The job a query-checking stage receives with "verifier:JOB": every job the
// model checker sends is an AbstractJob (the statistical layer sees it as its
// smc::StatisticalJob base).
inline AbstractJob* receivedJob(void* value) {
    return static_cast<AbstractJob*>(pipeline::read<pipeline::keys::kJob>(value));
}

/*
 * Keeps one query's property, its compiled parts, its traces and its start state. The constructor
 * copies the property entry and makes a fresh statistics collector. Parts accumulate through
 * addExpression in preparation order and are read back by index or as the last one. The job owns
 * its start state and releases it when the state is replaced or the job is destroyed.
 */
#include "check/abstract_job.h"

#include "base/host_statistics.h"
#include "check/property_type.h"
#include "runtime/constant.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"

AbstractJob::AbstractJob(const PropertyEntry& entry)
    : line_(entry.line),
      index_(entry.index),
      type_(entry.type),
      expression_(entry.expression),
      statistics_(new DefaultStatisticsCollector()) {
    base::cacheSystemUnits();
}

AbstractJob::~AbstractJob() {
    if (startState_ != nullptr) startState_->release();
}

bool AbstractJob::isReachability() const { return isReachabilityType(type_); }

bool AbstractJob::isStatistical() const { return isStatisticalType(type_); }

bool AbstractJob::isControl() const { return isControlType(type_); }

void AbstractJob::addExpression(const VESK::expression_t& source, const ExpressionRef& compiled) {
    expressions_.emplace_back(source, compiled);
}

const VESK::expression_t& AbstractJob::getSourceExpression(size_t i) const {
    if (i >= expressions_.size()) throw Bug("Job expression index out of range");
    return expressions_[i].first;
}

ExpressionRef AbstractJob::getExpression(size_t i) const {
    // Asking past the end yields a new true constant instead of failing, unlike the source lookup.
    if (i >= expressions_.size()) return ExpressionRef(new Constant(1));
    return expressions_[i].second;
}

const VESK::expression_t& AbstractJob::getLastSourceExpression() const {
    if (expressions_.empty()) throw Bug("Job has no compiled expression");
    return expressions_.back().first;
}

ExpressionRef AbstractJob::getLastExpression() const {
    if (expressions_.empty()) throw Bug("Job has no compiled expression");
    return expressions_.back().second;
}

void AbstractJob::visitExpressions(ExpressionVisitor& visitor) {
    for (auto& part : expressions_) {
        if (part.second) part.second->accept(visitor);
    }
}

void AbstractJob::clearExpressions() {
    expressions_.clear();
    // The simulation series is emptied as well, so a new preparation does not mix with the old
    // records.
    results.simulation.clearSeries();
}

void AbstractJob::setTrace(const TraceRef& trace, const TraceRef& traceTail) {
    trace_ = trace;
    traceTail_ = traceTail;
}

void AbstractJob::setStartState(SymbolicState* state) {
    // Setting the same state again must not release it, or the job would keep a released state.
    if (startState_ != nullptr && startState_ != state) startState_->release();
    startState_ = state;
}

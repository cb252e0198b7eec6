// Statistics: named counters that the elements of a running search publish.
//
// An element (a StatisticsProvider) registers a StatisticDescriptor per
// counter with the collector it receives as "verifier:STATISTICS"; a reader
// finds a descriptor by name and asks the descriptor's provider for the value
// with the descriptor's id. Values are never pushed: each read is one virtual
// call to the provider, which keeps its counters itself.
//
// DefaultStatisticsCollector keeps copies of the descriptors in registration
// order (a list: a descriptor found by find stays at its address until its
// provider's registrations are removed) and a revision that changes whenever
// descriptors are removed, so a reader that keeps a found descriptor can tell
// whether it is still there (explore/statistic_lookup.h). A provider holds its collector with
// a counted reference and removes its descriptors when it registers with
// another collector (or the same one again) and when it is destroyed, so a
// descriptor never outlives its provider.
// Owner: the job that runs a query creates one collector per search.
#pragma once

#include "base/object.h"

#include <cstdint>
#include <list>
#include <string>

class StatisticsProvider;

struct StatisticDescriptor {
    int32_t id = 0;                          // the provider's own number for the counter
    StatisticsProvider* provider = nullptr;  // answers statistic(id)
    std::string group;                       // e.g. "Passed/Waiting set"
    std::string name;                        // e.g. "Load"
    std::string unit;                        // e.g. "states"
    // Registered as false, true and 1 by every provider; nothing in the engine
    // reads them.
    bool firstFlag = false;
    bool secondFlag = true;
    int32_t number = 1;
};

class StatisticsCollector : public base::Object {
public:
    // Keeps a copy of the descriptor.
    virtual void addStatistic(const StatisticDescriptor& descriptor) = 0;
    // Drops every descriptor whose provider is the given one.
    virtual void removeStatistics(const StatisticsProvider* provider) = 0;
};

class DefaultStatisticsCollector : public StatisticsCollector {
public:
    void addStatistic(const StatisticDescriptor& descriptor) override;
    void removeStatistics(const StatisticsProvider* provider) override;

    // The first descriptor in registration order with this name, or null.
    const StatisticDescriptor* find(const std::string& name) const;
    size_t size() const { return descriptors_.size(); }
    // Changes whenever descriptors are removed; a descriptor found at one
    // revision is still in the collector while the revision is the same.
    uint64_t revision() const { return revision_; }

private:
    std::list<StatisticDescriptor> descriptors_;
    uint64_t revision_ = 0;
};

class StatisticsProvider {
public:
    virtual ~StatisticsProvider() = default;
    // The value of counter id; Bug "Unknown statistics ID" for an id not registered.
    virtual int32_t statistic(int32_t id) = 0;
};

class AbstractStatisticsProvider : public StatisticsProvider {
public:
    AbstractStatisticsProvider() = default;
    AbstractStatisticsProvider(const AbstractStatisticsProvider&) = delete;
    AbstractStatisticsProvider& operator=(const AbstractStatisticsProvider&) = delete;
    ~AbstractStatisticsProvider() override;

    // Removes this provider's descriptors from the collector held (if any) and
    // holds the given one (may be null). A provider that receives
    // "verifier:STATISTICS" calls this and then addStatistic per counter.
    void setCollector(StatisticsCollector* collector);
    StatisticsCollector* getCollector() const { return collector_.get(); }

protected:
    // Registers counter id with the collector held; nothing without one.
    void addStatistic(int32_t id, const char* group, const char* name, const char* unit);
    // Throws Bug "Unknown statistics ID".
    [[noreturn]] static void unknownStatistic();

private:
    base::ObjectRef<StatisticsCollector> collector_;
};

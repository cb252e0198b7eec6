// Statistics collector and provider base; see statistics_collector.h.
#include "explore/statistics_collector.h"

#include "runtime/runtime_errors.h"

void DefaultStatisticsCollector::addStatistic(const StatisticDescriptor& descriptor) {
    // Appended as a copy at the list's end; adding never changes the revision, since list elements
    // keep their addresses.
    descriptors_.push_back(descriptor);
}

void DefaultStatisticsCollector::removeStatistics(const StatisticsProvider* provider) {
    // The revision moves only when something was removed, so a provider with no descriptors here
    // leaves cached lookups current.
    if (descriptors_.remove_if([provider](const StatisticDescriptor& d) { return d.provider == provider; }) != 0) {
        ++revision_;
    }
}

const StatisticDescriptor* DefaultStatisticsCollector::find(const std::string& name) const {
    // Linear scan in registration order; a name registered twice resolves to the earlier entry.
    for (const StatisticDescriptor& d : descriptors_) {
        if (d.name == name) return &d;
    }
    return nullptr;
}

AbstractStatisticsProvider::~AbstractStatisticsProvider() {
    if (collector_) collector_->removeStatistics(this);
}

void AbstractStatisticsProvider::setCollector(StatisticsCollector* collector) {
    // Hold the new collector before dropping the old one: they may be the same.
    base::ObjectRef<StatisticsCollector> held(collector);
    // Runs even when the collector is the same, so registering again replaces earlier descriptors
    // rather than duplicating them.
    if (collector_) collector_->removeStatistics(this);
    collector_ = std::move(held);
}

void AbstractStatisticsProvider::addStatistic(int32_t id, const char* group, const char* name, const char* unit) {
    // Without a collector the counter is silently not registered.
    if (!collector_) return;
    StatisticDescriptor descriptor;
    descriptor.id = id;
    descriptor.provider = this;
    descriptor.group = group;
    descriptor.name = name;
    descriptor.unit = unit;
    collector_->addStatistic(descriptor);
}

void AbstractStatisticsProvider::unknownStatistic() { throw Bug("Unknown statistics ID"); }

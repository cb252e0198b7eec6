// Cached statistic lookup; see statistic_lookup.h.
#include "explore/statistic_lookup.h"

#include "runtime/runtime_errors.h"

#include <utility>

StatisticLookup::StatisticLookup(DefaultStatisticsCollector* collector, std::string name)
    : collector_(collector), name_(std::move(name)) {
    // Refused because current() dereferences collector_ on every read.
    if (collector == nullptr) throw Bug("A statistic lookup needs a collector");
}

int32_t StatisticLookup::read() {
    if (current()) return found_->provider != nullptr ? found_->provider->statistic(found_->id) : 0;
    // The revision is taken with the lookup, so a found descriptor stays usable until the
    // collector next removes descriptors.
    revision_ = collector_->revision();
    found_ = collector_->find(name_);
    return 0;
}

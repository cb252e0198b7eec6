// Statistics collector: registration by providers that receive the collector
// as a property, lookup by name, and removal when providers leave.
#include "explore/statistics_collector.h"

#include "explore/statistic_lookup.h"

#include "pipeline/connectable.h"
#include "pipeline/property_values.h"
#include "runtime/runtime_errors.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace keys = pipeline::keys;

namespace {

// A list-like element publishing "Size" (id 1) and "Load" (id 2).
class CountingElement : public pipeline::Connectable, public AbstractStatisticsProvider {
public:
    // The group pointer is stored, not copied, so the string must outlive the element; the second
    // test tells two providers apart only by it.
    explicit CountingElement(const char* group = "Passed/Waiting set") : group_(group) {}

    void setProperty(const char* key, void* value) override {
        // Only the statistics key is handled. setCollector runs before the two addStatistic calls
        // so both descriptors go to the collector just received; as the tests below check, this
        // first drops any earlier registration, and a null collector leaves none.
        if (key == keys::kStatistics) {
            setCollector(pipeline::read<keys::kStatistics>(value));
            addStatistic(1, group_, "Size", "states");
            addStatistic(2, group_, "Load", "states");
        }
    }
    // Answers the live counter on each call, so a collector never holds a copy of the value; any
    // id but 1 or 2 reaches unknownStatistic, which must throw Bug with "Unknown statistics ID"
    // (see UnknownIdIsABug).
    int32_t statistic(int32_t id) override {
        switch (id) {
        case 1: return size;
        case 2: return load;
        }
        unknownStatistic();
    }

    // Public so the tests can change a value between reads and see the collector follow it.
    int32_t size = 0;
    int32_t load = 0;

private:
    const char* group_;
};

// A collector that records its destruction.
class TrackedCollector : public DefaultStatisticsCollector {
public:
    explicit TrackedCollector(bool& destroyed) : destroyed_(destroyed) {}
    ~TrackedCollector() override { destroyed_ = true; }

private:
    // A reference, so the flag must outlive the collector; it turns true only in the destructor.
    bool& destroyed_;
};

// Answers -1 when no descriptor has the name, which keeps a missing name apart from a counter that
// is 0.
int32_t readByName(const DefaultStatisticsCollector& collector, const char* name) {
    const StatisticDescriptor* d = collector.find(name);
    return d != nullptr ? d->provider->statistic(d->id) : -1;
}

// One element registers two descriptors, so the size is 2; find matches whole names only, so
// "Loa", "Loads" and "" all miss.
TEST(StatisticsCollector, ProvidersRegisterTheirCountersWithTheDocumentedDescriptor) {
    base::ObjectRef<DefaultStatisticsCollector> collector(new DefaultStatisticsCollector());
    CountingElement element;
    pipeline::send<keys::kStatistics>(element, collector.get());
    ASSERT_EQ(collector->size(), 2u);
    const StatisticDescriptor* load = collector->find("Load");
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->id, 2);
    EXPECT_EQ(load->provider, &element);
    EXPECT_EQ(load->group, "Passed/Waiting set");
    EXPECT_EQ(load->unit, "states");
    EXPECT_FALSE(load->firstFlag);
    EXPECT_TRUE(load->secondFlag);
    EXPECT_EQ(load->number, 1);
    element.load = 17;
    EXPECT_EQ(readByName(*collector, "Load"), 17);  // read from the provider at each call
    element.load = 3;
    EXPECT_EQ(readByName(*collector, "Load"), 3);
    EXPECT_EQ(collector->find("Loads"), nullptr);
    EXPECT_EQ(collector->find("Loa"), nullptr);
    EXPECT_EQ(collector->find(""), nullptr);
}

// With both registered, find answers the first one's Load (1). After first is destroyed the size
// is still 2, meaning its two descriptors left and second's two stayed, so Load now reads 2.
TEST(StatisticsCollector, FindReturnsTheFirstRegisteredAndForgetsDestroyedProviders) {
    base::ObjectRef<DefaultStatisticsCollector> collector(new DefaultStatisticsCollector());
    auto first = std::make_unique<CountingElement>();
    CountingElement second("Waiting stack");
    first->load = 1;
    second.load = 2;
    pipeline::send<keys::kStatistics>(*first, collector.get());
    pipeline::send<keys::kStatistics>(second, collector.get());
    EXPECT_EQ(readByName(*collector, "Load"), 1);
    first.reset();
    EXPECT_EQ(collector->size(), 2u);
    EXPECT_EQ(readByName(*collector, "Load"), 2);
    EXPECT_EQ(collector->find("Load")->group, "Waiting stack");
}

// Sending one twice still leaves 2 descriptors, not 4; moving to two empties one; sending null
// empties two and clears the element's collector.
TEST(StatisticsCollector, RepeatedRegistrationReplacesTheEarlierOne) {
    base::ObjectRef<DefaultStatisticsCollector> one(new DefaultStatisticsCollector());
    base::ObjectRef<DefaultStatisticsCollector> two(new DefaultStatisticsCollector());
    CountingElement element;
    pipeline::send<keys::kStatistics>(element, one.get());
    pipeline::send<keys::kStatistics>(element, one.get());
    EXPECT_EQ(one->size(), 2u);
    pipeline::send<keys::kStatistics>(element, two.get());
    EXPECT_EQ(one->size(), 0u);
    EXPECT_EQ(two->size(), 2u);
    pipeline::send<keys::kStatistics>(element, nullptr);
    EXPECT_EQ(two->size(), 0u);
    EXPECT_EQ(element.getCollector(), nullptr);
}

// The local ObjectRef is gone after the block, yet the collector lives on because the element
// holds it; only destroying the element destroys it.
TEST(StatisticsCollector, ProvidersKeepTheirCollectorAlive) {
    bool destroyed = false;
    auto element = std::make_unique<CountingElement>();
    {
        base::ObjectRef<TrackedCollector> collector(new TrackedCollector(destroyed));
        pipeline::send<keys::kStatistics>(*element, collector.get());
    }
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(readByName(*static_cast<TrackedCollector*>(element->getCollector()), "Size"), 0);
    element.reset();
    EXPECT_TRUE(destroyed);
}

TEST(StatisticsCollector, UnknownIdIsABug) {
    CountingElement element;
    try {
        element.statistic(3);
        FAIL() << "no exception";
    } catch (const Bug& e) {
        EXPECT_STREQ(e.what(), "Unknown statistics ID");
    }
}

// Three providers make 6 descriptors. Removing b leaves 4 with a still first; removing a makes c
// first; removing b again changes nothing.
TEST(StatisticsCollector, RemovingOneProviderLeavesTheOthersInOrder) {
    base::ObjectRef<DefaultStatisticsCollector> collector(new DefaultStatisticsCollector());
    CountingElement a, b, c;
    for (CountingElement* e : {&a, &b, &c}) pipeline::send<keys::kStatistics>(*e, collector.get());
    collector->removeStatistics(&b);
    EXPECT_EQ(collector->size(), 4u);
    EXPECT_EQ(collector->find("Size")->provider, &a);
    collector->removeStatistics(&a);
    EXPECT_EQ(collector->find("Size")->provider, &c);
    collector->removeStatistics(&b);  // nothing left of b
    EXPECT_EQ(collector->size(), 2u);
}

// The revision changes exactly when descriptors are removed: a descriptor
// found at one revision is still in the collector while it stays.
TEST(StatisticsCollector, RevisionChangesWhenDescriptorsAreRemoved) {
    // Registering adds descriptors without a revision change, since a and b had nothing to drop.
    base::ObjectRef<DefaultStatisticsCollector> collector(new DefaultStatisticsCollector());
    CountingElement a, b;
    const uint64_t start = collector->revision();
    pipeline::send<keys::kStatistics>(a, collector.get());
    EXPECT_EQ(collector->revision(), start);  // a had nothing registered
    pipeline::send<keys::kStatistics>(b, collector.get());
    EXPECT_EQ(collector->revision(), start);
    collector->removeStatistics(&b);
    const uint64_t afterRemoval = collector->revision();
    EXPECT_NE(afterRemoval, start);
    collector->removeStatistics(&b);  // nothing of b left
    EXPECT_EQ(collector->revision(), afterRemoval);
    // a already has descriptors, so registering again removes them first and the revision moves.
    pipeline::send<keys::kStatistics>(a, collector.get());  // registering again removes first
    EXPECT_NE(collector->revision(), afterRemoval);
}

// A cached lookup reads the provider while its descriptor stays, and looks
// the name up again (answering 0 for that read) once the collector dropped
// descriptors: the reader ends on the provider registered now.
TEST(StatisticsCollector, LookupFollowsTheProvidersRegisteredNow) {
    base::ObjectRef<DefaultStatisticsCollector> collector(new DefaultStatisticsCollector());
    StatisticLookup load(collector.get(), "Load");
    // With no matching descriptor, read answers 0 and caches nothing.
    EXPECT_EQ(load.read(), 0);  // nothing registered
    EXPECT_EQ(load.cached(), nullptr);
    auto first = std::make_unique<CountingElement>();
    first->load = 4;
    pipeline::send<keys::kStatistics>(*first, collector.get());
    // The first read after registration performs the lookup and answers 0; only the next read
    // reaches the provider, giving 4.
    EXPECT_EQ(load.read(), 0);  // the lookup
    EXPECT_EQ(load.read(), 4);
    ASSERT_NE(load.cached(), nullptr);
    EXPECT_EQ(load.cached()->provider, first.get());
    first.reset();
    // Destroying the provider clears the cache, so the lookup never keeps a dead provider.
    EXPECT_EQ(load.cached(), nullptr);
    CountingElement second("Waiting stack");
    second.load = 6;
    pipeline::send<keys::kStatistics>(second, collector.get());
    EXPECT_EQ(load.read(), 0);
    EXPECT_EQ(load.read(), 6);
    // forget drops the cache, so the cycle repeats: 0 for the lookup, then 6.
    load.forget();
    EXPECT_EQ(load.read(), 0);
    EXPECT_EQ(load.read(), 6);
    // A lookup needs a collector; a null one is a Bug at construction.
    EXPECT_THROW(StatisticLookup(nullptr, "Load"), Bug);
}

}  // namespace

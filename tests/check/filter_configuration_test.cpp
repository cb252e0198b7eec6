// The filter registry: default entries, the editing operations (set, alias,
// remove, reset by assignment) and what create makes afterwards.
#include "check/filter_configuration.h"
#include "check/default_stage_factories.h"
#include "check/distance_filter.h"
#include "check/reachability_filter.h"
#include "explore/canonize_zone_filter.h"
#include "explore/delay_filter.h"
#include "explore/extrapolation_filter.h"
#include "explore/lazy_copy_filter.h"
#include "explore/local_extrapolation_filter.h"
#include "explore/lu_local_extrapolation_filter.h"
#include "explore/priority_filter.h"
#include "explore/query_filter.h"
#include "explore/successor_filter.h"
#include "explore/trace_store_filter.h"
#include "explore/transition_filter.h"
#include "pipeline/stage_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// A stage that says which test factory made it, for which registry and name.
class TaggedStage : public pipeline::Connectable {
public:
    // Keeps the tag, registry pointer and name pointer exactly as the factory received them, so a
    // test can check what create forwarded to the factory.
    TaggedStage(std::string tag, pipeline::StageRegistry* registry, const char* name)
        : tag(std::move(tag)), registry(registry), name(name) {}
    std::string tag;
    pipeline::StageRegistry* registry;
    // Checked by address, not by text: gtest's EXPECT_EQ on two const char* compares the pointers,
    // so create must pass on the very pointer it was given.
    const char* name;
};

// Test factories with the StageFactory signature; each call allocates a new stage that the caller
// owns, which made and the tests wrap in a unique_ptr.
pipeline::Connectable* makeA(pipeline::StageRegistry* r, const char* n) { return new TaggedStage("A", r, n); }
pipeline::Connectable* makeB(pipeline::StageRegistry* r, const char* n) { return new TaggedStage("B", r, n); }

// What create makes under name: the tag of the stage, or "-" for none.
std::string made(FilterConfiguration& registry, const char* name) {
    // The unique_ptr deletes the stage, so made can be called any number of times; "?" means a
    // stage was made but not by makeA or makeB, as with a default factory.
    std::unique_ptr<pipeline::Connectable> stage(registry.create(name));
    if (!stage) return "-";
    auto* tagged = dynamic_cast<TaggedStage*>(stage.get());
    return tagged != nullptr ? tagged->tag : "?";
}

// The default registry leaves out exactly the five configure-only names; every other name in
// kAllStageNames has an entry and a non-null factory, and the count of those is 18.
TEST(FilterConfiguration, DefaultRegistryHasEighteenEntriesSharingFactoriesAsDocumented) {
    FilterConfiguration registry;
    EXPECT_EQ(registry.size(), 18u);
    const std::vector<const char*> configureOnly = {stage::kProgressFilter, stage::kSortingFilter,
                                                    stage::kSymmetryFilter, stage::kPassedWaitingList,
                                                    stage::kPassedList};
    for (const char* name : stage::kAllStageNames) {
        // A name counts as default when it is not in configureOnly.
        bool isDefault = std::find(configureOnly.begin(), configureOnly.end(), name) == configureOnly.end();
        EXPECT_EQ(registry.contains(name), isDefault) << name;
        EXPECT_EQ(registry.factoryOf(name) != nullptr, isDefault) << name;
    }
    // With no entry under a name, create returns null rather than failing.
    for (const char* name : configureOnly) EXPECT_EQ(registry.create(name), nullptr) << name;

    // Several default names share one factory function, so comparing the factory pointers shows
    // which names are built alike.
    pipeline::StageFactory extrapolation = registry.factoryOf(stage::kExtrapolationFilter);
    EXPECT_EQ(registry.factoryOf(stage::kZoltExtrapolationFilter), extrapolation);
    EXPECT_EQ(registry.factoryOf(stage::kDifferenceExtrapolationFilter), extrapolation);
    // The local extrapolation filter has its own factory even though its class is tested below as
    // a separate type.
    EXPECT_NE(registry.factoryOf(stage::kLocalExtrapolationFilter), extrapolation);
    EXPECT_EQ(registry.factoryOf(stage::kSuccessorFilterLiveness), registry.factoryOf(stage::kSuccessorFilter));
    EXPECT_EQ(registry.factoryOf(stage::kTransitionFilterLiveness), registry.factoryOf(stage::kTransitionFilter));
    EXPECT_NE(registry.factoryOf(stage::kCopyFilter), registry.factoryOf(stage::kPriorityFilter));
}

// One parameter of PresentStageTest: a stage name and a predicate that checks the dynamic class of
// what create returns under it.
struct PresentClassCase {
    const char* name;
    bool (*isOfClass)(pipeline::Connectable*);
};

// Each instantiation is a plain function, so its address fits the predicate pointer in
// PresentClassCase.
template <typename Stage>
bool isA(pipeline::Connectable* stage) {
    return dynamic_cast<Stage*>(stage) != nullptr;
}

class PresentStageTest : public ::testing::TestWithParam<PresentClassCase> {};

// Two creates under one name must give two distinct objects, both of the expected class, so the
// factory never hands out a shared instance.
TEST_P(PresentStageTest, DefaultFactoryMakesANewStageOfItsClass) {
    FilterConfiguration registry;
    std::unique_ptr<pipeline::Connectable> one(registry.create(GetParam().name));
    std::unique_ptr<pipeline::Connectable> two(registry.create(GetParam().name));
    EXPECT_TRUE(GetParam().isOfClass(one.get()));
    EXPECT_TRUE(GetParam().isOfClass(two.get()));
    EXPECT_NE(one.get(), two.get());
}

// The liveness successor and transition names, and the zolt extrapolation name, build the same
// classes as their plain counterparts, matching the shared factories checked above.
INSTANTIATE_TEST_SUITE_P(
    Cases, PresentStageTest,
    ::testing::Values(PresentClassCase{stage::kSuccessorFilter, isA<SuccessorFilter>},
                      PresentClassCase{stage::kDistanceFilter, isA<DistanceFilter>},
                      PresentClassCase{stage::kSuccessorFilterLiveness, isA<SuccessorFilter>},
                      PresentClassCase{stage::kTransitionFilter, isA<TransitionFilter>},
                      PresentClassCase{stage::kTransitionFilterLiveness, isA<TransitionFilter>},
                      PresentClassCase{stage::kDelayFilter, isA<DelayFilter>},
                      PresentClassCase{stage::kPriorityFilter, isA<PriorityFilter>},
                      PresentClassCase{stage::kExtrapolationFilter, isA<ExtrapolationFilter>},
                      PresentClassCase{stage::kZoltExtrapolationFilter, isA<ExtrapolationFilter>},
                      PresentClassCase{stage::kLocalExtrapolationFilter, isA<LocalExtrapolationFilter>},
                      PresentClassCase{stage::kLULocalExtrapolationFilter, isA<LULocalExtrapolationFilter>},
                      PresentClassCase{stage::kTraceStoreFilter, isA<TraceStoreFilter>},
                      PresentClassCase{stage::kCopyFilter, isA<LazyCopyFilter>},
                      PresentClassCase{stage::kQueryFilter, isA<QueryFilter>},
                      PresentClassCase{stage::kCanonizeFilter, isA<CanonizeZoneFilter>},
                      PresentClassCase{stage::kReachabilityFilter, isA<ReachabilityFilter>}));

// Alias takes the priority filter's factory at the moment of the call: after the priority filter
// is set to makeA, the copy filter still makes PriorityFilter stages.
TEST(FilterConfiguration, CopyFilterAliasedToThePriorityFilterMakesPriorityFilters) {
    FilterConfiguration registry;
    registry.alias(stage::kCopyFilter, stage::kPriorityFilter);
    std::unique_ptr<pipeline::Connectable> stage(registry.create(stage::kCopyFilter));
    EXPECT_NE(dynamic_cast<PriorityFilter*>(stage.get()), nullptr);
    registry.set(stage::kPriorityFilter, makeA);
    stage.reset(registry.create(stage::kCopyFilter));
    EXPECT_NE(dynamic_cast<PriorityFilter*>(stage.get()), nullptr);
    EXPECT_EQ(made(registry, stage::kPriorityFilter), "A");
}

// The progress filter has no default entry, so the stage made here can only come from makeA, and
// it must carry the registry's own address and the name pointer given to create.
TEST(FilterConfiguration, CreateMakesADistinctStageEachTimeAndPassesRegistryAndName) {
    FilterConfiguration registry;
    registry.set(stage::kProgressFilter, makeA);
    std::unique_ptr<pipeline::Connectable> one(registry.create(stage::kProgressFilter));
    std::unique_ptr<pipeline::Connectable> two(registry.create(stage::kProgressFilter));
    ASSERT_NE(one, nullptr);
    EXPECT_NE(one.get(), two.get());
    auto* tagged = dynamic_cast<TaggedStage*>(one.get());
    ASSERT_NE(tagged, nullptr);
    EXPECT_EQ(tagged->registry, &registry);
    EXPECT_EQ(tagged->name, stage::kProgressFilter);
}

// Lookup is by the characters of the name, not by its address; set on an existing name replaces
// that entry, so the size stays 18.
TEST(FilterConfiguration, NamesAreFoundByTheirText) {
    FilterConfiguration registry;
    registry.set(stage::kDelayFilter, makeA);
    std::string copy = stage::kDelayFilter;
    // Makes sure the lookup below really goes through a different pointer with equal text.
    ASSERT_NE(copy.c_str(), stage::kDelayFilter);
    EXPECT_EQ(made(registry, copy.c_str()), "A");
    EXPECT_TRUE(registry.contains(copy.c_str()));
    EXPECT_EQ(made(registry, "no-such-stage"), "-");
    EXPECT_FALSE(registry.contains("no-such-stage"));
    EXPECT_EQ(registry.size(), 18u);
}

// One editing operation on a registry.
struct Edit {
    enum Kind { Set, Alias, Remove } kind;
    const char* name;
    const char* target = nullptr;              // alias target
    pipeline::StageFactory factory = nullptr;  // set
};

struct EditCase {
    const char* title;
    std::vector<Edit> edits;
    // Pairs of a name and the tag that made should return for it afterwards.
    std::vector<std::pair<const char*, const char*>> expected;  // name -> tag made ("-": none)
    std::vector<const char*> registered;                        // names that must have an entry afterwards
    // Expected registry size after the edits, against the default of 18.
    size_t size;
};

class EditTest : public ::testing::TestWithParam<EditCase> {};

// The four default names the cases look at are first set to makeA, so made answers "A" for them
// instead of "?" for a real stage.
TEST_P(EditTest, CreateMakesWhatTheEditsLeft) {
    const EditCase& c = GetParam();
    FilterConfiguration registry;
    // Test factories under every default name that the cases look at.
    registry.set(stage::kCopyFilter, makeA);
    registry.set(stage::kPriorityFilter, makeA);
    registry.set(stage::kExtrapolationFilter, makeA);
    registry.set(stage::kZoltExtrapolationFilter, makeA);
    // Edits apply in their listed order; the alias case depends on this, since it sets, aliases,
    // then sets again.
    for (const Edit& e : c.edits) {
        switch (e.kind) {
        case Edit::Set: registry.set(e.name, e.factory); break;
        case Edit::Alias: registry.alias(e.name, e.target); break;
        case Edit::Remove: registry.remove(e.name); break;
        }
    }
    for (const auto& [name, tag] : c.expected) EXPECT_EQ(made(registry, name), tag) << c.title << ": " << name;
    for (const char* name : c.registered) EXPECT_TRUE(registry.contains(name)) << c.title << ": " << name;
    EXPECT_EQ(registry.size(), c.size) << c.title;
}

// Sizes follow from the edits: setting a configure-only name adds one entry (19), aliasing between
// two unregistered names adds both (20), and removing a name then aliasing to it adds it back (17
// + 1 = 18).
INSTANTIATE_TEST_SUITE_P(
    Cases, EditTest,
    ::testing::Values(EditCase{"set a configure-only name",
                               {{Edit::Set, stage::kProgressFilter, nullptr, makeB}},
                               {{stage::kProgressFilter, "B"}},
                               {stage::kProgressFilter},
                               19},
                      EditCase{"alias copies the factory, not the link",
                               {{Edit::Set, stage::kPriorityFilter, nullptr, makeB},
                                {Edit::Alias, stage::kCopyFilter, stage::kPriorityFilter},
                                {Edit::Set, stage::kPriorityFilter, nullptr, makeA}},
                               {{stage::kCopyFilter, "B"}, {stage::kPriorityFilter, "A"}},
                               {},
                               18},
                      EditCase{"alias to an unregistered target",
                               {{Edit::Alias, stage::kSortingFilter, stage::kSymmetryFilter}},
                               {{stage::kSortingFilter, "-"}, {stage::kSymmetryFilter, "-"}},
                               {stage::kSortingFilter, stage::kSymmetryFilter},
                               20},
                      EditCase{"remove then alias re-inserts the target without a factory",
                               {{Edit::Remove, stage::kExtrapolationFilter},
                                {Edit::Alias, stage::kZoltExtrapolationFilter, stage::kExtrapolationFilter}},
                               {{stage::kExtrapolationFilter, "-"}, {stage::kZoltExtrapolationFilter, "-"}},
                               {stage::kExtrapolationFilter, stage::kZoltExtrapolationFilter},
                               18},
                      EditCase{"removing an unregistered name changes nothing",
                               {{Edit::Remove, stage::kPassedList}},
                               {{stage::kCopyFilter, "A"}, {stage::kPassedList, "-"}},
                               {},
                               18},
                      EditCase{"set with a null factory keeps the entry but creates nothing",
                               {{Edit::Set, stage::kCopyFilter, nullptr, nullptr}},
                               {{stage::kCopyFilter, "-"}},
                               {stage::kCopyFilter},
                               18}));

// Assigning a new default registry undoes every earlier set, alias and remove, yet the reference
// count is not taken from the temporary.
TEST(FilterConfiguration, AssigningAFreshRegistryRestoresTheDefaults) {
    FilterConfiguration registry;
    pipeline::StageFactory copyDefault = registry.factoryOf(stage::kCopyFilter);
    registry.set(stage::kPassedWaitingList, makeA);
    registry.alias(stage::kCopyFilter, stage::kPriorityFilter);
    registry.remove(stage::kDelayFilter);
    // The count after this call is the value that must still read 1 once the assignment below has
    // run.
    registry.addReference();
    registry = FilterConfiguration();
    EXPECT_EQ(registry.getReferenceCount(), 1);  // assignment keeps the count
    EXPECT_EQ(registry.size(), 18u);
    EXPECT_FALSE(registry.contains(stage::kPassedWaitingList));
    EXPECT_TRUE(registry.contains(stage::kDelayFilter));
    // The copy filter again has its default factory, not the priority filter's factory it had
    // through the alias.
    EXPECT_EQ(registry.factoryOf(stage::kCopyFilter), copyDefault);
    // The default factory for the copy filter is the function stage_factory::copyFilter itself,
    // compared by address.
    EXPECT_EQ(copyDefault, &stage_factory::copyFilter);
}

}  // namespace

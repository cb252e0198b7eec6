// The trace store filter in front of a list that keeps or refuses states:
// records, trace-store indices written into the states, removal of refused
// states' records, interned transitions, and the store property.
#include "filter_testing.h"

#include "check/filter_configuration.h"
#include "explore/trace_store_filter.h"
#include "pipeline/stage_names.h"
#include "runtime/runtime_errors.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Keeps the states it is told to keep, releases the others and answers false.
class KeepOrRefuse : public pipeline::Sink<Successor> {
public:
    ~KeepOrRefuse() override {
        for (SymbolicState* s : kept) s->release();
    }
    bool put(Successor* s) override {
        if (s == nullptr) {
            ++nulls;
            return true;
        }
        if (refuseNext) {
            refuseNext = false;
            s->state->release();
            return false;
        }
        kept.push_back(s->state);
        return true;
    }
    bool refuseNext = false;
    int nulls = 0;
    std::vector<SymbolicState*> kept;
};

struct StoreFilterModel : FilterModel {
    StoreFilterModel() {
        Process* p = addProcess("P", {"A", "B", "C"});
        a = internal(p, "A", "B", "a");
        b = internal(p, "B", "C", "b");
        finish();
        pipeline::send<pipeline::keys::kTraceStore>(*filter, store.get());
        filter->connect(&list);
    }
    // Puts a successor of state (a copy) with the transition; answers the filter.
    bool offer(SymbolicState* state, Transition t) {
        Successor s(state->copy(), t);
        return filter->put(&s);
    }
    Edge* a;
    Edge* b;
    base::ObjectRef<MemoryTraceStore> store{new MemoryTraceStore()};
    std::unique_ptr<TraceStoreFilter> filter{TraceStoreFilter::create()};
    KeepOrRefuse list;
};

TEST(TraceStoreFilter, RecordsKeptStatesWithTheirPredecessors) {
    StoreFilterModel m;
    SymbolicState* initial = m.initial();
    ASSERT_TRUE(m.offer(initial, kEmptyTransition));
    SymbolicState* root = m.list.kept.back();
    EXPECT_EQ(root->tag, 0);
    const Edge* viaA[] = {m.a, nullptr};
    ASSERT_TRUE(m.offer(root, viaA));
    SymbolicState* second = m.list.kept.back();
    EXPECT_EQ(second->tag, 1);
    const Edge* viaB[] = {m.b, nullptr};
    ASSERT_TRUE(m.offer(second, viaB));
    EXPECT_EQ(m.list.kept.back()->tag, 2);

    ASSERT_EQ(m.store->size(), 3);
    EXPECT_EQ(m.store->predecessorAt(0), -1);
    EXPECT_EQ(m.store->predecessorAt(1), 0);
    EXPECT_EQ(m.store->predecessorAt(2), 1);
    TraceRef trace = m.store->createTrace(2);
    std::vector<std::string> texts;
    for (trace->rewind(); !trace->atEnd(); trace->advance()) texts.push_back(m.text(trace->current()));
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "b"}));
    initial->release();
}

TEST(TraceStoreFilter, ARefusedStateLeavesNoRecord) {
    StoreFilterModel m;
    SymbolicState* initial = m.initial();
    ASSERT_TRUE(m.offer(initial, kEmptyTransition));
    const Edge* viaA[] = {m.a, nullptr};
    m.list.refuseNext = true;
    EXPECT_FALSE(m.offer(m.list.kept.back(), viaA));
    EXPECT_EQ(m.store->size(), 1);
    // The next kept state takes the index the refused one had.
    ASSERT_TRUE(m.offer(m.list.kept.back(), viaA));
    EXPECT_EQ(m.list.kept.back()->tag, 1);
    EXPECT_EQ(m.store->size(), 2);
    initial->release();
}

// The producer's transition array lives only during put: the store keeps an
// interned copy that later changes of the buffer do not touch.
TEST(TraceStoreFilter, StoresAnInternedCopyOfTheTransition) {
    StoreFilterModel m;
    SymbolicState* initial = m.initial();
    const Edge* buffer[] = {m.a, nullptr};
    ASSERT_TRUE(m.offer(initial, buffer));
    buffer[0] = m.b;
    ASSERT_NE(m.store->itemAt(0), buffer);
    EXPECT_EQ(m.text(m.store->itemAt(0)), "a");
    const Edge* again[] = {m.a, nullptr};
    EXPECT_EQ(m.store->itemAt(0), intern(static_cast<Transition>(again)));
    // A null transition is recorded as the empty transition.
    ASSERT_TRUE(m.offer(initial, nullptr));
    EXPECT_EQ(m.store->itemAt(1), kEmptyTransition);
    initial->release();
}

// A start state recorded by an earlier search with another store becomes a
// root of this one.
TEST(TraceStoreFilter, AStateFromAnotherStoreBecomesARoot) {
    StoreFilterModel m;
    SymbolicState* initial = m.initial();
    for (int32_t stale : {5, -7}) {
        initial->tag = stale;
        ASSERT_TRUE(m.offer(initial, kEmptyTransition));
        const int32_t index = m.list.kept.back()->tag;
        EXPECT_EQ(m.store->predecessorAt(index), -1);
        EXPECT_EQ(m.store->createTrace(index)->length(), 0u);
    }
    initial->release();
}

TEST(TraceStoreFilter, NullSuccessorsPassUnrecorded) {
    StoreFilterModel m;
    EXPECT_TRUE(m.filter->put(nullptr));
    EXPECT_EQ(m.list.nulls, 1);
    EXPECT_EQ(m.store->size(), 0);
}

TEST(TraceStoreFilter, TheStorePropertyReplacesTheHeldStore) {
    StoreFilterModel m;
    base::ObjectRef<MemoryTraceStore> other(new MemoryTraceStore());
    EXPECT_EQ(m.store->getReferenceCount(), 2);
    pipeline::send<pipeline::keys::kTraceStore>(*m.filter, other.get());
    EXPECT_EQ(m.store->getReferenceCount(), 1);
    EXPECT_EQ(other->getReferenceCount(), 2);
    // Other keys leave the store alone.
    const bool stop = false;
    pipeline::send<pipeline::keys::kStop>(*m.filter, &stop);
    EXPECT_EQ(m.filter->getStore(), other.get());
    SymbolicState* initial = m.initial();
    ASSERT_TRUE(m.offer(initial, kEmptyTransition));
    EXPECT_EQ(other->size(), 1);
    EXPECT_EQ(m.store->size(), 0);
    initial->release();
}

// Without a store the filter cannot work: an internal fault, and the state
// goes back to the pool.
TEST(TraceStoreFilter, WithoutAStoreIsABug) {
    StoreFilterModel m;
    pipeline::send<pipeline::keys::kTraceStore>(*m.filter, nullptr);
    SymbolicState* initial = m.initial();
    initial->copy()->release();  // so that the copy offered comes from the pool
    const size_t pooled = m.system->getPoolSize();
    EXPECT_THROW(m.offer(initial, kEmptyTransition), Bug);
    EXPECT_EQ(m.system->getPoolSize(), pooled);
    EXPECT_TRUE(m.list.kept.empty());
    initial->release();
}

// The registry makes the filter without store and without next element.
TEST(TraceStoreFilter, TheRegistryMakesOneWithoutStore) {
    FilterConfiguration registry;
    std::unique_ptr<pipeline::Connectable> made(registry.create(stage::kTraceStoreFilter));
    auto* filter = dynamic_cast<TraceStoreFilter*>(made.get());
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->getStore(), nullptr);
    EXPECT_EQ(filter->getSink(), nullptr);
}

}  // namespace

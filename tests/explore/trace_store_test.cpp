// The trace store and the trace kinds: indices, traces between records,
// refused arguments, removal at the end, chunk boundaries against a plain
// reference, and the cursors of the trace kinds and of concatenations.
#include "explore/trace_store.h"
#include "explore/trace_concat.h"
#include "runtime/runtime_errors.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// Distinct transitions that are never dereferenced: one-entry arrays whose
// "edge" is a made-up address.
struct Items {
    explicit Items(size_t n) : arrays(n) {
        for (size_t i = 0; i < n; ++i) arrays[i] = {reinterpret_cast<const Edge*>(0x1000 + 16 * i), nullptr};
    }
    Transition operator[](size_t i) const { return arrays[i].data(); }
    std::vector<std::array<const Edge*, 2>> arrays;
};

// The items of a trace from a rewind to its end.
std::vector<Transition> walk(Trace& trace) {
    std::vector<Transition> items;
    for (trace.rewind(); !trace.atEnd(); trace.advance()) items.push_back(trace.current());
    return items;
}

bool isInvalidArguments(const std::function<void()>& f) {
    try {
        f();
    } catch (const Bug& bug) {
        return std::string(bug.what()) == "Invalid arguments in call to MemoryTraceStore::createTrace";
    }
    return false;
}

class ThreeRecords : public ::testing::Test {
protected:
    void SetUp() override {
        EXPECT_EQ(store->append(t[0], -1), 0);
        EXPECT_EQ(store->append(t[1], 0), 1);
        EXPECT_EQ(store->append(t[2], 1), 2);
    }
    Items t{4};
    base::ObjectRef<MemoryTraceStore> store{new MemoryTraceStore()};
};

TEST_F(ThreeRecords, TraceFromTheRootListsTheTransitionsAfterTheRoot) {
    EXPECT_EQ(walk(*store->createTrace(2)), (std::vector<Transition>{t[1], t[2]}));
    EXPECT_EQ(walk(*store->createTrace(1)), (std::vector<Transition>{t[1]}));
    TraceRef root = store->createTrace(0);
    EXPECT_EQ(root->length(), 0u);
    EXPECT_TRUE(root->atEnd());
}

TEST_F(ThreeRecords, MinusOneIsTheNullTrace) {
    TraceRef none = store->createTrace(-1);
    EXPECT_NE(dynamic_cast<NullTrace*>(none.get()), nullptr);
    EXPECT_EQ(none->current(), kEmptyTransition);
    EXPECT_TRUE(none->atEnd());
    none->advance();
    EXPECT_TRUE(none->atEnd());
}

// from, to, expected items (by number), or nullopt for the refusal.
struct BetweenCase {
    int32_t from;
    int32_t to;
    std::optional<std::vector<int>> items;
};

TEST_F(ThreeRecords, TracesBetweenRecords) {
    const BetweenCase cases[] = {
        {0, 2, std::vector<int>{1, 2}}, {1, 2, std::vector<int>{2}},
        {0, 1, std::vector<int>{1}},    {2, 2, std::vector<int>{}},  // equal arguments
        {1, -1, std::vector<int>{}},                                 // no target
        {-1, -1, std::vector<int>{}},   {2, 1, std::nullopt},        // from is no ancestor of to
        {-1, 2, std::nullopt},                                       // the walk passes the root without meeting from
        {0, 3, std::nullopt},                                        // beyond the store
        {3, 2, std::nullopt},           {3, 3, std::nullopt},
        {-2, 2, std::nullopt},  // below -1
        {0, -2, std::nullopt},          {INT32_MIN, INT32_MIN, std::nullopt},
    };
    for (const BetweenCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        if (!c.items) {
            EXPECT_TRUE(isInvalidArguments([&] { store->createTrace(c.from, c.to); }));
            continue;
        }
        std::vector<Transition> expected;
        for (int i : *c.items) expected.push_back(t[static_cast<size_t>(i)]);
        EXPECT_EQ(walk(*store->createTrace(c.from, c.to)), expected);
    }
}

TEST_F(ThreeRecords, IndicesOutsideTheStoreAreRefused) {
    for (int32_t index : {3, 4, -2, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(isInvalidArguments([&] { store->createTrace(index); }));
    }
    store->removeLast();
    EXPECT_TRUE(isInvalidArguments([&] { store->createTrace(2); }));
}

TEST_F(ThreeRecords, RemoveLastFreesTheIndexForTheNextAppend) {
    store->removeLast();
    EXPECT_EQ(store->size(), 2);
    EXPECT_EQ(store->append(t[3], 0), 2);
    EXPECT_EQ(walk(*store->createTrace(2)), (std::vector<Transition>{t[3]}));
}

TEST_F(ThreeRecords, AppendRefusesUnknownPredecessorsAndNullItems) {
    EXPECT_THROW(store->append(t[3], 3), Bug);
    EXPECT_THROW(store->append(t[3], -2), Bug);
    EXPECT_THROW(store->append(nullptr, 0), Bug);
    EXPECT_EQ(store->size(), 3);
}

TEST(MemoryTraceStore, RemoveLastOnAnEmptyStoreIsABug) {
    MemoryTraceStore store;
    EXPECT_THROW(store.removeLast(), Bug);
    EXPECT_EQ(store.append(kEmptyTransition, -1), 0);
    store.removeLast();
    EXPECT_THROW(store.removeLast(), Bug);
}

// A random forest grown and shrunk across chunk boundaries; every trace is
// checked against a walk over a plain vector of the same records.
TEST(MemoryTraceStore, AgreesWithAPlainRecordVectorAcrossChunks) {
    const size_t n = 3 * MemoryTraceStore::kChunkRecords + 17;
    Items t(64);
    std::mt19937 random(7);
    MemoryTraceStore store;
    std::vector<std::pair<Transition, int32_t>> reference;
    auto grow = [&](size_t count) {
        while (reference.size() < count) {
            const int32_t size = static_cast<int32_t>(reference.size());
            // Mostly chains (long traces), sometimes a new root or a branch.
            int32_t predecessor = size - 1;
            if (random() % 8 == 0) predecessor = static_cast<int32_t>(random() % (size + 1)) - 1;
            Transition item = predecessor == -1 ? kEmptyTransition : t[random() % t.arrays.size()];
            ASSERT_EQ(store.append(item, predecessor), size);
            reference.emplace_back(item, predecessor);
        }
    };
    auto check = [&](int32_t index) {
        std::vector<Transition> expected;
        for (int32_t r = index; reference[static_cast<size_t>(r)].second != -1; r = reference[r].second) {
            expected.insert(expected.begin(), reference[static_cast<size_t>(r)].first);
        }
        EXPECT_EQ(walk(*store.createTrace(index)), expected) << "record " << index;
        // From the record's own predecessor: its item alone.
        const int32_t predecessor = reference[static_cast<size_t>(index)].second;
        if (predecessor != -1) {
            EXPECT_EQ(walk(*store.createTrace(predecessor, index)),
                      (std::vector<Transition>{reference[static_cast<size_t>(index)].first}));
        }
    };
    grow(n);
    for (int32_t i = 0; i < static_cast<int32_t>(n); i += 97) check(i);
    // Shrink over two chunk boundaries, then grow again.
    for (size_t i = 0; i < 2 * MemoryTraceStore::kChunkRecords + 5; ++i) {
        store.removeLast();
        reference.pop_back();
    }
    EXPECT_EQ(store.size(), static_cast<int32_t>(reference.size()));
    grow(n);
    for (int32_t i = 1; i < static_cast<int32_t>(n); i += 89) check(i);
    check(static_cast<int32_t>(n) - 1);
    // Truncating cuts as many removals at once, into the middle of a chunk.
    const size_t kept = MemoryTraceStore::kChunkRecords + 3;
    store.truncate(static_cast<int32_t>(kept));
    reference.resize(kept);
    EXPECT_EQ(store.size(), static_cast<int32_t>(kept));
    grow(n);
    for (int32_t i = 2; i < static_cast<int32_t>(n); i += 83) check(i);
}

TEST(MemoryTraceStore, TruncateDropsTheRecordsFromACount) {
    MemoryTraceStore store;
    const int32_t n = 3 * MemoryTraceStore::kChunkRecords;
    for (int32_t i = 0; i < n; ++i) store.append(kEmptyTransition, i - 1);
    const size_t bytes = store.chunkBytes();
    store.truncate(n);
    EXPECT_EQ(store.size(), n);
    EXPECT_THROW(store.truncate(n + 1), Bug);
    EXPECT_THROW(store.truncate(-1), Bug);
    store.truncate(0);
    EXPECT_EQ(store.size(), 0);
    // The chunks go, but for one spare.
    EXPECT_LT(store.chunkBytes(), bytes);
    EXPECT_LE(store.chunkBytes(), bytes / 3);
    EXPECT_THROW(store.createTrace(0), Bug);
    EXPECT_EQ(store.append(kEmptyTransition, -1), 0);
    EXPECT_EQ(store.chunkBytes(), bytes / 3);
}

// A record takes one pointer and one index: 12 bytes on 64-bit machines, and
// no more than one chunk and a spare beyond what the records need.
TEST(MemoryTraceStore, RecordsArePackedIntoChunks) {
    MemoryTraceStore store;
    const int32_t n = 10 * MemoryTraceStore::kChunkRecords + 1;
    for (int32_t i = 0; i < n; ++i) store.append(kEmptyTransition, i - 1);
    const size_t perRecord = sizeof(Transition) + sizeof(int32_t);
    EXPECT_LE(store.chunkBytes(), (static_cast<size_t>(n) + MemoryTraceStore::kChunkRecords) * perRecord);
    // Removing and appending at a chunk boundary reuses the spare chunk.
    const size_t bytes = store.chunkBytes();
    for (int i = 0; i < 100; ++i) {
        store.removeLast();
        store.append(kEmptyTransition, store.size() - 1);
    }
    EXPECT_EQ(store.chunkBytes(), bytes);
}

TEST(TraceKinds, OneStepTrace) {
    Items t(1);
    OneStepTrace trace(t[0]);
    EXPECT_EQ(trace.length(), 1u);
    EXPECT_EQ(walk(trace), (std::vector<Transition>{t[0]}));
    trace.advance();
    EXPECT_TRUE(trace.atEnd());
    EXPECT_EQ(trace.current(), kEmptyTransition);
}

TEST(TraceKinds, AdvanceAtTheEndOfAnMTSTraceStaysAtTheEnd) {
    Items t(2);
    MTSTrace trace({t[0], t[1]});
    trace.advance();
    trace.advance();
    EXPECT_TRUE(trace.atEnd());
    trace.advance();
    EXPECT_TRUE(trace.atEnd());
    EXPECT_EQ(trace.current(), kEmptyTransition);
    trace.rewind();
    EXPECT_EQ(trace.current(), t[0]);
}

TEST(TraceKinds, ConcatenatingAnEmptyTraceGivesTheOtherOne) {
    Items t(1);
    TraceRef empty(new NullTrace());
    TraceRef emptyList(new MTSTrace({}));
    TraceRef one(new OneStepTrace(t[0]));
    EXPECT_EQ(concatenateTraces(empty, one), one);
    EXPECT_EQ(concatenateTraces(one, emptyList), one);
    EXPECT_EQ(concatenateTraces(empty, emptyList), emptyList);
    EXPECT_THROW(concatenateTraces(TraceRef(), one), Bug);
}

TEST(TraceKinds, ConcatenationVisitsBothPartsInOrder) {
    Items t(5);
    TraceRef a(new MTSTrace({t[0], t[1]}));
    TraceRef b(new MTSTrace({t[2], t[3], t[4]}));
    TraceRef both = concatenateTraces(a, b);
    EXPECT_EQ(both->length(), 5u);
    std::vector<Transition> seen;
    both->rewind();
    for (int i = 0; i < 5; ++i) {
        ASSERT_FALSE(both->atEnd());
        seen.push_back(both->current());
        both->advance();
    }
    EXPECT_TRUE(both->atEnd());
    EXPECT_EQ(seen, (std::vector<Transition>{t[0], t[1], t[2], t[3], t[4]}));
    // Past the end: nothing moves, no part answers.
    both->advance();
    EXPECT_TRUE(both->atEnd());
    EXPECT_EQ(both->current(), kEmptyTransition);
    // Nested concatenations and a rewind after the end.
    TraceRef three = concatenateTraces(both, TraceRef(new OneStepTrace(t[0])));
    EXPECT_EQ(three->length(), 6u);
    EXPECT_EQ(walk(*three), (std::vector<Transition>{t[0], t[1], t[2], t[3], t[4], t[0]}));
    EXPECT_EQ(walk(*three).size(), 6u);
}

}  // namespace

// TraceStore: the record, for every state a search keeps, of the transition
// that produced it and of its predecessor's record; and MemoryTraceStore, the
// store in memory.
//
// A record is (item, predecessor): item is the transition reference (an
// interned array, or kEmptyTransition for a state without transition), the
// predecessor the index of the record of the state it came from, -1 for a root
// record (an initial state). Indices count from 0 in order of appending;
// records are added and removed only at the end, so an index stays valid until
// its record is removed. A state's record index travels in its trace-store
// index word (SymbolicState::tag, -1 in a new state), which the trace store
// filter (explore/trace_store_filter.h) maintains.
//
// MemoryTraceStore representation: fixed-size chunks of kChunkRecords
// records, each chunk holding the items and the predecessors as two parallel
// arrays (12 bytes per record on 64-bit machines, no padding); a vector of
// chunk pointers; the record count. Record i is entry i % kChunkRecords of
// chunk i / kChunkRecords. A chunk emptied by removeLast is kept as a spare
// (one at most), so a search that appends and removes at a chunk boundary does
// not allocate each time.
// Invariants: every predecessor is -1 or the index of an earlier record;
// chunks_.size() is ceil(count_ / kChunkRecords); count_ <= kMaxRecords.
// Owner: the query checker, which makes one store per search that wants a
// trace and hands it to the pipeline with "verifier:TRACESTORE".
#pragma once

#include "base/object.h"
#include "explore/trace.h"
#include "pipeline/successor.h"

#include <cstdint>
#include <memory>
#include <vector>

class TraceStore : public base::Object {
public:
    ~TraceStore() override = default;

    // Adds the record (item, predecessor) and answers its index.
    // Pre: item outlives the store; predecessor is -1 or an existing index
    // (Bug otherwise). Throws RuntimeError when no index is left.
    virtual int32_t append(Transition item, int32_t predecessor) = 0;
    // Drops the most recent record; the next append reuses its index. Bug when empty.
    virtual void removeLast() = 0;
    // Drops every record from index count on (a search that starts again).
    // Bug when count is negative or above size().
    virtual void truncate(int32_t count) = 0;
    // The transitions from the root to the record of index, in order (empty for
    // a root record); a NullTrace for -1. Bug for any other index outside the store.
    virtual TraceRef createTrace(int32_t index) const = 0;
    // The transitions after the record of from up to the record of to. A
    // NullTrace when to is -1 or from equals to. Bug when from or to lies
    // outside the store (below -1 or not below the record count) or from is
    // not an ancestor of to (-1 is no ancestor).
    virtual TraceRef createTrace(int32_t from, int32_t to) const = 0;
    // Number of records.
    virtual int32_t size() const = 0;
};

using TraceStoreRef = base::ObjectRef<TraceStore>;

class MemoryTraceStore : public TraceStore {
public:
    static constexpr int32_t kChunkRecords = 4096;
    static constexpr int32_t kMaxRecords = INT32_MAX;

    MemoryTraceStore() = default;
    ~MemoryTraceStore() override = default;

    int32_t append(Transition item, int32_t predecessor) override;
    void removeLast() override;
    void truncate(int32_t count) override;
    TraceRef createTrace(int32_t index) const override;
    TraceRef createTrace(int32_t from, int32_t to) const override;
    int32_t size() const override { return count_; }

    // Pre: 0 <= index < size().
    Transition itemAt(int32_t index) const { return chunkOf(index).items[offsetOf(index)]; }
    int32_t predecessorAt(int32_t index) const { return chunkOf(index).predecessors[offsetOf(index)]; }
    // Bytes held in chunks (the spare included).
    size_t chunkBytes() const;

private:
    struct Chunk {
        Transition items[kChunkRecords];
        int32_t predecessors[kChunkRecords];
    };

    const Chunk& chunkOf(int32_t index) const { return *chunks_[static_cast<size_t>(index / kChunkRecords)]; }
    static int32_t offsetOf(int32_t index) { return index % kChunkRecords; }
    // Bug with the message of a refused createTrace.
    [[noreturn]] static void invalidArguments();
    // The items of the records from start back to the first record whose
    // predecessor is stop, in trace order (stop -1: back to the root). With
    // stop != -1, Bug when the walk reaches a root record first.
    TraceRef collect(int32_t start, int32_t stop) const;

    std::vector<std::unique_ptr<Chunk>> chunks_;
    std::unique_ptr<Chunk> spare_;
    int32_t count_ = 0;
};

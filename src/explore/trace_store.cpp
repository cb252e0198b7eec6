/*
 * Keeps trace records in fixed-size chunks that grow and shrink only at the end, and reuses one
 * spare chunk. Traces are rebuilt by walking predecessor indices back from a record and reversing
 * the items collected on the way.
 */
#include "explore/trace_store.h"

#include "runtime/runtime_errors.h"

#include <algorithm>

int32_t MemoryTraceStore::append(Transition item, int32_t predecessor) {
    if (item == nullptr) throw Bug("MemoryTraceStore::append: null transition");
    // Allowing only earlier records as predecessors keeps every backward walk finite.
    if (predecessor < -1 || predecessor >= count_) throw Bug("MemoryTraceStore::append: unknown predecessor");
    // At kMaxRecords the next index would overflow int32_t.
    if (count_ == kMaxRecords) throw RuntimeError("The trace store cannot hold more states");
    const int32_t index = count_;
    // Offset 0 means the new record starts a chunk; for example, index 4096 opens chunk 1 at
    // offset 0.
    if (offsetOf(index) == 0) {
        std::unique_ptr<Chunk> chunk = spare_ ? std::move(spare_) : std::make_unique<Chunk>();
        chunks_.push_back(std::move(chunk));
    }
    Chunk& chunk = *chunks_.back();
    chunk.items[offsetOf(index)] = item;
    chunk.predecessors[offsetOf(index)] = predecessor;
    ++count_;
    return index;
}

void MemoryTraceStore::removeLast() {
    if (count_ == 0) throw Bug("MemoryTraceStore::removeLast: the store is empty");
    --count_;
    // After the decrement, offset 0 means the removed record was alone in the last chunk. For
    // example, going from 4097 records to 4096 empties chunk 1, which is kept as the spare.
    if (offsetOf(count_) == 0) {
        spare_ = std::move(chunks_.back());
        chunks_.pop_back();
    }
}

void MemoryTraceStore::truncate(int32_t count) {
    if (count < 0 || count > count_) throw Bug("MemoryTraceStore::truncate: count outside the store");
    // Rounds up: 5000 records need 2 chunks, 4096 need 1, and 0 need none.
    const size_t chunks = static_cast<size_t>((count + kChunkRecords - 1) / kChunkRecords);
    if (chunks < chunks_.size()) {
        // The first chunk dropped becomes the spare; resize frees the rest.
        spare_ = std::move(chunks_[chunks]);
        chunks_.resize(chunks);
    }
    count_ = count;
}

void MemoryTraceStore::invalidArguments() { throw Bug("Invalid arguments in call to MemoryTraceStore::createTrace"); }

TraceRef MemoryTraceStore::createTrace(int32_t index) const {
    if (index == -1) return TraceRef(new NullTrace());
    if (index < -1 || index >= count_) invalidArguments();
    return collect(index, -1);
}

TraceRef MemoryTraceStore::createTrace(int32_t from, int32_t to) const {
    if (from < -1 || from >= count_ || to < -1 || to >= count_) invalidArguments();
    if (to == -1 || from == to) return TraceRef(new NullTrace());
    // The walk from to would pass the root without meeting a record -1.
    if (from == -1) invalidArguments();
    return collect(to, from);
}

TraceRef MemoryTraceStore::collect(int32_t start, int32_t stop) const {
    std::vector<Transition> items;
    for (int32_t record = start;;) {
        const int32_t predecessor = predecessorAt(record);
        // A root record's item is not part of any trace. Meeting a root while a real stop is set
        // means from was not an ancestor of start.
        if (predecessor == -1) {
            if (stop == -1) break;
            invalidArguments();
        }
        items.push_back(itemAt(record));
        // The record whose predecessor is stop is the last one taken. For example, with 1→0 and
        // 2→1, collect(2, 0) takes 2 and then 1 and gives the items of 1 and 2 in that order.
        if (predecessor == stop) break;
        record = predecessor;
    }
    std::reverse(items.begin(), items.end());
    return TraceRef(new MTSTrace(std::move(items)));
}

size_t MemoryTraceStore::chunkBytes() const { return (chunks_.size() + (spare_ ? 1 : 0)) * sizeof(Chunk); }

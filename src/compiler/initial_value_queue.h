// A queue of compile-time initial values with a read cursor.
//
// Representation: the values in leaf order of one top-level Symbol, each with
// the source span of the initialiser that produced it, and the position of
// the next entry to take. `reset` empties the queue; `next` answers the entry
// under the cursor and advances. Owner: the Compiler (one queue for integers,
// one for doubles).
//
// Invariant: the cursor never passes the end. Taking an entry from an empty
// or used-up queue is an internal fault (the allocation consumed more values
// than the initialiser produced) and throws Bug instead of reading past the
// end.
#pragma once

#include "runtime/runtime_errors.h"

#include <cstddef>
#include <cstdint>
#include <vector>

template <typename T>
class InitialValueQueue {
public:
    struct Entry {
        T value;
        int32_t start;
        int32_t end;
    };

    void reset() {
        entries_.clear();
        cursor_ = 0;
    }
    void push(T value, int32_t start, int32_t end) { entries_.push_back(Entry{value, start, end}); }
    void rewind() { cursor_ = 0; }
    // Pre: an entry is left; otherwise throws Bug.
    Entry next() {
        if (cursor_ >= entries_.size()) throw Bug("Initial value queue read past its end");
        return entries_[cursor_++];
    }
    size_t size() const { return entries_.size(); }
    size_t remaining() const { return entries_.size() - cursor_; }

private:
    std::vector<Entry> entries_;
    size_t cursor_ = 0;
};

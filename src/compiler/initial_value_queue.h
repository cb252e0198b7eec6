// A queue of compile-time initial values with a read cursor.
//
// Representation: the values in leaf order of one top-level Symbol, each with
// the source span of the initialiser that produced it, kept as runs: a run is
// one value and span repeated `count` times, and a value pushed behind an
// equal one (same bits, same span) lengthens the last run, unless a mark
// stands between them (a mark seals the runs before it, so that repeatFrom
// finds the values pushed since the mark in runs of their own). So the default
// values of a large array take one run, not one entry per element. The
// cursor is a run and the number of its values already taken. `reset`
// empties the queue; `next` answers the value under the cursor and advances.
// Owner: the Compiler (one queue for integers, one for doubles).
//
// Invariant: the cursor never passes the end. Taking an entry from an empty
// or used-up queue is an internal fault (the allocation consumed more values
// than the initialiser produced) and throws Bug instead of reading past the
// end.
#pragma once

#include "runtime/runtime_errors.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>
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
        runs_.clear();
        sealed_ = 0;
        cursor_ = 0;
        taken_ = 0;
        size_ = 0;
        consumed_ = 0;
    }
    void push(T value, int32_t start, int32_t end) { pushRun(value, 1, start, end); }
    // Appends the value count times (nothing for count <= 0).
    void pushRun(T value, int64_t count, int32_t start, int32_t end) {
        if (count <= 0) return;
        size_ += static_cast<size_t>(count);
        if (runs_.size() > sealed_) {
            Run& last = runs_.back();
            if (sameBits(last.entry.value, value) && last.entry.start == start && last.entry.end == end) {
                last.count += count;
                return;
            }
        }
        runs_.push_back(Run{Entry{value, start, end}, count});
    }
    // Runs pushed so far.
    size_t runCount() const { return runs_.size(); }
    // A mark for repeatFrom: the runs pushed so far, sealed against merging
    // with values pushed after it.
    size_t mark() {
        sealed_ = runs_.size();
        return sealed_;
    }
    // Appends the values pushed since the mark `firstRun` times - 1 more
    // times, so that they stand `times` times in a row.
    void repeatFrom(size_t firstRun, int64_t times) {
        const std::vector<Run> block(runs_.begin() + static_cast<std::ptrdiff_t>(firstRun), runs_.end());
        for (int64_t k = 1; k < times; ++k) {
            for (const Run& run : block) pushRun(run.entry.value, run.count, run.entry.start, run.entry.end);
        }
    }
    void rewind() {
        cursor_ = 0;
        taken_ = 0;
        consumed_ = 0;
    }
    // Pre: an entry is left; otherwise throws Bug.
    Entry next() {
        if (cursor_ >= runs_.size()) throw Bug("Initial value queue read past its end");
        const Run& run = runs_[cursor_];
        if (++taken_ == run.count) {
            ++cursor_;
            taken_ = 0;
        }
        ++consumed_;
        return run.entry;
    }
    // Values pushed, and values not yet taken.
    size_t size() const { return size_; }
    size_t remaining() const { return size_ - consumed_; }

private:
    struct Run {
        Entry entry;
        int64_t count;
    };

    static bool sameBits(T a, T b) {
        if constexpr (std::is_floating_point_v<T>) {
            return std::bit_cast<uint64_t>(static_cast<double>(a)) == std::bit_cast<uint64_t>(static_cast<double>(b));
        } else {
            return a == b;
        }
    }

    std::vector<Run> runs_;
    size_t sealed_ = 0;    // runs before the latest mark, which take no merge
    size_t cursor_ = 0;    // the run of the next value
    int64_t taken_ = 0;    // values of that run taken so far
    size_t size_ = 0;      // values pushed
    size_t consumed_ = 0;  // values taken
};

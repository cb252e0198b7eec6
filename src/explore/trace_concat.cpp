/*
 * Implements the concatenation's cursor by driving the cursors of its two parts. concatenateTraces
 * builds one only from two non-empty parts, so a part that reports atEnd has had all its items
 * read.
 */
#include "explore/trace_concat.h"

#include "runtime/runtime_errors.h"

#include <cassert>
#include <utility>

ConcatTrace::ConcatTrace(TraceRef first, TraceRef second) : first_(std::move(first)), second_(std::move(second)) {
    assert(first_->length() > 0 && second_->length() > 0);
    rewind();
}

void ConcatTrace::rewind() {
    first_->rewind();
    second_->rewind();
    current_ = first_.get();
}

void ConcatTrace::advance() {
    if (current_ == nullptr) return;
    current_->advance();
    // When the first part runs out, the second becomes current; rewind already rewound it, so its
    // first item comes next.
    if (current_->atEnd()) current_ = current_ == first_.get() ? second_.get() : nullptr;
}

TraceRef concatenateTraces(const TraceRef& a, const TraceRef& b) {
    if (!a || !b) throw Bug("concatenateTraces: null trace");
    if (a->length() == 0) return b;
    if (b->length() == 0) return a;
    return TraceRef(new ConcatTrace(a, b));
}

// ConcatTrace: the items of one trace followed by those of another, and
// concatenateTraces, the only way to make one.
//
// Representation: counted references to the two parts, both non-empty, and a
// pointer to the part under the cursor (first_, second_, or null once the
// cursor is past the end). The parts' cursors are the cursor of the whole:
// rewind rewinds both and makes the first current; when advancing leaves the
// current part at its end, the second part becomes current after the first,
// and no part after the second. Nothing else may move the parts' cursors
// while the concatenation is used.
#pragma once

#include "explore/trace.h"

class ConcatTrace : public Trace {
public:
    void rewind() override;
    void advance() override;
    size_t length() const override { return first_->length() + second_->length(); }
    Transition current() const override { return current_ != nullptr ? current_->current() : kEmptyTransition; }
    bool atEnd() const override { return current_ == nullptr; }

private:
    friend TraceRef concatenateTraces(const TraceRef& a, const TraceRef& b);
    // Pre: both parts non-empty. Starts rewound.
    ConcatTrace(TraceRef first, TraceRef second);

    TraceRef first_;
    TraceRef second_;
    Trace* current_ = nullptr;
};

// b when a has no items, a when b has none, else a new ConcatTrace over both
// (rewound). Pre: a and b are not null.
TraceRef concatenateTraces(const TraceRef& a, const TraceRef& b);

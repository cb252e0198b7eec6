// Trace: a cursor over the transitions of one diagnostic trace, from the
// transition that leaves the start state to the one that produced the last
// state. The trace store hands traces out (explore/trace_store.h); trace
// regeneration replays them (explore/trace_regeneration.h).
//
// Items are transition references (pipeline/successor.h) that outlive the
// trace: interned arrays or kEmptyTransition. Traces are counted objects held
// through TraceRef; every kind is an independent copy of the items it lists.
//
// Kinds:
//   NullTrace     no items; current() is kEmptyTransition, atEnd() always true
//   OneStepTrace  one item
//   MTSTrace      a contiguous array of items, the trace store's kind
//   ConcatTrace   two non-empty traces one after the other (trace_concat.h)
// Cursor protocol: rewind() puts the cursor on the first item; advance()
// moves it on and does nothing past the end; current() is the item under the
// cursor, kEmptyTransition once the cursor is past the end.
#pragma once

#include "base/object.h"
#include "pipeline/successor.h"

#include <cstddef>
#include <vector>

class Trace : public base::Object {
public:
    ~Trace() override = default;

    virtual void rewind() = 0;
    virtual void advance() = 0;
    virtual size_t length() const = 0;
    virtual Transition current() const = 0;
    virtual bool atEnd() const = 0;
};

using TraceRef = base::ObjectRef<Trace>;

class NullTrace : public Trace {
public:
    void rewind() override {}
    void advance() override {}
    size_t length() const override { return 0; }
    Transition current() const override { return kEmptyTransition; }
    bool atEnd() const override { return true; }
};

class OneStepTrace : public Trace {
public:
    // Pre: item outlives the trace.
    explicit OneStepTrace(Transition item) : item_(item) {}

    void rewind() override { past_ = false; }
    void advance() override { past_ = true; }
    size_t length() const override { return 1; }
    Transition current() const override { return past_ ? kEmptyTransition : item_; }
    bool atEnd() const override { return past_; }

private:
    Transition item_;
    bool past_ = false;
};

// Representation: the items in trace order and the cursor's position
// (items_.size() when past the end). Starts rewound.
class MTSTrace : public Trace {
public:
    // Pre: every item outlives the trace.
    explicit MTSTrace(std::vector<Transition> items) : items_(std::move(items)) {}

    void rewind() override { cursor_ = 0; }
    void advance() override {
        if (cursor_ < items_.size()) ++cursor_;
    }
    size_t length() const override { return items_.size(); }
    Transition current() const override { return cursor_ < items_.size() ? items_[cursor_] : kEmptyTransition; }
    bool atEnd() const override { return cursor_ == items_.size(); }

private:
    std::vector<Transition> items_;
    size_t cursor_ = 0;
};

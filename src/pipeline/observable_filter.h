// ObservableFilter: a pass-through filter with an observer around each put.
//
// The observer (not owned, set by the builder) decides before a put whether the
// item goes on at all, and after it what the put answers: put answers false
// without passing the item on when before is false, and otherwise after applied
// to the downstream result. With no observer the filter passes items through.
// The sorting filters are observers: before the expansion of a state they let
// it through, after it they release the successors they held back.
#pragma once

#include "pipeline/filter.h"

#include <cassert>

namespace pipeline {

template <typename Item>
class ObservableFilter : public AbstractFilter<Item, Item> {
public:
    class Observer {
    public:
        virtual ~Observer() = default;
        virtual bool before(Item* /*item*/) { return true; }
        virtual bool after(bool result) { return result; }
    };

    void setObserver(Observer* observer) { observer_ = observer; }
    Observer* getObserver() const { return observer_; }

    // Pre: connected.
    bool put(Item* item) override {
        assert(this->sink_ != nullptr);
        if (observer_ == nullptr) return this->sink_->put(item);
        if (!observer_->before(item)) return false;
        return observer_->after(this->sink_->put(item));
    }

private:
    Observer* observer_ = nullptr;
};

}  // namespace pipeline

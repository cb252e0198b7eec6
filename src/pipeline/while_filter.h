// While: offers each item to several sinks in turn.
//
// connect appends a sink (not owned) to the list. put offers the item to the
// sinks in the order of connection and stops at the first that refuses; it
// answers true only when every sink accepted (so also with no sinks).
#pragma once

#include "pipeline/filter.h"

#include <vector>

namespace pipeline {

template <typename Item>
class While : public Filter<Item, Item> {
public:
    void connect(Sink<Item>* sink) override { sinks_.push_back(sink); }

    bool put(Item* item) override {
        for (Sink<Item>* sink : sinks_) {
            if (!sink->put(item)) return false;
        }
        return true;
    }

    const std::vector<Sink<Item>*>& getSinks() const { return sinks_; }

private:
    std::vector<Sink<Item>*> sinks_;
};

}  // namespace pipeline

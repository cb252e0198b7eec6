#include "explore/trace_path.h"

#include "runtime/symbolic_state.h"

#include <utility>

Path::Path(base::ObjectRef<Path> predecessor, Transition transition, SymbolicState* state)
    : predecessor_(std::move(predecessor)), transition_(transition), state_(state) {}

Path::~Path() {
    if (state_ != nullptr) state_->release();
}

void Path::destroy() {
    PathRef chain = std::move(predecessor_);
    delete this;
    // Each step taken off the chain has no predecessor any more when its count
    // reaches zero, so its own destroy does not walk further.
    while (chain && chain->getReferenceCount() == 1) {
        PathRef previous = std::move(chain->predecessor_);
        chain.reset();
        chain = std::move(previous);
    }
}

size_t Path::length() const {
    size_t steps = 1;
    for (const Path* p = predecessor_.get(); p != nullptr; p = p->predecessor_.get()) ++steps;
    return steps;
}

Path* Path::linkForward(Path* last) {
    Path* step = last;
    last->next_ = nullptr;
    while (Path* previous = step->predecessor_.get()) {
        previous->next_ = step;
        step = previous;
    }
    return step;
}

void clearPathList(PathList& list) { list.clear(); }

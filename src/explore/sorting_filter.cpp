#include "explore/sorting_filter.h"

#include "runtime/intern_table.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// A filter destroyed with a full buffer (an exception during an expansion)
// gives the buffered states back.
template <typename E>
void releaseBuffered(std::vector<E>& buffer) {
    for (E& e : buffer) {
        if (e.state != nullptr) e.state->release();
    }
    buffer.clear();
}

Transition keep(Transition t) { return t == nullptr ? nullptr : intern(t); }

}  // namespace

// --- CostSortingFilter -----------------------------------------------------------------------

CostSortingFilter::~CostSortingFilter() { releaseBuffered(buffer_); }

void CostSortingFilter::setProperty(const char* key, void* value) {
    if (key == pipeline::keys::kPruning) cost_ = pipeline::read<pipeline::keys::kPruning>(value);
}

bool CostSortingFilter::put(Successor* successor) {
    SymbolicState* state = successor->state;
    try {
        if (cost_ == nullptr) throw Bug("CostSortingFilter: no cost function");
        const int32_t cost = cost_(state);
        const auto tieBreaker = static_cast<int32_t>(lrand48());
        buffer_.push_back(Entry{cost, tieBreaker, state, keep(successor->transition), successor->attachment});
    } catch (...) {
        if (state != nullptr) state->release();
        throw;
    }
    return true;
}

bool CostSortingFilter::after(bool result) {
    std::sort(buffer_.begin(), buffer_.end(), [](const Entry& a, const Entry& b) {
        return a.cost != b.cost ? a.cost < b.cost : a.tieBreaker < b.tieBreaker;
    });
    // Entries leave the buffer one by one, so that an exception downstream
    // leaves only the states not yet passed on to the destructor.
    while (!buffer_.empty()) {
        Entry& e = buffer_.back();
        Successor successor(e.state, e.transition, std::move(e.attachment));
        buffer_.pop_back();
        sink_->put(&successor);
    }
    return result;
}

// --- RandomSortingFilter ---------------------------------------------------------------------

RandomSortingFilter::~RandomSortingFilter() { releaseBuffered(buffer_); }

bool RandomSortingFilter::put(Successor* successor) {
    try {
        buffer_.emplace_back(successor->state, keep(successor->transition), successor->attachment);
    } catch (...) {
        if (successor->state != nullptr) successor->state->release();
        throw;
    }
    return true;
}

bool RandomSortingFilter::after(bool) {
    const size_t n = buffer_.size();
    for (size_t i = 1; i < n; ++i) {
        const auto r = static_cast<size_t>(lrand48()) % (i + 1);
        if (r != i) std::swap(buffer_[i], buffer_[r]);
    }
    // Passed on from the front; the states leave the buffer as they go.
    for (size_t i = 0; i < n; ++i) {
        Successor successor = std::move(buffer_[i]);
        buffer_[i].state = nullptr;
        sink_->put(&successor);
    }
    buffer_.clear();
    return true;
}

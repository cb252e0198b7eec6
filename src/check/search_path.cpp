/*
 * Implements the depth-first search path as a stack of recycled entries that are also linked into
 * a hash table. push takes an entry from the spare list, fills it, links it on top and inserts it
 * into the table. unlinkTop undoes both links and recycles the entry, then optionally stores the
 * state in the passed list before releasing it.
 */
#include "check/search_path.h"

#include "base/hash.h"
#include "explore/passed_list.h"
#include "runtime/location.h"
#include "runtime/symbolic_state.h"

SearchPath::~SearchPath() {
    // Unlinking without storing releases each remaining state and moves every entry into spare_,
    // so the loop after it deletes every entry ever allocated.
    unlinkAll(false);
    for (PathEntry* entry : spare_) delete entry;
}

uint32_t SearchPath::hashDiscrete(const SymbolicState& state) {
    // The location pointer array is hashed as raw bytes, and that result seeds the hash of the
    // variable array; for example, 3 static entries on a 64-bit build make 24 location bytes.
    const auto locationBytes = static_cast<uint32_t>(sizeof(Location*) * static_cast<size_t>(state.getStaticCount()));
    const uint32_t seed = base::hashBytes(state.getLocations(), locationBytes, 0);
    const auto variableBytes = static_cast<uint32_t>(sizeof(int32_t) * static_cast<size_t>(state.getVariableCount()));
    return base::hashBytes(state.getVariables(), variableBytes, seed);
}

PathEntry* SearchPath::takeEntry() {
    if (spare_.empty()) return new PathEntry{};
    PathEntry* entry = spare_.back();
    spare_.pop_back();
    // Clears the chain link left from the entry's earlier table slot before insert links it again.
    entry->next = nullptr;
    return entry;
}

void SearchPath::push(SymbolicState* state, uint32_t hash, Transition transition, const ExpressionRef& attachment) {
    PathEntry* entry = takeEntry();
    entry->hash = hash;
    entry->state = state;
    entry->transition = transition;
    entry->attachment = attachment;
    entry->below = top_;
    top_ = entry;
    table_.insert(entry);
}

SymbolicState* SearchPath::topState() const { return top_ != nullptr ? top_->state : nullptr; }

void SearchPath::unlinkTop(bool store) {
    PathEntry* entry = top_;
    top_ = entry->below;
    table_.remove(entry);
    SymbolicState* state = entry->state;
    // The attachment is dropped now rather than when the spare is reused, so a spare entry holds
    // no counted reference.
    entry->attachment.reset();
    spare_.push_back(entry);
    if (store) {
        try {
            // If the passed list throws, the entry is already unlinked, so the state is released
            // here before the exception goes on.
            passed_->insert(state);
        } catch (...) {
            state->release();
            throw;
        }
    }
    state->release();
}

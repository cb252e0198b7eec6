/*
 * Maps edge sequences to kept conditions. Through the transparent Hash and Equal, lookups compare
 * a span directly against the stored vectors, while insert copies the span into a new key.
 */
#include "explore/priority_filter_conditions.h"

#include <cstdint>

size_t OutrankerConditions::Hash::operator()(std::span<const Edge* const> edges) const {
    uint64_t h = 0x9e3779b97f4a7c15ull;
    for (const Edge* e : edges) {
        // Each address is mixed into the running value with shifts, so the hash depends on the
        // order of the edges.
        h ^= reinterpret_cast<uintptr_t>(e) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    }
    return static_cast<size_t>(h);
}

const ExpressionRef* OutrankerConditions::find(std::span<const Edge* const> edges) const {
    auto it = map_.find(edges);
    return it != map_.end() ? &it->second : nullptr;
}

const ExpressionRef& OutrankerConditions::insert(std::span<const Edge* const> edges, ExpressionRef condition) {
    // A full map is emptied whole before inserting, so it holds at most kMaxEntries entries;
    // emplace keeps any existing entry for equal edges.
    if (map_.size() >= kMaxEntries) map_.clear();
    auto [it, inserted] = map_.emplace(std::vector<const Edge*>(edges.begin(), edges.end()), std::move(condition));
    return it->second;
}

// OutrankerConditions: the conditions under which every transition of a set
// is disabled (the conjunction of their disabled conditions), kept across
// states so that a priority filter with a partial order and clocks builds
// each conjunction once instead of for every state.
//
// Representation: a hash map from the set's edges (each transition's edges
// followed by a null, in batch order) to the condition. Lookups take the edges
// as a span, without making a key. The map is emptied when it reaches
// kMaxEntries (bounded memory) and when the System changes, since the keys
// are edge addresses of one System.
#pragma once

#include "runtime/edge.h"
#include "runtime/expression.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <span>
#include <unordered_map>
#include <vector>

class OutrankerConditions {
public:
    static constexpr size_t kMaxEntries = 4096;

    // The condition kept for these edges, or null.
    const ExpressionRef* find(std::span<const Edge* const> edges) const;
    // Keeps the condition for these edges; answers the kept copy.
    const ExpressionRef& insert(std::span<const Edge* const> edges, ExpressionRef condition);
    void clear() { map_.clear(); }
    size_t size() const { return map_.size(); }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::span<const Edge* const> edges) const;
        size_t operator()(const std::vector<const Edge*>& edges) const { return (*this)(std::span(edges)); }
    };
    struct Equal {
        using is_transparent = void;
        template <typename A, typename B>
        bool operator()(const A& a, const B& b) const {
            return std::equal(std::begin(a), std::end(a), std::begin(b), std::end(b));
        }
    };

    std::unordered_map<std::vector<const Edge*>, ExpressionRef, Hash, Equal> map_;
};

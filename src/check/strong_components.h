// The strongly connected components of a directed graph (Tarjan's algorithm,
// without recursion, so deep graphs do not exhaust the stack).
//
// The graph is given by its node count n (nodes 0 .. n-1), degree(v), the
// number of edges leaving v, and target(v, i), the node edge i of v leads to.
// The answer numbers the component of every node; two nodes share a number
// exactly when each reaches the other. Components are numbered in the order
// they are completed, so an edge between components leads to a lower number.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

template <typename Degree, typename Target>
std::vector<int32_t> strongComponents(int32_t n, Degree degree, Target target) {
    std::vector<int32_t> order(size_t(n), -1), low(size_t(n), 0), component(size_t(n), -1);
    std::vector<int32_t> stack;
    std::vector<std::pair<int32_t, size_t>> calls;  // node, next edge
    int32_t counter = 0, components = 0;
    auto enter = [&](int32_t v) {
        order[size_t(v)] = low[size_t(v)] = counter++;
        stack.push_back(v);
        calls.emplace_back(v, 0);
    };
    for (int32_t root = 0; root < n; ++root) {
        if (order[size_t(root)] != -1) continue;
        enter(root);
        while (!calls.empty()) {
            const int32_t v = calls.back().first;
            const size_t next = calls.back().second;
            if (next < size_t(degree(v))) {
                ++calls.back().second;
                const int32_t w = target(v, next);
                if (order[size_t(w)] == -1) {
                    enter(w);
                } else if (component[size_t(w)] == -1) {
                    low[size_t(v)] = std::min(low[size_t(v)], order[size_t(w)]);
                }
                continue;
            }
            calls.pop_back();
            if (low[size_t(v)] == order[size_t(v)]) {
                int32_t w = -1;
                do {
                    w = stack.back();
                    stack.pop_back();
                    component[size_t(w)] = components;
                } while (w != v);
                ++components;
            }
            if (!calls.empty()) {
                const int32_t parent = calls.back().first;
                low[size_t(parent)] = std::min(low[size_t(parent)], low[size_t(v)]);
            }
        }
    }
    return component;
}

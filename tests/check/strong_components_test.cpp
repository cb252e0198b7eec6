// Strongly connected components against an independent reference: on random
// directed graphs two nodes share a component exactly when each reaches the
// other in the transitive closure (Floyd-Warshall over booleans), and an
// edge between components leads to a lower component number.
#include "check/strong_components.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using Graph = std::vector<std::vector<int32_t>>;

std::vector<int32_t> componentsOf(const Graph& graph) {
    return strongComponents(
        static_cast<int32_t>(graph.size()), [&](int32_t v) { return graph[size_t(v)].size(); },
        [&](int32_t v, size_t i) { return graph[size_t(v)][i]; });
}

// A node alone gets component 0, with or without a self-loop. In the chain 0 -> 1 -> 2, node 2 is
// numbered 0 and node 0 is numbered 2, so each edge leads to a lower number.
TEST(StrongComponents, SmallGraphs) {
    EXPECT_TRUE(componentsOf({}).empty());
    EXPECT_EQ(componentsOf({{}}), (std::vector<int32_t>{0}));
    EXPECT_EQ(componentsOf({{0}}), (std::vector<int32_t>{0})) << "a self-loop";
    const std::vector<int32_t> chain = componentsOf({{1}, {2}, {}});
    EXPECT_EQ(chain, (std::vector<int32_t>{2, 1, 0})) << "a chain: each node alone, the last completed first";
    // Nodes 0, 1 and 2 form the cycle 0 -> 1 -> 2 -> 0, and node 3 hangs off it through the edge 2
    // -> 3, so only node 3 stands apart.
    const std::vector<int32_t> loop = componentsOf({{1}, {2}, {0, 3}, {}});
    EXPECT_EQ(loop[0], loop[1]);
    EXPECT_EQ(loop[1], loop[2]);
    EXPECT_NE(loop[2], loop[3]);
}

TEST(StrongComponents, RandomGraphsAgreeWithTheTransitiveClosure) {
    // The fixed seed keeps all 200 rounds reproducible. Random endpoints may produce self-loops
    // and duplicate edges, which strongComponents must tolerate.
    std::mt19937 random(42);
    for (int round = 0; round < 200; ++round) {
        const int n = std::uniform_int_distribution<int>(1, 12)(random);
        const int edges = std::uniform_int_distribution<int>(0, 2 * n)(random);
        Graph graph(static_cast<size_t>(n));
        std::vector<std::vector<bool>> reaches(size_t(n), std::vector<bool>(size_t(n), false));
        // Reachability starts out reflexive, so every node shares a component with itself even
        // when it has no self-loop.
        for (int v = 0; v < n; ++v) reaches[size_t(v)][size_t(v)] = true;
        for (int e = 0; e < edges; ++e) {
            const int from = std::uniform_int_distribution<int>(0, n - 1)(random);
            const int to = std::uniform_int_distribution<int>(0, n - 1)(random);
            graph[size_t(from)].push_back(to);
            reaches[size_t(from)][size_t(to)] = true;
        }
        // The intermediate node k must be the outer loop. Only then does reaches hold every path
        // whose inner nodes are all below k + 1 after step k.
        for (int k = 0; k < n; ++k) {
            for (int i = 0; i < n; ++i) {
                for (int j = 0; j < n; ++j) {
                    if (reaches[size_t(i)][size_t(k)] && reaches[size_t(k)][size_t(j)])
                        reaches[size_t(i)][size_t(j)] = true;
                }
            }
        }
        const std::vector<int32_t> component = componentsOf(graph);
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                const bool mutual = reaches[size_t(i)][size_t(j)] && reaches[size_t(j)][size_t(i)];
                EXPECT_EQ(component[size_t(i)] == component[size_t(j)], mutual) << i << ", " << j;
            }
            // An edge within a component gives equal numbers, so GE rather than GT is the
            // condition that holds for every edge.
            for (int32_t w : graph[size_t(i)]) EXPECT_GE(component[size_t(i)], component[size_t(w)]);
        }
    }
}

}  // namespace

// DistanceAnalysis: a static estimate, for every edge and location of the
// static processes of a compiled System, of how far it lies from a state that
// satisfies a target expression. The estimates order the search by distance
// ("#dist", DistanceFilter) and prune transitions that cannot lead towards
// the target.
//
// Representation: indexes built once from the System (the edges that write
// and that read each variable, the edges that send and that receive on each
// channel), the weights of the ORVELT_DIST_* switches, and a counted handle to
// the System. The distances and the statically-reached flags are written into
// the System's Edges and Locations (Edge::distance, Location distance and
// reached flag), where they stay until the next analysis of the System.
//
// Distances are int32: kInfinite means no path to the target; sums saturate
// at kSaturated, so a long path is never mistaken for none.
//
// The propagation runs backwards from the target: an edge into a target
// location, or an edge that writes a variable the target reads, is at
// distance 1; an edge into the source of an edge at distance a is at a + the
// edge weight; an edge of another process that writes a variable an edge at a
// reads, or that synchronises with it, pays the process cost. Relaxation is
// iterative (an explicit work list): deep models do not exhaust the stack.
// Edges that cannot fire statically (their source is not reached, or no
// partner for their channel exists) are never relaxed.
//
// Owner: DistanceFilter, one analysis per initialise. Single-threaded; the
// model must not be explored by another search while the analysis writes it.
#pragma once

#include "base/environment_switches.h"
#include "runtime/system.h"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <set>
#include <utility>
#include <vector>

class Edge;
class Expression;
class Location;
class Process;
class Variable;

namespace distance {

inline constexpr int32_t kInfinite = 2147483647;
inline constexpr int32_t kSaturated = 2147483646;

// a + w, infinite when a is infinite, kSaturated when the 32-bit sum wraps
// below a or reaches infinite (so a negative weight never lowers a distance).
int32_t saturatedPlus(int32_t a, int32_t w);

}  // namespace distance

class DistanceAnalysis {
public:
    // Reads the weights, indexes the System's static processes and computes
    // the statically-reached locations.
    DistanceAnalysis(System& system, const base::EnvironmentSwitches& switches);
    DistanceAnalysis(const DistanceAnalysis&) = delete;
    DistanceAnalysis& operator=(const DistanceAnalysis&) = delete;

    // Computes every distance towards the target. True when the target was
    // seeded (it reads a location of a static process, or a variable some
    // edge writes); the distances are then usable for pruning. False leaves
    // every distance infinite: the target gives no hint, and pruning with it
    // would cut every path.
    bool analyse(const Expression& target);
    // The dependency graph in the graphviz format (distance_graph.cpp).
    void writeGraph(std::ostream& out) const;

    // Whether the edge can fire in the static over-approximation: its source
    // is reached and it has no channel, or a partner for one of them.
    bool canFire(const Edge& edge) const;
    // a + process weight + location weight * |L| + edge-count weight * |E|,
    // each addition saturating.
    int32_t processCost(int32_t a, const Process& process) const;

private:
    // Edges by identity.
    using EdgeSet = std::set<Edge*>;
    using Step = std::pair<Edge*, int32_t>;

    void indexEdge(Edge& edge);
    void indexExpression(const Expression* x, Edge& edge);
    void computeReached();
    bool partnerReached(const std::map<int32_t, EdgeSet>& partners, int32_t channel, const Process* own) const;
    // Relaxes the edge with distance a and everything that follows from it.
    void relax(Edge& edge, int32_t a);
    // The relaxations that one improved edge (distance a) asks for, in order.
    void followUps(const Edge& edge, int32_t a, std::vector<Step>& steps) const;
    void propagateReads(const Expression* x, const Process& process, int32_t a, std::vector<Step>& steps) const;
    bool skipped(const Variable* variable) const;
    bool isBroadcast(int32_t channel) const;
    Process& processAt(int32_t index) const { return *system_->getProcess(index); }

    std::map<const Variable*, EdgeSet> writers_;
    std::map<const Variable*, EdgeSet> readers_;
    std::map<int32_t, EdgeSet> senders_;
    std::map<int32_t, EdgeSet> receivers_;
    int32_t edgeWeight_;
    int32_t processWeight_;
    int32_t locationWeight_;
    int32_t edgeCountWeight_;
    bool analyseClocks_;
    SystemRef system_;
    int32_t processCount_;
    std::vector<Step> work_;
};

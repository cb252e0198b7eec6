/*
 * Estimates, for each edge and location of a compiled System, how far it lies from states
 * satisfying a target, and writes the estimates into the Edges and Locations themselves. The
 * constructor indexes every edge by the variables it reads and writes and by the channels it sends
 * or receives on. It then clears the reached flags and marks the statically reachable locations
 * with a breadth-first pass, which must happen before analyse because canFire depends on those
 * flags. analyse resets every distance to infinite and seeds distance 1 on the edges into target
 * locations and on the writers of variables the target reads. relax then spreads distances
 * backwards through a work list via followUps and propagateReads.
 */
#include "check/distance_analysis.h"

#include "runtime/channel_table.h"
#include "runtime/clock_variable.h"
#include "runtime/edge.h"
#include "runtime/expression.h"
#include "runtime/location.h"
#include "runtime/location_variable.h"
#include "runtime/process.h"

#include <algorithm>
#include <deque>

namespace distance {

// The sum is taken in uint32 so overflow wraps instead of being undefined. Examples: a =
// 2147483640 and w = 10 wrap below a and give kSaturated. a = 5 and w = -3 give 2, which is below
// a, so also kSaturated. A kSaturated input plus 1 reaches kInfinite and stays kSaturated.
int32_t saturatedPlus(int32_t a, int32_t w) {
    if (a == kInfinite) return kInfinite;
    const auto sum = static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(w));
    return sum < a || sum == kInfinite ? kSaturated : sum;
}

}  // namespace distance

using distance::kInfinite;
using distance::saturatedPlus;

DistanceAnalysis::DistanceAnalysis(System& system, const base::EnvironmentSwitches& switches)
    : edgeWeight_(switches.distEdge),
      processWeight_(switches.distProc),
      locationWeight_(switches.distProcL),
      edgeCountWeight_(switches.distProcE),
      analyseClocks_(switches.distClocks),
      system_(&system),
      processCount_(system.getProcessCount()) {
    // All edges must be indexed before computeReached runs, because canFire looks up partners in
    // senders_ and receivers_. Null locations are skipped.
    for (int32_t p = 0; p < processCount_; ++p) {
        Process& process = processAt(p);
        for (const EdgeRef& edge : process.getEdges()) indexEdge(*edge);
        for (Location* location : process.getLocations()) {
            if (location != nullptr) location->setReached(false);
        }
    }
    computeReached();
}

// Null variables are always skipped. Clock variables are skipped unless clock analysis is switched
// on, so clocks then never enter writers_ or readers_.
bool DistanceAnalysis::skipped(const Variable* variable) const {
    return variable == nullptr || (!analyseClocks_ && dynamic_cast<const ClockVariable*>(variable) != nullptr);
}

bool DistanceAnalysis::isBroadcast(int32_t channel) const {
    // The channel number is range-checked against 1..getChannelCount() before the table lookup.
    // Out-of-range numbers count as not broadcast.
    return channel >= 1 && channel <= getChannelCount() && getChannel(channel).broadcast;
}

// Adds the edge to the writer set and reader set of each variable the expression touches. The sets
// make repeated ids and repeated calls harmless.
void DistanceAnalysis::indexExpression(const Expression* x, Edge& edge) {
    if (x == nullptr) return;
    for (int32_t id : x->writes) {
        const Variable* v = system_->getVariable(id);
        if (!skipped(v)) writers_[v].insert(&edge);
    }
    for (int32_t id : x->reads) {
        const Variable* v = system_->getVariable(id);
        if (!skipped(v)) readers_[v].insert(&edge);
    }
}

void DistanceAnalysis::indexEdge(Edge& edge) {
    indexExpression(edge.getDataGuard(), edge);
    // The clock guard is indexed only when clocks are analysed, whereas the data guard, sync and
    // update are always indexed.
    if (analyseClocks_) indexExpression(edge.getGuard(), edge);
    indexExpression(edge.getSync(), edge);
    indexExpression(edge.getUpdate(), edge);
    // A positive number c means the edge sends on c; a negative number means it receives on -c.
    // Channel 0 is indexed in neither map.
    for (int32_t c : edge.getChannels()) {
        if (c > 0) senders_[c].insert(&edge);
        if (c < 0) receivers_[-c].insert(&edge);
    }
}

// Succeeds only for an edge of another process whose source location is already reached. A channel
// with no entry in the map gives false.
bool DistanceAnalysis::partnerReached(const std::map<int32_t, EdgeSet>& partners, int32_t channel,
                                      const Process* own) const {
    const auto entry = partners.find(channel);
    if (entry == partners.end()) return false;
    return std::any_of(entry->second.begin(), entry->second.end(), [own](const Edge* partner) {
        return partner->getProcess() != own && partner->getSource() != nullptr && partner->getSource()->isReached();
    });
}

// An edge without channels fires once its source is reached. Otherwise one channel suffices: 0
// always works, a broadcast send needs no receiver, a plain send needs a reached receiver
// elsewhere, and a receive needs a reached sender elsewhere.
bool DistanceAnalysis::canFire(const Edge& edge) const {
    if (edge.getSource() == nullptr || !edge.getSource()->isReached()) return false;
    const std::set<int32_t>& channels = edge.getChannels();
    if (channels.empty()) return true;
    return std::any_of(channels.begin(), channels.end(), [&](int32_t c) {
        if (c == 0) return true;
        if (c > 0) return isBroadcast(c) || partnerReached(receivers_, c, edge.getProcess());
        return partnerReached(senders_, -c, edge.getProcess());
    });
}

// Breadth first from the initial locations; edges that cannot fire yet wait
// until a pass over them finds a partner reached meanwhile.
void DistanceAnalysis::computeReached() {
    std::deque<Location*> queue;
    std::vector<EdgeRef> pending;
    for (int32_t p = 0; p < processCount_; ++p) {
        if (Location* initial = processAt(p).getInitialLocation()) queue.push_back(initial);
    }
    // Each outer round first drains the queue, then retries the pending edges, because locations
    // reached in that round may have given them partners. The loop ends when a retry fires no
    // edge.
    while (!queue.empty()) {
        while (!queue.empty()) {
            Location* location = queue.front();
            queue.pop_front();
            // A location can be queued more than once; only the first pop marks it and expands its
            // outgoing edges.
            if (location->isReached()) continue;
            location->setReached(true);
            const Process& process = processAt(location->getProcessIndex());
            for (const EdgeRef& edge : process.getOutgoing(location->getLocalIndex())) {
                if (canFire(*edge)) {
                    queue.push_back(edge->getTarget());
                } else {
                    pending.push_back(edge);
                }
            }
        }
        std::vector<EdgeRef> waiting;
        for (const EdgeRef& edge : pending) {
            if (canFire(*edge)) {
                queue.push_back(edge->getTarget());
            } else {
                waiting.push_back(edge);
            }
        }
        pending.swap(waiting);
    }
}

// Example: with process weight 2, location weight 1, edge-count weight 1, and a process of 3
// locations and 4 edges, a = 5 gives 7, then 10, then 14. Each product is formed in uint32 before
// the saturating addition.
int32_t DistanceAnalysis::processCost(int32_t a, const Process& process) const {
    const auto locations = static_cast<uint32_t>(process.getLocations().size());
    const auto edges = static_cast<uint32_t>(process.getEdges().size());
    int32_t cost = saturatedPlus(a, processWeight_);
    cost = saturatedPlus(cost, static_cast<int32_t>(static_cast<uint32_t>(locationWeight_) * locations));
    return saturatedPlus(cost, static_cast<int32_t>(static_cast<uint32_t>(edgeCountWeight_) * edges));
}

// Every distance is reset first, so nothing from an earlier analysis of the same System survives.
bool DistanceAnalysis::analyse(const Expression& target) {
    for (int32_t p = 0; p < processCount_; ++p) {
        Process& process = processAt(p);
        for (Location* location : process.getLocations()) {
            if (location != nullptr) location->setDistance(kInfinite);
        }
        for (const EdgeRef& edge : process.getEdges()) edge->distance = kInfinite;
    }
    bool seeded = false;
    for (int32_t id : target.reads) {
        const Variable* v = system_->getVariable(id);
        // A location variable seeds the incoming edges of that location. A process index out of
        // range is skipped and does not count as a seed.
        if (const auto* at = dynamic_cast<const LocationVariable*>(v)) {
            if (at->getProcess() < 0 || at->getProcess() >= processCount_) continue;
            const Process& process = processAt(at->getProcess());
            for (const EdgeRef& edge : process.getIncoming(at->getLocation()->getLocalIndex())) relax(*edge, 1);
            // The seed counts even when the location has no incoming edges.
            seeded = true;
            continue;
        }
        // Variables nobody writes give no seed, nor do clocks when clocks are not analysed, since
        // they are absent from writers_.
        const auto written = writers_.find(v);
        if (written == writers_.end()) continue;
        // A copy: relaxing does not change the index, but keep the loop plain.
        const EdgeSet edges = written->second;
        for (Edge* edge : edges) relax(*edge, 1);
        seeded = true;
    }
    return seeded;
}

// Runs depth-first on the member work list, which is cleared at each call. An edge takes a
// distance only if that strictly lowers its current value and canFire holds, so edges that cannot
// fire keep the infinite value.
void DistanceAnalysis::relax(Edge& start, int32_t distance) {
    work_.clear();
    work_.emplace_back(&start, distance);
    std::vector<Step> steps;
    while (!work_.empty()) {
        const auto [edge, a] = work_.back();
        work_.pop_back();
        if (a >= edge->distance || !canFire(*edge)) continue;
        edge->distance = a;
        // The location keeps the best estimate of the edges leaving it.
        Location* source = edge->getSource();
        source->setDistance(std::min(source->getDistance(), a));
        steps.clear();
        followUps(*edge, a, steps);
        // Last pushed, first done: the follow-ups run in their listed order.
        work_.insert(work_.end(), steps.rbegin(), steps.rend());
    }
}

// Example with edge weight 1: an edge at a = 3 asks for every incoming edge of its source location
// at 4. The writers and sync partners in other processes are asked at the process cost instead.
void DistanceAnalysis::followUps(const Edge& edge, int32_t a, std::vector<Step>& steps) const {
    const Process& process = *edge.getProcess();
    const int32_t b = saturatedPlus(a, edgeWeight_);
    for (const EdgeRef& into : process.getIncoming(edge.getSource()->getLocalIndex()))
        steps.emplace_back(into.get(), b);
    const int32_t m = processCost(a, process);
    // The list includes the clock guard and the target's invariant. Clock variables in them are
    // still dropped by skipped() unless clock analysis is on.
    const Expression* const reading[] = {edge.getDataGuard(), edge.getGuard(), edge.getSync(), edge.getUpdate(),
                                         edge.getTarget()->getInvariant()};
    for (const Expression* x : reading) propagateReads(x, process, m, steps);
    // A receive follows the senders, and a plain send follows the receivers. Broadcast sends and
    // channel 0 follow no partner, and partner edges in the same process are left out.
    for (int32_t c : edge.getChannels()) {
        const std::map<int32_t, EdgeSet>* partners = nullptr;
        if (c < 0) partners = &senders_;
        if (c > 0 && !isBroadcast(c)) partners = &receivers_;
        if (partners == nullptr) continue;
        const auto entry = partners->find(c < 0 ? -c : c);
        if (entry == partners->end()) continue;
        for (Edge* partner : entry->second) {
            if (partner->getProcess() != &process) steps.emplace_back(partner, m);
        }
    }
}

// Every edge of another process that writes a variable read by x is asked for at processCost(a,
// process). Writers in the same process are not asked.
void DistanceAnalysis::propagateReads(const Expression* x, const Process& process, int32_t a,
                                      std::vector<Step>& steps) const {
    if (x == nullptr) return;
    const int32_t b = processCost(a, process);
    for (int32_t id : x->reads) {
        const Variable* v = system_->getVariable(id);
        if (skipped(v)) continue;
        const auto written = writers_.find(v);
        if (written == writers_.end()) continue;
        for (Edge* writer : written->second) {
            if (writer->getProcess() != &process) steps.emplace_back(writer, b);
        }
    }
}

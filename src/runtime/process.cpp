/*
 * Finalises a process after compilation. finalise always rebuilds the per-location edge lists and
 * channel sets. Unless skipAnalysis is set, it then marks loop entries by a depth-first walk and
 * runs two backward fixpoints over the edges: one spreads clock bounds from targets to sources,
 * the other spreads live variables. Both fixpoints read outgoing_, so buildEdgeLists must run
 * first. checkHybridClocks is called separately and needs extrapolation bounds already computed.
 */
#include "runtime/process.h"

#include "runtime/channel_table.h"
#include "runtime/location.h"
#include "runtime/system.h"

#include <cassert>

Process::Process(int32_t locationCount, std::string name)
    : locations_(static_cast<size_t>(locationCount), nullptr),
      outgoing_(static_cast<size_t>(locationCount)),
      incoming_(static_cast<size_t>(locationCount)),
      name_(std::move(name)) {}

void Process::accept(ModelVisitor& visitor) {
    // Empty slots are skipped. Locations are visited, then edges, then the process itself.
    for (Location* location : locations_) {
        if (location != nullptr) location->accept(visitor);
    }
    for (const EdgeRef& edge : edges_) edge->accept(visitor);
    visitor.visitProcess(this);
}

void Process::setChannel(std::vector<uint32_t>& set, int32_t channel) {
    if (set.empty()) set.assign((static_cast<size_t>(getChannelCount()) + 1 + 31) / 32, 0u);
    assert(channel >= 0);
    const auto word = static_cast<size_t>(channel >> 5);
    if (word >= set.size()) set.resize(word + 1, 0u);
    set[word] |= 1u << (channel & 31);
}

void Process::finalise(System& system, bool clockCopies, bool skipAnalysis) {
    buildEdgeLists();
    // skipAnalysis leaves the loop-entry flags, extrapolation bounds and live variables as they
    // were.
    if (skipAnalysis) return;
    markLoopEntries();
    computeMaximalConstants(system, clockCopies);
    computeLiveVariables(system);
}

void Process::checkHybridClocks(System& system) {
    // Fetched once and shared as a span by every location.
    const std::vector<Variable*> clockVariables = system.getClockVariables();
    for (Location* location : locations_) {
        if (location != nullptr) location->checkHybridClocks(system.getClockCount(), clockVariables, name_);
    }
    for (const EdgeRef& edge : edges_) edge->computeClockUse(system);
}

// Channel bits of the source location and the urgent edge lists, per edge.
void Process::buildEdgeLists() {
    for (Location* location : locations_) {
        if (location == nullptr) continue;
        // Cleared first so that a repeated finalise does not add to the old sets and lists.
        location->resetChannelSets();
        location->clearUrgentEdges();
    }
    for (auto& list : outgoing_) list.clear();
    for (auto& list : incoming_) list.clear();
    for (const EdgeRef& edge : edges_) {
        edge->setProcess(this);
        Location* source = edge->getSource();
        // An edge without a source belongs to no outgoing list but can still be incoming to its
        // target.
        if (source != nullptr) outgoing_[source->getLocalIndex()].push_back(edge);
        if (edge->getTarget() != nullptr) incoming_[edge->getTarget()->getLocalIndex()].push_back(edge);
        if (source == nullptr) continue;
        bool broadcast = false;
        bool urgent = false;
        // A negative number means receive and a positive one means send; 0 is ignored. Broadcast
        // channels mark the edge but stay out of the channel sets.
        for (int32_t f : edge->getChannels()) {
            if (f == 0) continue;
            const int32_t c = f < 0 ? -f : f;
            const ChannelEntry& entry = getChannel(c);
            urgent |= entry.urgent;
            if (entry.broadcast) {
                broadcast = true;
                continue;
            }
            if (f < 0) {
                source->getChannels().setReceive(c);
                if (entry.urgent) source->getUrgentChannels().setReceive(c);
            } else {
                source->getChannels().setSend(c);
                if (entry.urgent) source->getUrgentChannels().setSend(c);
            }
        }
        // Only the edge's first channel entry is tested for being a send.
        const bool onlySends = !edge->getChannels().empty() && *edge->getChannels().begin() > 0;
        // An urgent broadcast send goes to the broadcast list and an urgent edge without broadcast
        // goes to the urgent list. An urgent broadcast edge that fails onlySends goes to neither.
        if (broadcast && urgent && onlySends) {
            source->addUrgentBroadcastEdge(edge.get());
        } else if (!broadcast && urgent) {
            source->addUrgentEdge(edge.get());
        }
    }
}

// Depth-first walk from the initial location; an edge back to a location on
// the current path marks that location as a loop entry. Iterative (an explicit
// stack of (location, next outgoing edge)) so that long paths cannot exhaust
// the call stack; the visiting order is that of the recursive walk.
void Process::markLoopEntries() {
    if (initialLocation_ == nullptr) return;
    const size_t n = locations_.size();
    std::vector<uint8_t> onPath(n, 0);
    std::vector<uint8_t> done(n, 0);
    std::vector<std::pair<int32_t, size_t>> stack;
    auto enter = [&](int32_t l) {
        onPath[l] = 1;
        stack.emplace_back(l, 0);
    };
    enter(initialLocation_->getLocalIndex());
    while (!stack.empty()) {
        // next is incremented in place, so the frame resumes at the following edge after a child
        // finishes.
        auto& [l, next] = stack.back();
        const std::vector<EdgeRef>& out = outgoing_[l];
        // Once every outgoing edge is tried, the location leaves the path and is marked done, so
        // no location is entered twice.
        if (next == out.size()) {
            onPath[l] = 0;
            done[l] = 1;
            stack.pop_back();
            continue;
        }
        Location* target = out[next++]->getTarget();
        if (target == nullptr) continue;
        const int32_t t = target->getLocalIndex();
        // An edge back to a location on the current path closes a cycle there.
        if (onPath[t]) {
            target->setLoopEntry(true);
        } else if (!done[t]) {
            enter(t);
        }
    }
}

namespace {

// Runs step over every edge whose target changed in the last or in this pass
// until a pass changes nothing; step answers whether the source grew.
template <typename Step>
void fixpoint(const std::vector<EdgeRef>& edges, size_t n, Step step) {
    // Every location counts as changed at first, so the first pass steps every edge.
    std::vector<uint8_t> changedLast(n, 1);
    std::vector<uint8_t> changedThis(n, 0);
    for (;;) {
        std::fill(changedThis.begin(), changedThis.end(), 0);
        bool any = false;
        for (const EdgeRef& edge : edges) {
            if (edge->getSource() == nullptr || edge->getTarget() == nullptr) continue;
            const int32_t t = edge->getTarget()->getLocalIndex();
            // An edge is rerun only if its target grew in the last pass or earlier in this one.
            // Edges later in the order see this pass's growth at once.
            if (!changedLast[t] && !changedThis[t]) continue;
            if (step(*edge)) {
                changedThis[edge->getSource()->getLocalIndex()] = 1;
                any = true;
            }
        }
        if (!any) return;
        changedLast.swap(changedThis);
    }
}

}  // namespace

void Process::computeMaximalConstants(System& system, bool clockCopies) {
    for (Location* location : locations_) {
        if (location == nullptr) continue;
        // Each location first collects the bounds that it and its outgoing edges mention, through
        // the visitor.
        ExtrapolationInfo info;
        location->accept(info);
        for (const EdgeRef& edge : outgoing_[location->getLocalIndex()]) edge->accept(info);
        location->getExtrapolation().propagate(info);
    }
    fixpoint(edges_, locations_.size(), [&](Edge& edge) {
        ExtrapolationInfo& source = edge.getSource()->getExtrapolation();
        const ExtrapolationInfo& target = edge.getTarget()->getExtrapolation();
        // Clocks the edge writes are reset there, so the target's bounds for them do not flow back
        // to the source.
        const std::set<int32_t> resets = system.collectClocks(edge.getWrites());
        bool grew = source.mergeExcept(target, resets);
        if (clockCopies) {
            const std::set<int32_t> reads = system.collectClocks(edge.getReads());
            // With clockCopies, a copy of the target's bounds remapped from the reset and read
            // clocks is also merged into the source.
            if (!reads.empty()) grew |= source.propagate(ExtrapolationInfo::remap(target, resets, reads));
        }
        return grew;
    });
}

void Process::computeLiveVariables(System& system) {
    // Static processes are compiled before any instance: their ids are static.
    const size_t words = (static_cast<size_t>(system.getStaticVariableCount()) + 31) / 32;
    // One row of words per location, at its local index.
    std::vector<uint32_t> bits(locations_.size() * words, 0u);
    auto bitsOf = [&](const Location* l) { return bits.data() + static_cast<size_t>(l->getLocalIndex()) * words; };
    for (Location* location : locations_) {
        if (location == nullptr) continue;
        uint32_t* own = bitsOf(location);
        // The row starts with the variables already live, such as the invariant's reads, and then
        // gains the reads of each outgoing edge.
        location->getReadVariables(own, words);
        for (const EdgeRef& edge : outgoing_[location->getLocalIndex()])
            location->addReadVariables(edge->getReads(), own);
    }
    fixpoint(edges_, locations_.size(), [&](Edge& edge) {
        Location* source = edge.getSource();
        // The target's live variables that the edge does not write become live at the source.
        return source->addReadVariablesExcept(edge.getTarget()->getLiveVariables(), edge.getWrites(), bitsOf(source));
    });
}

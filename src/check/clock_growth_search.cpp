// Whether the observed clock x of a supremum grows without bound over the
// states that satisfy the condition p; see clock_growth_search.h.
//
// The search. Let B be the given floor (at least every constant of the model
// and the query) and W = B + 2. The model is explored with one change of
// bookkeeping: x is kept below W. Whenever x reaches W, a tick step (no
// model transition, no time) lowers it by one, and time may pass beyond
// x = W only after a tick (the delay is cut at x <= W). So a state of the
// search holds x~ = x - k, k the number of ticks since x was last written
// (or since the start); x is exact while x < B + 1, and from the first tick
// on x~ stays in [B + 1, W]. As x~ > B
// there, every guard, invariant and part of p that compares x with a
// constant (at most B) has the truth value it has on x itself, so the
// ticked system makes the same moves as the model. The clock's constant is
// W (so x~ is never abstracted); the other clocks keep their extrapolation,
// "#tau" is freed. A transition whose updates write x is an x-write: the
// search replays the updates of every transition on a scratch copy of its
// source that notes each clock write (functions included, conditional
// writes as they happen in that state); an x-write that lands above the
// window is shifted into it by a whole number of units (a bulk of ticks
// without time, never counted as time). A lower bound of x that falls
// across a step also counts as a write (only a write lowers it).
//
// The graph: the states of this search, deduplicated by EQUALITY of the
// discrete part and the zone (one zone per node; a federation is split), with
// an edge for every transition and tick that is not an x-write. Every node
// is then the extrapolation of the exact successor of each of its
// predecessors. The answer is Unbounded exactly when some strongly connected
// component contains a tick edge and a node that satisfies p (and, for an
// indexed clock, denotes x) is reachable from it along edges.
//
// Sound. Write v <= v' when v' simulates v (the extrapolation's simulation;
// it keeps x~ exact, as x~ <= W, its constant). Every valuation of a node is
// simulated by a valuation reached by a real run (extrapolation adds only
// simulated valuations, and simulation is kept by every step, ticks included,
// as tick guard and cut read x~ exactly). Let n lie on a cycle through a tick
// edge inside its component. Induction on N: every valuation of n is
// simulated by one reached by a run with at least N ticks since its last
// x-write. Going once round the cycle from a valuation of that kind adds a
// tick and no x-write, and as each node of the cycle is the extrapolation of
// the exact successor of the one before, the valuations of n coming back are
// simulated by runs with N + 1 ticks; the cycle's nodes are the same nodes,
// so this covers every valuation of n. Following the edges from n to a node
// that satisfies p keeps the tick count and adds no x-write. Between two
// ticks x~ climbs from B + 1 to W: one time unit. So for every N a run
// reaches a p-state after at least N - 1 time units without writing x: x is
// at least N - 1 there. The supremum is unbounded.
//
// Complete. Suppose p-states with arbitrarily large x are reachable. Take
// one with x > C + G + W, C the largest value an x-write gives and G the
// number of nodes of the graph, and the run to it with its ticks: after its
// last x-write more than G ticks happen. The graph's path that follows the
// run (each node holds the run's valuation: zones over-approximate) visits
// more than G nodes after the write with a tick between the first and the
// last visit of one repeated node: a cycle through a tick edge, and the p-node
// at the end is reachable from it without an x-write. The graph is finite
// (every clock has a finite constant, x~ <= W), so the search ends.
//
// Where x appears in a difference constraint, x~ would change the truth of
// that constraint: the caller does not ask then. The graph is explored
// breadth first; a tick that leads back to its own node (time passes without
// bound there) is such a cycle at once, so the search ends early when a
// p-node is reachable from one; so it does when a delay leaves x without
// upper bound in a p-state (the valuations before the delay have real
// counterparts with the same x~ that may take the same delay, as invariants
// and p read x only above its constants there). Progress is reported per
// node (when the
// search reports progress at all) and a stop request is honoured between
// nodes.
#include "check/clock_growth_search.h"

#include "base/exceptions.h"
#include "check/abstract_job.h"
#include "check/model_checker.h"
#include "check/search_path.h"
#include "check/strong_components.h"
#include "explore/state_release.h"
#include "pipeline/connectable_collection.h"
#include "pipeline/filter.h"
#include "pipeline/function_to_sink_adapter.h"
#include "pipeline/property_keys.h"
#include "pipeline/property_values.h"
#include "pipeline/stage_names.h"
#include "runtime/clock_bound_expr.h"
#include "runtime/edge.h"
#include "runtime/symbolic_state.h"
#include "runtime/system.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// x_k := x_k + delta in one zone: an integer shift keeps the zone closed and
// every bound's strictness. Pre: the zone is not empty.
void shiftZoneClock(dbm::zoneref_t& zone, uint32_t k, int32_t delta) {
    const uint32_t n = zone.getDimension();
    dbm::EncodedBound* m = zone.mutableMatrix();
    for (uint32_t j = 0; j < n; ++j) {
        if (j == k) continue;
        dbm::EncodedBound& row = m[size_t(k) * n + j];
        dbm::EncodedBound& column = m[size_t(j) * n + k];
        if (dbm::isFinite(row)) row += 2 * delta;
        if (dbm::isFinite(column)) column -= 2 * delta;
    }
}

// The loosest encoded bounds of clock k over the zones: lower (on x_0 - x_k)
// and upper (on x_k - x_0).
std::pair<dbm::EncodedBound, dbm::EncodedBound> loosestRangeOf(const dbm::fed_t& zones, uint32_t k) {
    std::pair<dbm::EncodedBound, dbm::EncodedBound> loosest{dbm::kMinBound, dbm::kMinBound};
    for (const dbm::zoneref_t& zone : zones) {
        loosest.first = std::max(loosest.first, zone.at(0, k));
        loosest.second = std::max(loosest.second, zone.at(k, 0));
    }
    return loosest;
}

struct GrowthEdge {
    int32_t target;
    bool tick;
};

struct GrowthNode {
    SymbolicState* state;  // one zone, deduplicated; owned
    std::vector<GrowthEdge> out;
};

class GrowthGraph;

// The stages of the search as one element for a broadcast.
class StageGroup : public pipeline::Connectable {
public:
    explicit StageGroup(pipeline::ConnectableCollection& stages) : stages_(stages) {}
    void setProperty(const char* key, void* value) override { stages_.setProperty(key, value); }

private:
    pipeline::ConnectableCollection& stages_;
};

// The stage between the successor and the delay stages: puts x into the
// window after an x-write that left it above (a bulk shift), and tells the
// graph whether x's lower bound fell or jumped.
class WindowEntryStage : public pipeline::AbstractFilter<Successor, Successor> {
public:
    explicit WindowEntryStage(GrowthGraph& graph) : graph_(graph) {}
    bool put(Successor* successor) override;

private:
    GrowthGraph& graph_;
};

// The stage after the delay stage: the cut x <= W, after the graph has seen
// whether the delay lets x grow without bound in a p-state.
class WindowCutStage : public pipeline::AbstractFilter<Successor, Successor> {
public:
    WindowCutStage(GrowthGraph& graph, uint32_t clock, int32_t top) : graph_(graph), clock_(clock), top_(top) {}
    bool put(Successor* successor) override;

private:
    GrowthGraph& graph_;
    uint32_t clock_;
    int32_t top_;
};

// A scratch state that notes every write of one clock.
class WriteProbe : public SymbolicState {
public:
    WriteProbe(System* system, uint32_t clock) : SymbolicState(system), clock_(static_cast<int32_t>(clock)) {}
    void resetClock(int32_t i, int32_t value) override {
        written = written || i == clock_;
        SymbolicState::resetClock(i, value);
    }
    void copyClock(int32_t i, int32_t j) override {
        written = written || i == clock_;
        SymbolicState::copyClock(i, j);
    }
    void setClockValue(int32_t i, double value) override {
        written = written || i == clock_;
        SymbolicState::setClockValue(i, value);
    }

    bool written = false;

private:
    int32_t clock_;
};

class GrowthGraph {
public:
    GrowthGraph(ModelChecker& checker, AbstractJob& job, size_t observed, int32_t clock, int32_t floor);
    ~GrowthGraph();
    GrowthGraph(const GrowthGraph&) = delete;
    GrowthGraph& operator=(const GrowthGraph&) = delete;

    ClockGrowth run();
    // WindowEntryStage: notes an x-write of the successor in flight and puts
    // x back into the window when it landed above.
    void enterWindow(SymbolicState& state);
    // WindowCutStage, before the cut: a delayed state in which p holds while x
    // has no upper bound answers at once.
    void noteDelay(const SymbolicState& state);

private:
    template <typename Stage>
    Stage* take(const char* name, bool required);
    void wire();
    bool collect(Successor* successor);
    int32_t intern(SymbolicState* node);
    void expand(int32_t node);
    bool writesClock(Transition transition);
    bool satisfiesCondition(const SymbolicState& node);
    void addEdge(int32_t from, GrowthEdge edge);
    void markPumped(int32_t node);
    bool pumpableReachesCondition();

    ModelChecker& checker_;
    AbstractJob& job_;
    System& system_;
    ExpressionRef condition_;
    ExpressionRef clockIndex_;  // null when the observed expression can denote only this clock
    uint32_t clock_;
    int32_t floor_;
    int32_t top_;

    pipeline::ConnectableCollection stages_;
    pipeline::Filter<SymbolicState, Successor>* transition_ = nullptr;
    pipeline::Filter<Successor, Successor>* delay_ = nullptr;
    std::vector<pipeline::Filter<Successor, Successor>*> chain_;

    std::vector<GrowthNode> nodes_;
    // Nodes known to be reachable from a tick self-loop without an x-write
    // (found while the graph grows, so an answer may come before the end).
    std::vector<bool> pumped_;
    bool pumpedCondition_ = false;
    std::unordered_multimap<uint32_t, int32_t> index_;
    int32_t source_ = -1;
    std::pair<dbm::EncodedBound, dbm::EncodedBound> sourceRange_{dbm::kMinBound, dbm::kMinBound};
    bool tickInFlight_ = false;
    bool writeInFlight_ = false;
    // As the search's progress stage: only once the host figures are known.
    bool reportProgress_;
    WriteProbe probe_;
};

bool WindowCutStage::put(Successor* successor) {
    SymbolicState& state = *successor->state;
    releasingOnThrow(state, [&] { graph_.noteDelay(state); });
    if (!state.zone.restrictBound(clock_, 0, dbm::boundLe(top_))) {
        state.release();
        return false;
    }
    return sink_->put(successor);
}

bool WindowEntryStage::put(Successor* successor) {
    graph_.enterWindow(*successor->state);
    return sink_->put(successor);
}

GrowthGraph::GrowthGraph(ModelChecker& checker, AbstractJob& job, size_t observed, int32_t clock, int32_t floor)
    : checker_(checker),
      job_(job),
      system_(*checker.system()),
      condition_(job.getExpression(0)),
      clock_(static_cast<uint32_t>(clock)),
      floor_(floor),
      top_(floor + 2),
      reportProgress_(checker.getOptions().progress),
      probe_(checker.system(), static_cast<uint32_t>(clock)) {
    const ExpressionRef expression = job.getExpression(observed);
    const auto* sup = dynamic_cast<const ClockSupExpr*>(expression.get());
    if (sup == nullptr || sup->getClocks().count(clock) == 0)
        throw Bug("The clock growth search needs an observed clock");
    if (sup->getClocks().size() > 1) clockIndex_ = sup->getClockExpression();
    wire();
}

GrowthGraph::~GrowthGraph() {
    for (GrowthNode& node : nodes_) node.state->release();
}

template <typename Stage>
Stage* GrowthGraph::take(const char* name, bool required) {
    pipeline::Connectable* made = checker_.getFilterConfiguration().create(name);
    stages_.add(made);
    auto* stage = dynamic_cast<Stage*>(made);
    if (stage == nullptr && required) throw Bug(std::string("The clock growth search needs the stage ") + name);
    return stage;
}

// transition -> copy -> successor -> window entry -> delay -> cut -> canonize
// -> extrapolation -> collect.
void GrowthGraph::wire() {
    using Step = pipeline::Filter<Successor, Successor>;
    transition_ = take<pipeline::Filter<SymbolicState, Successor>>(stage::kTransitionFilter, true);
    Step* copy = take<Step>(stage::kCopyFilter, true);
    Step* successor = take<Step>(stage::kSuccessorFilter, false);
    auto* entry = new WindowEntryStage(*this);
    stages_.add(entry);
    delay_ = take<Step>(stage::kDelayFilter, true);
    auto* cut = new WindowCutStage(*this, clock_, top_);
    stages_.add(cut);
    Step* canonize = take<Step>(stage::kCanonizeFilter, false);
    Step* extrapolation = take<Step>(stage::kExtrapolationFilter, false);
    auto* collector = new pipeline::FunctionToSinkAdapter<GrowthGraph, Successor>(this, &GrowthGraph::collect);
    stages_.add(collector);

    pipeline::Generator<Successor>* tail = transition_;
    for (Step* stage :
         {copy, successor, static_cast<Step*>(entry), delay_, static_cast<Step*>(cut), canonize, extrapolation}) {
        if (stage == nullptr) continue;
        tail->connect(stage);
        tail = stage;
    }
    tail->connect(collector);

    // One broadcast of the search settings to all stages, without a state
    // store: none of them is a list.
    StageGroup group(stages_);
    checker_.configureStage(group, false);
    pipeline::send<pipeline::keys::kJob>(group, &job_);
    stages_.initialise();
}

void GrowthGraph::enterWindow(SymbolicState& state) {
    if (tickInFlight_) return;
    // A looser lower bound than the source's: x went down, which only a
    // write does (guards only tighten it); the update replay sees it too.
    bool written = loosestRangeOf(state.zone, clock_).first > sourceRange_.first;
    dbm::fed_t entered(state.zone.getDimension());
    for (const dbm::zoneref_t& zone : state.zone) {
        const int32_t lowest = -dbm::constantOf(zone.at(0, clock_));
        dbm::zoneref_t z = zone;
        if (lowest >= top_) {
            shiftZoneClock(z, clock_, floor_ + 1 - lowest);
            written = true;
        }
        entered.addZone(z);
    }
    state.zone = entered;
    writeInFlight_ = written;
}

// Replays the transition's updates on a scratch copy of the source, as the
// successor stage applies them: every write of a clock, in a function too,
// goes through the state.
bool GrowthGraph::writesClock(Transition transition) {
    const SymbolicState& source = *nodes_[size_t(source_)].state;
    source.copyTo(probe_);
    probe_.zone = source.zone;
    probe_.written = false;
    try {
        system_.applyUpdates(probe_, const_cast<Edge* const*>(transition));
    } catch (const std::runtime_error&) {
        return true;  // the successor stage applied them; count it as a write all the same
    }
    return probe_.written;
}

bool GrowthGraph::collect(Successor* successor) {
    SymbolicState* state = successor->state;
    const bool write = !tickInFlight_ && source_ >= 0 && (writeInFlight_ || writesClock(successor->transition));
    writeInFlight_ = false;
    releasingOnThrow(*state, [&] {
        for (const dbm::zoneref_t& zone : state->zone) {
            dbm::zoneref_t unique = zone;
            unique.deduplicate();
            SymbolicState* node = state->cloneDiscrete();
            node->zone = dbm::fed_t(unique);
            const int32_t target = intern(node);
            if (source_ >= 0 && !write) addEdge(source_, GrowthEdge{target, tickInFlight_});
        }
    });
    state->release();
    return true;
}

int32_t GrowthGraph::intern(SymbolicState* node) {
    const uint32_t hash = SearchPath::hashDiscrete(*node) * 31u +
                          static_cast<uint32_t>(node->zone.firstZone().word() >> 4);
    const auto [first, last] = index_.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        const SymbolicState& other = *nodes_[size_t(it->second)].state;
        if (other.equalsDiscrete(*node) && other.zone.firstZone().word() == node->zone.firstZone().word()) {
            node->release();
            return it->second;
        }
    }
    const auto id = static_cast<int32_t>(nodes_.size());
    try {
        nodes_.push_back(GrowthNode{node, {}});
        pumped_.push_back(false);
        index_.emplace(hash, id);
    } catch (...) {
        if (nodes_.size() > size_t(id)) nodes_.pop_back();
        if (pumped_.size() > size_t(id)) pumped_.pop_back();
        node->release();
        throw;
    }
    return id;
}

void GrowthGraph::expand(int32_t id) {
    source_ = id;
    const SymbolicState& state = *nodes_[size_t(id)].state;
    sourceRange_ = loosestRangeOf(state.zone, clock_);
    if (reportProgress_) job_.progress();
    transition_->put(state.copy());
    // The tick: x~ = W becomes W - 1, then time may pass again.
    SymbolicState* ticked = state.copy();
    if (!ticked->zone.restrictBound(0, clock_, dbm::boundLe(-top_))) {
        ticked->release();
        return;
    }
    dbm::fed_t shifted(ticked->zone.getDimension());
    for (const dbm::zoneref_t& zone : ticked->zone) {
        dbm::zoneref_t z = zone;
        shiftZoneClock(z, clock_, -1);
        shifted.addZone(z);
    }
    ticked->zone = shifted;
    tickInFlight_ = true;
    Successor tick(ticked, kEmptyTransition);
    try {
        delay_->put(&tick);
    } catch (...) {
        tickInFlight_ = false;
        throw;
    }
    tickInFlight_ = false;
}

// A tick that leads back to its own node is a cycle through a tick edge: its
// node and everything reachable from it count at once.
void GrowthGraph::addEdge(int32_t from, GrowthEdge edge) {
    nodes_[size_t(from)].out.push_back(edge);
    if (pumped_[size_t(from)] || (edge.tick && edge.target == from)) markPumped(edge.target);
}

void GrowthGraph::markPumped(int32_t node) {
    std::vector<int32_t> todo{node};
    while (!todo.empty() && !pumpedCondition_) {
        const int32_t v = todo.back();
        todo.pop_back();
        if (pumped_[size_t(v)]) continue;
        pumped_[size_t(v)] = true;
        if (satisfiesCondition(*nodes_[size_t(v)].state)) pumpedCondition_ = true;
        for (const GrowthEdge& e : nodes_[size_t(v)].out) todo.push_back(e.target);
    }
}

// The successor's valuations are simulated by real ones with the same x~
// (and x >= x~); a delay that a valuation may take within the invariants and
// p, a real one may take too. So when p holds with x unbounded after the
// delay, x grows without bound in p-states.
void GrowthGraph::noteDelay(const SymbolicState& state) {
    if (pumpedCondition_ || state.zone.loosestUpperBound(clock_) != dbm::kInfinity) return;
    PooledState scratch{state.copy()};
    if (condition_->evaluate(*scratch.state) == 0) return;
    if (clockIndex_ && clockIndex_->evaluate(*scratch.state) != static_cast<int32_t>(clock_)) return;
    if (scratch.state->zone.loosestUpperBound(clock_) == dbm::kInfinity) pumpedCondition_ = true;
}

bool GrowthGraph::satisfiesCondition(const SymbolicState& node) {
    PooledState scratch{node.copy()};
    if (condition_->evaluate(*scratch.state) == 0) return false;
    return !clockIndex_ || clockIndex_->evaluate(*scratch.state) == static_cast<int32_t>(clock_);
}

bool GrowthGraph::pumpableReachesCondition() {
    const std::vector<int32_t> component = strongComponents(
        static_cast<int32_t>(nodes_.size()), [this](int32_t v) { return nodes_[size_t(v)].out.size(); },
        [this](int32_t v, size_t i) { return nodes_[size_t(v)].out[i].target; });
    std::vector<bool> ticking(nodes_.size(), false);
    for (size_t v = 0; v < nodes_.size(); ++v) {
        for (const GrowthEdge& e : nodes_[v].out) {
            if (e.tick && component[size_t(e.target)] == component[v]) ticking[size_t(component[v])] = true;
        }
    }
    std::vector<bool> seen(nodes_.size(), false);
    std::vector<int32_t> todo;
    for (size_t v = 0; v < nodes_.size(); ++v) {
        if (ticking[size_t(component[v])]) {
            seen[v] = true;
            todo.push_back(static_cast<int32_t>(v));
        }
    }
    while (!todo.empty()) {
        const int32_t v = todo.back();
        todo.pop_back();
        if (satisfiesCondition(*nodes_[size_t(v)].state)) return true;
        for (const GrowthEdge& e : nodes_[size_t(v)].out) {
            if (!seen[size_t(e.target)]) {
                seen[size_t(e.target)] = true;
                todo.push_back(e.target);
            }
        }
    }
    return false;
}

ClockGrowth GrowthGraph::run() {
    SymbolicState* given = job_.getStartState();
    SymbolicState* start = given != nullptr ? given->copy() : system_.makeInitialSymbolicState();
    start->tag = -1;
    source_ = -1;
    Successor first(start, kEmptyTransition);
    delay_->put(&first);
    for (size_t next = 0; next < nodes_.size() && !pumpedCondition_; ++next) {
        if (checker_.isStopRequested()) return ClockGrowth::Stopped;
        expand(static_cast<int32_t>(next));
    }
    if (pumpedCondition_) return ClockGrowth::Unbounded;
    return pumpableReachesCondition() ? ClockGrowth::Unbounded : ClockGrowth::Bounded;
}

// The checker's extrapolation information with the observed clock at W, every
// other clock that is never abstracted at W too (a constant above the model's
// serves), "#tau" freed; restored when the search ends.
class GrowthConstants {
public:
    GrowthConstants(ModelChecker& checker, int32_t clock, int32_t top)
        : info_(checker.extrapolationInfo()), saved_(info_) {
        for (int32_t c : info_.clocksAbove(top)) info_.setBounds(c, top);
        info_.setBounds(clock, top);
        if (checker.tauClock() != -1) info_.setBounds(checker.tauClock(), ExtrapolationInfo::kMinusInfinity);
    }
    ~GrowthConstants() { info_ = saved_; }
    GrowthConstants(const GrowthConstants&) = delete;
    GrowthConstants& operator=(const GrowthConstants&) = delete;

private:
    ExtrapolationInfo& info_;
    ExtrapolationInfo saved_;
};

}  // namespace

ClockGrowth observedClockGrowth(ModelChecker& checker, AbstractJob& job, size_t observed, int32_t clock,
                                int32_t floor) {
    if (checker.system() == nullptr) throw Bug("The clock growth search runs without a compiled model");
    const GrowthConstants constants(checker, clock, floor + 2);
    GrowthGraph graph(checker, job, observed, clock, floor);
    return graph.run();
}

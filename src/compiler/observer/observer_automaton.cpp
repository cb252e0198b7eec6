// The observer automaton: one location per cut of the chart, the edges that
// follow the chart, SKIP loops, cold-condition exits, prechart restarts,
// invariant-mode loops of lpmin and the error edges (see translator.h).
// Everything here runs while the observer template is the builder's open
// template, so names resolve from its scope outward.
#include <algorithm>
#include <stdexcept>

#include "compiler/observer/chart_shape.h"
#include "compiler/observer/translator.h"

using namespace VESK;

namespace observer {

namespace {

// Simregions are matched by number, not by content, so a copy held in another list counts as the
// same region.
bool holds(const std::vector<simregiondef_t>& list, const simregiondef_t& s) {
    return std::any_of(list.begin(), list.end(), [&](const simregiondef_t& r) { return r.number == s.number; });
}

}  // namespace

// Gives zero when no template is open. Otherwise it gives the number of locations declared so far,
// which is also the index the next declared location will receive; newLocationName and
// addErrorEdges rely on that.
int32_t Translator::observerLocationCount() const {
    return currentTemplate ? static_cast<int32_t>(currentTemplate->locations.size()) : 0;
}

// Indexes the open template's locations directly, so number must be below observerLocationCount().
bool Translator::isObserverLocationCommitted(int32_t number) const {
    return isCommitted(&currentTemplate->locations[static_cast<size_t>(number)]);
}

// Labels are looked up again from the observer's scope, where the chart's
// parameters and variables are the same bindings and its functions have
// been declared anew.
expression_t Translator::reboundToObserver(const expression_t& e) const {
    // A null expression is returned as it is instead of being rebound.
    return e.isNull() ? e : e.rebindToScope(currentTemplate->declarations.scope, scope_t());
}

// With a prechart, location 0 is lpmin, and lmin is declared later by newLocationName at the cut
// that completes the prechart. Without one, location 0 is lmin itself.
std::string Translator::initialLocationName() const { return chart().hasPrechart ? "lpmin" : "lmin"; }

// Number 0 is tested first because buildLocations resets lminNumber_ and lmaxNumber_ to 0 before
// they are known. Location 0 must keep its initial name. Any other location is named idN, for
// example 3 becomes "id3".
std::string Translator::locationName(int32_t n) const {
    if (n == 0) return initialLocationName();
    if (n == lminNumber_) return "lmin";
    if (n == lmaxNumber_) return "lmax";
    if (n == errNumber_) return "Err";
    return "id" + std::to_string(n);
}

// number is set before the caller's procState declares the location, so it is the index that
// location will get. A cut that is both complete and prechart-completing is named lmax, since
// isMax is tested first.
std::string Translator::newLocationName(bool isMin, bool isMax, int32_t& number) {
    number = observerLocationCount();
    if (isMax) {
        lmaxNumber_ = number;
        return "lmax";
    }
    if (isMin) {
        lminNumber_ = number;
        return "lmin";
    }
    return "id" + std::to_string(number);
}

// A region is enabled at cut c when it is not in c, is first in some line's list of remaining
// regions, and appears at no later position on any line. Example: line A gives [r1, r2] and line B
// gives [r2, r3]. The candidates are r1 and r2, but r2 is second on A, so only r1 is enabled. An
// empty result while regions remain means the orders contradict each other.
std::vector<simregiondef_t> Translator::enabledSimregions(const cutdef_t& c) const {
    std::vector<simregiondef_t> rest;
    for (const simregiondef_t& s : simregions_) {
        if (!holds(c.simregions, s)) rest.push_back(s);
    }
    std::vector<std::vector<simregiondef_t>> perLine;
    for (const instancelinedef_t& line : chart().instanceLines) perLine.push_back(selectSimregionsFor(line, rest));
    std::vector<simregiondef_t> candidates;
    for (const auto& regions : perLine) {
        if (!regions.empty() && !holds(candidates, regions.front())) candidates.push_back(regions.front());
    }
    // A candidate is blocked when another remaining region precedes it on some line.
    auto blocked = [&](const simregiondef_t& s) {
        for (const auto& regions : perLine) {
            for (size_t i = 1; i < regions.size(); ++i) {
                if (regions[i].number == s.number) return true;
            }
        }
        return false;
    };
    std::erase_if(candidates, blocked);
    // While any prechart region is enabled, the main-chart regions wait, so the prechart is
    // completed before the main chart starts.
    if (std::any_of(candidates.begin(), candidates.end(), [](const simregiondef_t& s) { return s.prechartFlag(); })) {
        std::erase_if(candidates, [](const simregiondef_t& s) { return !s.prechartFlag(); });
    }
    // After this filter, either every enabled region lacks a message or every one has one.
    // commitIfImmediate relies on this by testing only the first region.
    if (std::any_of(candidates.begin(), candidates.end(), [](const simregiondef_t& s) { return !s.hasMessage(); })) {
        std::erase_if(candidates, [](const simregiondef_t& s) { return s.hasMessage(); });
    }
    return candidates;
}

// Declares location 0 and maps the empty cut to it. exploreCut then declares the locations of all
// other cuts depth-first. The final unlabelled edge from lmax restarts observation, and committing
// lmax makes that restart happen without delay.
void Translator::buildLocations() {
    lminNumber_ = 0;
    lmaxNumber_ = 0;
    const std::string name0 = initialLocationName();
    procState(name0.c_str(), false, false);
    procStateInit(name0.c_str());
    // Entry 0 must exist before exploreCut runs, because exploreCut looks up its source cut in
    // cuts_.
    cuts_[0] = CutEntry{cutdef_t(), 0};
    cutdef_t empty;
    exploreCut(empty);
    procEdgeBegin("lmax", name0.c_str(), false, "SKIP");
    procEdgeEnd(nullptr, nullptr);
    procStateCommit("lmax");
}

// Commits the source location when the region being taken is the first enabled one and has no
// message. Conditions and updates then fire before anything else moves. This happens only when the
// target cut is new.
void Translator::commitIfImmediate(int32_t source, const simregiondef_t& s,
                                   const std::vector<simregiondef_t>& enabled) {
    if (!enabled.empty() && enabled.front().number == s.number && !s.hasMessage()) {
        procStateCommit(locationName(source).c_str());
    }
}

// Post: c holds the same simregions as before the call.
void Translator::exploreCut(cutdef_t& c) {
    // A complete cut enables nothing, so lmax gets no forward edges here.
    if (c.simregions.size() == simregions_.size()) return;
    const std::vector<simregiondef_t> enabled = enabledSimregions(c);
    if (enabled.empty()) throw UnsupportedChart("the orders of the chart contradict each other");
    // sameCut reads c by reference, so it matches the cut as it is at each call. Before the loop
    // that is the source cut; inside the loop it is the cut extended by s.
    auto sameCut = [&](const auto& entry) { return entry.second.cut.sameAs(c); };
    auto source = std::find_if(cuts_.begin(), cuts_.end(), sameCut);
    // Every cut reaching this point was registered by buildLocations or by the branch below before
    // recursing.
    if (source == cuts_.end()) throw std::runtime_error("Source not found");
    const int32_t sourceNumber = source->second.location;
    const std::string src = locationName(sourceNumber);
    for (const simregiondef_t& s : enabled) {
        // c is extended in place and restored by eraseSimregion at the end of each iteration,
        // which keeps the postcondition without copying cuts.
        c.simregions.push_back(s);
        std::string dst;
        auto known = std::find_if(cuts_.begin(), cuts_.end(), sameCut);
        // A cut reached through another order of the same regions already has a location. Only the
        // edge is added, so interleavings share locations.
        if (known != cuts_.end()) {
            dst = locationName(known->second.location);
        } else {
            commitIfImmediate(sourceNumber, s, enabled);
            const bool isMax = c.simregions.size() == simregions_.size();
            bool isMin = false;
            if (!isMax) {
                const std::vector<simregiondef_t> next = enabledSimregions(c);
                if (next.empty()) throw UnsupportedChart("the orders of the chart contradict each other");
                // Prechart regions sort first in enabledSimregions, so a non-prechart front means
                // no prechart region remains. A cut wholly in the prechart at that point completes
                // it and becomes lmin.
                isMin = !next.front().prechartFlag() && c.allInPrechart();
            }
            int32_t number = 0;
            dst = newLocationName(isMin, isMax, number);
            procState(dst.c_str(), false, false);
            // The new cut is registered before recursing so the recursive call finds its own
            // source. Edges are therefore emitted after the subtree below them.
            cuts_[static_cast<int32_t>(cuts_.size())] = CutEntry{c, number};
            exploreCut(c);
        }
        procEdgeBegin(src.c_str(), dst.c_str(), false, "SKIP");
        labelCutEdge(s);
        procEdgeEnd(nullptr, nullptr);
        c.eraseSimregion(s);
    }
}

// A condition's guard and an update's assignment are set first. A message then conjoins its guard
// and appends the sender/receiver reset, and the combined expressions are rebound once.
void Translator::labelCutEdge(const simregiondef_t& s) {
    if (!currentEdge) return;
    if (s.hasCondition()) currentEdge->guard = reboundToObserver(s.condition->label);
    if (s.hasUpdate()) currentEdge->assign = reboundToObserver(s.update->label);
    if (s.hasMessage()) {
        currentEdge->guard = reboundToObserver(conjoin(currentEdge->guard, messageGuard(*s.message)));
        currentEdge->sync = reboundToObserver(s.message->label);
        currentEdge->assign = reboundToObserver(sequence(currentEdge->assign, resetSenderReceiver()));
    }
}

// withReset takes effect only together with withGuard. The sync is set from the message label in
// every case.
void Translator::labelMessageEdge(const messagedef_t* m, bool withGuard, bool withReset) {
    if (!m || !currentEdge) return;
    if (withGuard) {
        currentEdge->guard = messageGuard(*m);
        if (withReset) currentEdge->assign = resetSenderReceiver();
    }
    currentEdge->sync = reboundToObserver(m->label);
}

// Channels are compared by the rendered text of their channel operand, so the sync direction does
// not matter.
bool Translator::containsChannel(const std::vector<expression_t>& list, const expression_t& sync) {
    const std::string text = channelOperand(sync).render();
    return std::any_of(list.begin(), list.end(),
                       [&](const expression_t& y) { return channelOperand(y).render() == text; });
}

// Collects one sync per distinct channel used on any process edge, with the process's parameters
// substituted. A channel indexed by a range-typed expression is expanded over the range's
// inclusive bounds. For example, c[i] with i over 0..2 gives c[0], c[1] and c[2], each keeping the
// edge's sync mode.
std::vector<expression_t> Translator::collectSystemChannels() {
    std::vector<expression_t> result;
    for (const instancedef_t& process : system.processList()) {
        if (!process.templ) continue;
        for (const edgedef_t& edge : process.templ->edges) {
            if (edge.sync.isNull()) continue;
            const expression_t a = substitutedCopy(edge.sync, process);
            const expression_t& channel = channelOperand(a);
            const type_t indexType = channel.operandCount() > 1 ? channel.operandAt(1).typeOf() : type_t();
            if (channel.operandCount() > 1 && !indexType.isNull() && indexType.hasKind(NK_RANGE)) {
                const auto [lower, upper] = indexType.bounds();
                const int32_t from = services_.evaluateConstant(lower);
                const int32_t to = services_.evaluateConstant(upper);
                for (int32_t v = from; v <= to; ++v) {
                    expression_t element = expression_t::makeBinaryNode(
                        NK_ARRAY, channel.operandAt(0), expression_t::makeInt(v), NO_SPAN, channel.typeOf());
                    expression_t y = expression_t::makeSync(element, a.syncMode());
                    if (!containsChannel(result, y)) result.push_back(y);
                }
            } else if (!containsChannel(result, a)) {
                result.push_back(a);
            }
        }
    }
    return result;
}

// Two messages form the same pair when both their source lines and their destination lines have
// equal process numbers. A null line is looked up under the empty name.
bool Translator::isNewSenderReceiverPair(const messagedef_t& m, const std::vector<const messagedef_t*>& list) {
    auto number = [this](const instancelinedef_t* line) {
        return processNumbers_[line ? line->binding.name() : std::string()];
    };
    return std::none_of(list.begin(), list.end(), [&](const messagedef_t* other) {
        return number(other->src) == number(m.src) && number(other->dst) == number(m.dst);
    });
}

// Every non-committed observer location gets one self-loop per observed system channel. The loop
// is guarded by the negated messageGuard of each distinct sender/receiver pair whose chart message
// uses that channel, so it lets unrelated traffic pass. The reset is added only when such a guard
// was added.
void Translator::addSkipLoops() {
    for (const expression_t& t : collectSystemChannels()) {
        const expression_t& ch = channelOperand(t);
        if (!isObservedChannel(ch)) continue;
        std::vector<const messagedef_t*> selected;
        for (const messagedef_t& m : chart().messages) {
            if (m.label.isNull()) continue;
            const std::string used = substitutedCopy(channelOperand(m.label), chartInstance_).render();
            if (used == ch.render() && isNewSenderReceiverPair(m, selected)) selected.push_back(&m);
        }
        const int32_t count = observerLocationCount();
        for (int32_t n = 0; n < count; ++n) {
            if (isObserverLocationCommitted(n)) continue;
            const std::string name = locationName(n);
            procEdgeBegin(name.c_str(), name.c_str(), false, "SKIP");
            if (currentEdge) {
                currentEdge->sync = expression_t::makeSync(ch.deepCopy(), 0);
                for (const messagedef_t* m : selected) {
                    currentEdge->guard = conjoin(
                        currentEdge->guard,
                        expression_t::makeUnaryNode(NK_NOT, messageGuard(*m), NO_SPAN, type_t::makePrimitive(NK_BOOL)));
                }
                if (!selected.empty()) currentEdge->assign = resetSenderReceiver();
            }
            procEdgeEnd(nullptr, nullptr);
        }
    }
}

// For each cut, every enabled cold condition yields one edge back to the initial location for each
// alternative of its negation. For example, a && b gives two edges, one guarded !a and one guarded
// !b. A condition whose negation has no alternatives adds no exit.
void Translator::addColdConditionExits() {
    const std::vector<std::pair<int32_t, CutEntry>> entries(cuts_.begin(), cuts_.end());
    for (const auto& [number, entry] : entries) {
        for (const simregiondef_t& s : enabledSimregions(entry.cut)) {
            if (!s.hasCondition() || s.condition->isHot) continue;
            alternatives_.clear();
            negateCondition(s.condition->label, true);
            for (const expression_t& a : alternatives_) {
                procEdgeBegin(locationName(entry.location).c_str(), initialLocationName().c_str(), false, "SKIP");
                if (currentEdge) {
                    expression_t g = a;
                    if (s.hasMessage()) {
                        g = conjoin(a, messageGuard(*s.message));
                        currentEdge->assign = resetSenderReceiver();
                        currentEdge->sync = reboundToObserver(s.message->label);
                    }
                    currentEdge->guard = reboundToObserver(g);
                }
                procEdgeEnd(nullptr, nullptr);
            }
        }
    }
}

// From each non-empty cut that lies in the prechart together with its first enabled region, every
// chart message that is not enabled there leads back to lpmin, with its guard and the reset.
void Translator::addPrechartResets() {
    for (const auto& [number, entry] : cuts_) {
        const std::vector<simregiondef_t> enabled = enabledSimregions(entry.cut);
        if (entry.cut.simregions.empty() || enabled.empty() || !entry.cut.allInPrechartWith(enabled.front())) continue;
        for (const messagedef_t& m : chart().messages) {
            const bool expected = std::any_of(enabled.begin(), enabled.end(), [&](const simregiondef_t& s) {
                return s.hasMessage() && s.message->number == m.number;
            });
            if (expected) continue;
            procEdgeBegin(locationName(entry.location).c_str(), "lpmin", false, "SKIP");
            labelMessageEdge(&m, true, true);
            procEdgeEnd(nullptr, nullptr);
        }
    }
}

// Gives lpmin an unguarded self-loop for each region's message unless an equal one with a
// constant-one guard already exists. It then drops the guarded lpmin self-loops on the same label,
// such as the SKIP loops with negated guards.
void Translator::addInvariantSelfLoops() {
    for (const simregiondef_t& s : simregions_) {
        if (!s.hasMessage()) continue;
        if (hasEdge("lpmin", "lpmin", reboundToObserver(s.message->label))) continue;
        procEdgeBegin("lpmin", "lpmin", false, "SKIP");
        labelMessageEdge(s.message, false, false);
        procEdgeEnd(nullptr, nullptr);
        removeGuardedEdges("lpmin", "lpmin", substitutedCopy(s.message->label, chartInstance_));
    }
}

// A null sync matches any edge between the two locations. Otherwise the edge needs an equal sync
// and a constant-one guard.
bool Translator::hasEdge(const std::string& source, const std::string& target, const expression_t& sync) const {
    const binding_t from = resolve(source);
    const binding_t to = resolve(target);
    for (const edgedef_t& e : currentTemplate->edges) {
        if (!e.src || !e.dst || e.src->binding != from || e.dst->binding != to) continue;
        if (sync.isNull()) return true;
        if (!e.sync.isNull() && e.sync.sameAs(sync) && isConstantOneGuard(e)) return true;
    }
    return false;
}

void Translator::removeGuardedEdges(const std::string& source, const std::string& target, const expression_t& sync) {
    const binding_t from = resolve(source);
    const binding_t to = resolve(target);
    std::erase_if(currentTemplate->edges, [&](const edgedef_t& e) {
        return e.src && e.dst && e.src->binding == from && e.dst->binding == to && !e.sync.isNull() &&
               e.sync.sameAs(sync) && !isConstantOneGuard(e);
    });
    renumberEdges(*currentTemplate);
}

// Err is declared last, so its number is the count minus one. Error edges leave every cut except
// lmax and the cuts lying in the prechart with their first enabled region. Any chart message not
// enabled there leads to Err, and so does each alternative of an enabled hot condition's negation,
// with the message's guard and sync when the region has one.
void Translator::addErrorEdges() {
    procState("Err", false, false);
    errNumber_ = observerLocationCount() - 1;
    procStateCommit("Err");
    for (const auto& [number, entry] : cuts_) {
        if (entry.location == lmaxNumber_) continue;
        const std::vector<simregiondef_t> enabled = enabledSimregions(entry.cut);
        if (!enabled.empty() && entry.cut.allInPrechartWith(enabled.front())) continue;
        const std::string from = locationName(entry.location);
        for (const simregiondef_t& s : simregions_) {
            if (!s.hasMessage() || holds(enabled, s)) continue;
            procEdgeBegin(from.c_str(), "Err", false, "SKIP");
            labelMessageEdge(s.message, true, false);
            procEdgeEnd(nullptr, nullptr);
        }
        for (const simregiondef_t& s : enabled) {
            if (!s.hasCondition() || !s.condition->isHot) continue;
            alternatives_.clear();
            negateCondition(s.condition->label, true);
            for (const expression_t& a : alternatives_) {
                procEdgeBegin(from.c_str(), "Err", false, "SKIP");
                if (currentEdge) {
                    if (s.hasMessage()) {
                        currentEdge->guard = reboundToObserver(conjoin(a, messageGuard(*s.message)));
                        currentEdge->sync = reboundToObserver(s.message->label);
                    } else {
                        currentEdge->guard = reboundToObserver(a);
                    }
                }
                procEdgeEnd(nullptr, nullptr);
            }
        }
    }
}

// With collect set, each negated comparison is appended to alternatives_. For NK_AND, each operand
// is negated and collected separately, and the result is null. For NK_OR, the operands are negated
// without collecting, and their conjunction is pushed as one alternative. For example, x < 3 || y
// == 1 gives x >= 3 && y != 1. Any other kind yields null and adds nothing.
expression_t Translator::negateCondition(const expression_t& e, bool collect) {
    if (e.isNull()) return e;
    auto comparison = [&](nodekind_t kind) {
        expression_t negated = expression_t::makeBinaryNode(kind, e.operandAt(0), e.operandAt(1), NO_SPAN, e.typeOf());
        if (collect) alternatives_.push_back(negated);
        return negated;
    };
    switch (e.nodeKind()) {
    case NK_AND:
        negateCondition(e.operandAt(0), true);
        negateCondition(e.operandAt(1), true);
        return expression_t();
    case NK_OR: {
        expression_t left = negateCondition(e.operandAt(0), false);
        expression_t right = negateCondition(e.operandAt(1), false);
        // An operand without a negation leaves the disjunction without one.
        if (left.isNull() || right.isNull()) return expression_t();
        expression_t both = expression_t::makeBinaryNode(NK_AND, left, right, NO_SPAN, e.typeOf());
        alternatives_.push_back(both);
        return both;
    }
    // Each comparison is replaced by its complement over the same operands, for example x < 3
    // becomes x >= 3.
    case NK_LESS: return comparison(NK_GREATER_EQUAL);
    case NK_LESS_EQUAL: return comparison(NK_GREATER);
    case NK_EQUAL: return comparison(NK_NOT_EQUAL);
    case NK_NOT_EQUAL: return comparison(NK_EQUAL);
    case NK_GREATER_EQUAL: return comparison(NK_LESS);
    case NK_GREATER: return comparison(NK_LESS_EQUAL);
    default: return expression_t();
    }
}

}  // namespace observer

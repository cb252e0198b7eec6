// Chart elements: adding instance lines, messages, conditions and updates to
// a chart template, and grouping them into simregions and cuts.
#include <algorithm>
#include <list>

#include "model/template.h"

namespace VESK {

namespace {

// Shared empty records handed out by the simregion getters for an unset part; their defaults give
// number -1, and static lifetime keeps the returned references valid.
const messagedef_t kNoMessage{};
const conditiondef_t kNoCondition{};
const lscupdatedef_t kNoUpdate{};

// Reads the binding's payload as an instance line; a null binding yields nullptr, so that end of
// the element is attached to no line.
instancelinedef_t* lineOf(const binding_t& b) {
    return b.isNull() ? nullptr : static_cast<instancelinedef_t*>(b.payloadMutable());
}

// One more than the last element's number, or 0 on an empty queue, so elements added only through
// the declare methods are numbered 0, 1, 2, ... per queue.
template <typename Queue>
int32_t nextNumber(const Queue& queue) {
    return queue.empty() ? 0 : queue.back().number + 1;
}

// Lines are matched by number, not address; a null pointer on either side never matches, so
// unattached ends touch no line.
bool sameLine(const instancelinedef_t* a, const instancelinedef_t* b) { return a && b && a->number == b->number; }

bool anchoredOn(const conditiondef_t& c, const instancelinedef_t* line) {
    return std::any_of(c.anchors.begin(), c.anchors.end(),
                       [&](const instancelinedef_t* a) { return sameLine(a, line); });
}

// First condition in declaration order that sits at the location and has any anchor on the line;
// nullptr when none does.
const conditiondef_t* conditionAt(const templatedef_t& t, const instancelinedef_t* line, int32_t location) {
    for (const conditiondef_t& c : t.conditions) {
        if (c.location == location && anchoredOn(c, line)) return &c;
    }
    return nullptr;
}

const lscupdatedef_t* updateAt(const templatedef_t& t, const instancelinedef_t* line, int32_t location) {
    for (const lscupdatedef_t& u : t.updates) {
        if (u.location == location && sameLine(u.anchor, line)) return &u;
    }
    return nullptr;
}

// Anchors are tried in order, and the first anchor with an update at the condition's own location
// supplies it.
const lscupdatedef_t* updateForCondition(const templatedef_t& t, const conditiondef_t& c) {
    for (const instancelinedef_t* anchor : c.anchors) {
        if (const lscupdatedef_t* u = updateAt(t, anchor, c.location)) return u;
    }
    return nullptr;
}

// Removes one occurrence of the number; an absent number is ignored, so claiming the same element
// twice is harmless.
void claim(std::list<int32_t>& pending, int32_t number) {
    auto it = std::find(pending.begin(), pending.end(), number);
    if (it != pending.end()) pending.erase(it);
}

}  // namespace

// --- adding elements ------------------------------------------------------

instancelinedef_t& templatedef_t::newInstanceLine() {
    // The line's number equals its index in the queue, which sameLine relies on to compare lines.
    instancelinedef_t& line = instanceLines.emplace_back();
    line.number = static_cast<int32_t>(instanceLines.size() - 1);
    return line;
}

messagedef_t& templatedef_t::declareMessage(const binding_t& source, const binding_t& target, int32_t location,
                                            bool inPrechart) {
    // The number is taken before emplace_back; afterwards back() would be the new, still
    // unnumbered element.
    int32_t number = nextNumber(messages);
    messagedef_t& m = messages.emplace_back();
    m.number = number;
    m.location = location;
    m.src = lineOf(source);
    m.dst = lineOf(target);
    m.isInPrechart = inPrechart;
    return m;
}

conditiondef_t& templatedef_t::declareCondition(const std::vector<binding_t>& anchors, int32_t location,
                                                bool inPrechart, bool hot) {
    int32_t number = nextNumber(conditions);
    conditiondef_t& c = conditions.emplace_back();
    c.number = number;
    c.location = location;
    for (const binding_t& b : anchors) c.anchors.push_back(lineOf(b));
    c.isInPrechart = inPrechart;
    c.isHot = hot;
    return c;
}

lscupdatedef_t& templatedef_t::declareLscUpdate(const binding_t& anchor, int32_t location, bool inPrechart) {
    int32_t number = nextNumber(updates);
    lscupdatedef_t& u = updates.emplace_back();
    u.number = number;
    u.location = location;
    u.anchor = lineOf(anchor);
    u.isInPrechart = inPrechart;
    return u;
}

// True only for chart templates, not timed automata, whose mode is exactly "invariant".
bool templatedef_t::isInvariantChart() const { return !isTA && mode == "invariant"; }

// --- simregions -----------------------------------------------------------

std::vector<simregiondef_t> templatedef_t::buildSimregions() const {
    // Numbers of conditions and updates not yet placed in any region; whatever remains after the
    // message pass gets regions of its own.
    std::list<int32_t> pendingConditions, pendingUpdates;
    for (const conditiondef_t& c : conditions) pendingConditions.push_back(c.number);
    for (const lscupdatedef_t& u : updates) pendingUpdates.push_back(u.number);

    std::vector<simregiondef_t> regions;
    int32_t k = 0;
    // One region per message, in declaration order. The destination line's condition or update at
    // the message's location is preferred over the source line's. Claiming does not stop a later
    // message at the same place from picking the same condition or update.
    for (const messagedef_t& m : messages) {
        simregiondef_t r;
        r.message = &m;
        r.condition = conditionAt(*this, m.dst, m.location);
        if (!r.condition) r.condition = conditionAt(*this, m.src, m.location);
        if (r.condition) claim(pendingConditions, r.condition->number);
        r.update = updateAt(*this, m.dst, m.location);
        if (!r.update) r.update = updateAt(*this, m.src, m.location);
        if (r.update) claim(pendingUpdates, r.update->number);
        r.number = k++;
        regions.push_back(r);
    }
    // Worked case: message m0 at location 2 from A to B, condition c0 at 2 on B, update u0 at 5 on
    // A gives region 0 = {m0, c0}; c0 is claimed, so no condition region follows, and u0 gets
    // region 1 alone.
    for (int32_t number : std::list<int32_t>(pendingConditions)) {
        auto c = std::find_if(conditions.begin(), conditions.end(),
                              [&](const conditiondef_t& x) { return x.number == number; });
        simregiondef_t r;
        r.condition = &*c;
        // A leftover condition also takes an update found at its location on one of its anchors,
        // and claims it so it is not placed again below.
        r.update = updateForCondition(*this, *c);
        if (r.update) claim(pendingUpdates, r.update->number);
        r.number = k++;
        regions.push_back(r);
    }
    // Updates paired with neither a message nor a condition each become a region holding only the
    // update; region numbers keep running from the earlier passes.
    for (int32_t number : pendingUpdates) {
        auto u = std::find_if(updates.begin(), updates.end(),
                              [&](const lscupdatedef_t& x) { return x.number == number; });
        simregiondef_t r;
        r.update = &*u;
        r.number = k++;
        regions.push_back(r);
    }
    return regions;
}

const messagedef_t& simregiondef_t::getMessage() const { return message ? *message : kNoMessage; }
const conditiondef_t& simregiondef_t::getCondition() const { return condition ? *condition : kNoCondition; }
const lscupdatedef_t& simregiondef_t::getUpdate() const { return update ? *update : kNoUpdate; }

int32_t simregiondef_t::getLoc() const {
    if (message) return message->location;
    if (condition) return condition->location;
    if (update) return update->location;
    return -1;
}

bool simregiondef_t::prechartFlag() const {
    if (message) return message->isInPrechart;
    if (condition) return condition->isInPrechart;
    if (update) return update->isInPrechart;
    return false;
}

// Regions are copied, not referenced. A region counts for the line if its message starts or ends
// there, its update is anchored there, or any condition anchor is the line.
std::vector<simregiondef_t> selectSimregionsFor(const instancelinedef_t& line,
                                                const std::vector<simregiondef_t>& regions) {
    std::vector<simregiondef_t> kept;
    for (const simregiondef_t& r : regions) {
        bool touches = (r.message && (sameLine(r.message->src, &line) || sameLine(r.message->dst, &line))) ||
                       (r.update && sameLine(r.update->anchor, &line)) ||
                       (r.condition && anchoredOn(*r.condition, &line));
        if (touches) kept.push_back(r);
    }
    // stable_sort keeps build order among equal locations, so a message region stays ahead of a
    // leftover condition or update region at the same location.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const simregiondef_t& a, const simregiondef_t& b) { return a.getLoc() < b.getLoc(); });
    return kept;
}

// --- cuts -----------------------------------------------------------------

bool cutdef_t::allInPrechart() const {
    // An empty cut yields true.
    return std::all_of(simregions.begin(), simregions.end(), [](const simregiondef_t& r) { return r.prechartFlag(); });
}

bool cutdef_t::allInPrechartWith(const simregiondef_t& extra) const { return allInPrechart() && extra.prechartFlag(); }

// Matches by region number only; the other parts of the given region are not compared.
void cutdef_t::eraseSimregion(const simregiondef_t& region) {
    auto it = std::find_if(simregions.begin(), simregions.end(),
                           [&](const simregiondef_t& r) { return r.number == region.number; });
    if (it != simregions.end()) simregions.erase(it);
}

// Compares the region numbers as multisets: sorting removes order, and a repeated number must
// occur equally often on both sides, e.g. {2, 0} equals {0, 2} but {0, 0} differs from {0, 2}.
bool cutdef_t::sameAs(const cutdef_t& other) const {
    if (simregions.size() != other.simregions.size()) return false;
    std::vector<int32_t> mine, theirs;
    for (const simregiondef_t& r : simregions) mine.push_back(r.number);
    for (const simregiondef_t& r : other.simregions) theirs.push_back(r.number);
    std::sort(mine.begin(), mine.end());
    std::sort(theirs.begin(), theirs.end());
    return mine == theirs;
}

}  // namespace VESK

/*
 * Stores an edge's compiled labels, evaluates its guards and synchronisation on a state, derives
 * its variable and clock use, and prints edges and identification records. Each setter keeps a
 * compiled expression together with its source text. computeClockUse must run after the guard,
 * sync and update are set, because it reads their read and write sets through getReads and
 * getWrites.
 */
#include "runtime/edge.h"

#include "runtime/location.h"
#include "runtime/process.h"
#include "runtime/public_state.h"
#include "runtime/runtime_errors.h"
#include "runtime/system.h"

#include <ostream>

void Edge::print(std::ostream&) const { throw Bug("Edge::print() should NOT be used !!"); }

void Edge::setGuard(const ExpressionRef& dataGuard, const ExpressionRef& guard, std::string text) {
    dataGuard_ = dataGuard;
    guard_ = guard;
    guardText_ = std::move(text);
}

void Edge::setSync(const ExpressionRef& sync, const std::set<int32_t>& channels, std::string text) {
    sync_ = sync;
    channels_ = channels;
    syncText_ = std::move(text);
}

void Edge::setUpdate(const ExpressionRef& update, std::string text) {
    update_ = update;
    updateText_ = std::move(text);
}

void Edge::setWeight(const ExpressionRef& weight, std::string text) {
    weight_ = weight;
    weightText_ = std::move(text);
}

// A missing guard counts as true, and any non-zero result enables the edge.
bool Edge::isEnabled(PublicState& state) const { return !guard_ || guard_->evaluate(state) != 0; }

bool Edge::isDataEnabled(PublicState& state) const { return !dataGuard_ || dataGuard_->evaluate(state) != 0; }

int32_t Edge::syncValue(PublicState& state) const { return sync_ ? sync_->evaluate(state) : 0; }

VariableSet Edge::getReads() const {
    VariableSet reads;
    // Any of these labels may be absent. The weight is not counted among the reads.
    for (const ExpressionRef* e : {&guard_, &dataGuard_, &sync_, &update_}) {
        if (*e) reads.insert((*e)->reads.begin(), (*e)->reads.end());
    }
    return reads;
}

VariableSet Edge::getWrites() const {
    return update_ ? VariableSet(update_->writes.begin(), update_->writes.end()) : VariableSet();
}

void Edge::computeClockUse(System& system) {
    // Allocates one 32-bit word per 32 clocks, rounded up: 70 clocks give (70 + 31) / 32 = 3
    // words. All words are cleared before marking, so a rerun drops clocks that are no longer
    // used.
    clockUse_.assign((static_cast<size_t>(system.getClockCount()) + 31) / 32, 0u);
    auto mark = [this](const std::set<int32_t>& clocks) {
        for (int32_t c : clocks) {
            // Clock c sets bit c & 31 of word c >> 5, so clock 37 sets bit 5 of word 1. Negative
            // or out-of-range indices are skipped.
            if (c >= 0 && static_cast<size_t>(c >> 5) < clockUse_.size()) clockUse_[c >> 5] |= 1u << (c & 31);
        }
    };
    mark(system.collectClocks(getReads()));
    mark(system.collectClocks(getWrites()));
}

bool Edge::usesClock(int32_t clock) const {
    const auto word = static_cast<size_t>(clock >> 5);
    // Out-of-range clocks read as unused; && checks the bounds before the word is indexed.
    return clock >= 0 && word < clockUse_.size() && ((clockUse_[word] >> (clock & 31)) & 1u) != 0;
}

// emplace_front puts the newest record first, so writeRecords writes the newest record first.
void Edge::addRecord(int32_t number, std::vector<int32_t> values) { records_.emplace_front(number, std::move(values)); }

void Edge::writeRecords(std::ostream& out) const {
    // An edge without a process writes -1 as its owner.
    const int32_t owner = process_ != nullptr ? process_->getNumber() : -1;
    for (const Record& record : records_) {
        // Each record is written as owner, number, values, then "; ". For process 2, record 7 with
        // values 1 and 0, the output is "2 7 1 0 ; ".
        out << owner << ' ' << record.first << ' ';
        for (int32_t value : record.second) out << value << ' ';
        out << "; ";
    }
}

std::ostream& printEdge(const Edge* edge, std::ostream& out, int indent) {
    // A negative indent counts as zero. The same tabs are written again before the guard text.
    const std::string tabs(static_cast<size_t>(indent > 0 ? indent : 0), '\t');
    // The process, source and target must all be set, since they are dereferenced without a check.
    const std::string& process = edge->getProcess()->getName();
    out << tabs << process << '.' << edge->getSource()->getName() << "->" << process << '.'
        << edge->getTarget()->getName() << " { " << tabs << edge->getGuardText() << ", " << edge->getSyncText() << ", "
        << edge->getUpdateText() << " }";
    return out;
}

std::ostream& printEdgeList(std::ostream& out, Edge* const* edges) {
    // edges must be non-null and must end with a null entry.
    for (; *edges != nullptr; ++edges) printEdge(*edges, out, 0) << "\n";
    return out;
}

bool allControllable(Edge* const* edges) {
    // Stops at the first uncontrollable edge; the array must be non-null and null-terminated.
    for (; *edges != nullptr; ++edges) {
        if (!(*edges)->controllable) return false;
    }
    return true;
}

// The printing ends of the getTransitions pipeline; see transition_printing.h.
#include "server/transition_printing.h"

#include <ostream>
#include <vector>

#include "runtime/edge.h"
#include "runtime/symbolic_state.h"
#include "runtime/system.h"
#include "server/symbolic_state_io.h"

namespace server {

// The transition is a null-terminated run of edge pointers: one pass counts them, a second prints
// them; two edges give "2 ", the first edge, a newline, the second edge, then "\n.\n".
void writeEdges(std::ostream& out, Transition transition) {
    int32_t count = 0;
    for (Transition e = transition; *e != nullptr; ++e) ++count;
    out << count << ' ';
    for (Transition e = transition; *e != nullptr; ++e) {
        if (e != transition) out << '\n';
        printEdge(*e, out);
    }
    out << "\n.\n";
}

}  // namespace server

SourceFilter::SourceFilter(System& system, std::ostream& out, int32_t zoneFormat)
    : scratch_(system.takeState()), out_(out), zoneFormat_(zoneFormat) {}

SourceFilter::~SourceFilter() { scratch_->release(); }

bool SourceFilter::put(Successor* successor) {
    // A null successor marks the end of a batch and is passed on unchanged.
    if (successor == nullptr) return sink_->put(nullptr);
    SymbolicState* incoming = successor->state;
    const dbm::fed_t zones = incoming->zone;
    // working keeps the discrete part; each pass gives it one zone and hands a copy on, reusing
    // the same successor.
    SymbolicState* working = incoming->cloneDiscrete();
    bool accepted = false;
    try {
        for (const dbm::zoneref_t& zone : zones) {
            working->zone = dbm::fed_t(zone);
            successor->state = working->copy();
            // Emptied first, so a nonempty scratch after a refused put means the successor filter
            // recorded this zone's source although no successor came out.
            scratch_->zone.makeEmpty();
            if (sink_->put(successor)) {
                accepted = true;
            } else if (!scratch_->zone.isEmpty()) {
                out_ << "2\n";
                server::writeZone(out_, *scratch_, zoneFormat_);
                server::writeEdges(out_, successor->transition);
            }
        }
    } catch (...) {
        working->release();
        incoming->release();
        throw;
    }
    // This filter owns the incoming state and its working clone, and releases both.
    working->release();
    incoming->release();
    return accepted;
}

bool PrintTransitionSink::put(Successor* successor) {
    if (successor == nullptr) return true;
    SymbolicState* state = successor->state;
    const dbm::fed_t zones = state->zone;
    try {
        for (const dbm::zoneref_t& zone : zones) {
            // One "0" record per zone; the scratch zone is the one the successor filter recorded
            // for this successor.
            state->zone = dbm::fed_t(zone);
            out_ << "0\n";
            server::writeZone(out_, *source_.scratch(), zoneFormat_);
            server::writeEdges(out_, successor->transition);
            server::writeZone(out_, *state, zoneFormat_);
        }
    } catch (...) {
        state->release();
        throw;
    }
    state->release();
    return true;
}

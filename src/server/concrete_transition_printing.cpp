// The printing ends of the concreteGetSuccessor pipeline; see
// concrete_transition_printing.h.
#include "server/concrete_transition_printing.h"

#include <ostream>

#include "explore/successor_filter.h"
#include "runtime/concrete_state.h"
#include "runtime/edge.h"
#include "runtime/symbolic_state.h"
#include "runtime/system.h"
#include "server/concrete_bounds.h"
#include "server/concrete_held_state.h"
#include "server/transition_printing.h"

using server::HeldState;

namespace {

// The window of delays after which values lie in zones (exact ends).
struct Window {
    double lower = 0.0;
    double upper = 0.0;
    uint8_t lowerStrict = 0;
    uint8_t upperStrict = 0;
};

bool windowInto(const dbm::fed_t& zones, const double* values, Window& window) {
    double lower = 0.0, upper = 0.0;
    // The two local ends are outputs this code does not use. A false result means that no delay
    // brings the values into the zones.
    return zones.delayWindow(values, zones.getDimension(), &lower, &upper, &window.lower, &window.lowerStrict,
                             &window.upper, &window.upperStrict);
}

void writeWindow(std::ostream& out, const Window& window) {
    server::writeBound(out, window.lowerStrict != 0, window.lower);
    server::writeBound(out, window.upperStrict != 0, window.upper);
}

}  // namespace

SuccessorSink::~SuccessorSink() {
    // Releases a state that was accepted but never taken.
    if (accepted_ != nullptr) accepted_->release();
}

bool SuccessorSink::put(Successor* successor) {
    // A null successor marks the end of a batch; nothing is held or written.
    if (successor == nullptr) return true;
    HeldState state(successor->state);
    // Time passes in the successor only when its locations allow it.
    if (state->canDelay(nullptr)) state->delay();
    if (!state->getSystem()->checkInvariants(*state)) return false;
    // A newer accepted state replaces the previous one, which is released.
    if (accepted_ != nullptr) accepted_->release();
    accepted_ = state.release();
    return true;
}

SymbolicState* SuccessorSink::take() {
    SymbolicState* state = accepted_;
    accepted_ = nullptr;
    return state;
}

PrintConcreteTransitionFilter::PrintConcreteTransitionFilter(ConcreteState& source, SuccessorSink& end,
                                                             std::ostream& out, bool sharedStates)
    : source_(source), end_(end), out_(out), sharedStates_(sharedStates), sourceCanDelay_(source.canDelay(nullptr)) {}

bool PrintConcreteTransitionFilter::put(Successor* successor) {
    if (successor == nullptr) return true;
    // Without shared states, the filter owns each state and prints it directly.
    if (!sharedStates_) return print(*successor);
    // The end-of-state marker carries no edge; it only hands over the shared state for release.
    if (hasNoEdge(successor->transition)) {
        successor->state->release();  // the end-of-state marker hands the shared state over
        return true;
    }
    SymbolicState* shared = successor->state;
    // Printing works on a copy, so the shared state survives for later successors and is put back
    // afterwards.
    successor->state = shared->copy();
    const bool printed = print(*successor);
    successor->state = shared;
    return printed;
}

bool PrintConcreteTransitionFilter::print(Successor& successor) {
    // Every early return releases the state to its pool.
    HeldState state(successor.state);
    for (Transition e = successor.transition; *e != nullptr; ++e) {
        // Evaluating the clock guards restricts the zone. A transition that is never enabled gets
        // no record.
        if (!(*e)->isEnabled(*state)) return false;
    }
    const double* values = source_.getClockValues().values;
    Window guards;
    if (!windowInto(state->zone, values, guards)) return false;
    // The flag "1 " is written when any edge is not controllable.
    out_ << (allControllable(edgesOf(successor.transition)) ? "0 " : "1 ");
    writeWindow(out_, guards);
    // The guard-restricted source is kept because the next stage takes ownership of the state.
    HeldState kept(state->copy());
    successor.state = state.release();
    const bool accepted = sink_->put(&successor);
    // Without acceptance there is no target, and the second window becomes empty.
    HeldState target(accepted ? end_.take() : nullptr);
    writeSuccessorWindow(*kept, target.get(), successor.transition);
    out_ << "0 ";
    server::writeEdges(out_, successor.transition);
    out_ << ' ';
    return true;
}

void PrintConcreteTransitionFilter::writeSuccessorWindow(SymbolicState& source, SymbolicState* target,
                                                         Transition transition) {
    Window window;
    bool exists = false;
    if (target != nullptr) {
        // The accepted zone is mapped back through the transition's resets and met with the
        // guard-restricted source zone.
        dbm::fed_t back = target->zone;
        source.getSystem()->computeResets(source, edgesOf(transition), back);
        back.meetWith(source.zone);
        exists = windowInto(back, source_.getClockValues().values, window);
    }
    if (!exists) {
        server::writeEmptyWindow(out_);
    } else if (sourceCanDelay_) {
        writeWindow(out_, window);
    } else if (window.lower == 0.0 && window.lowerStrict == 0) {
        server::writeZeroWindow(out_);
    } else {
        server::writeEmptyWindow(out_);
    }
}

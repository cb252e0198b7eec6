// The deadlock atom and its negation; see deadlock_expr.h.
#include "check/deadlock_expr.h"

#include "pipeline/function_to_sink_adapter.h"
#include "pipeline/property_keys.h"
#include "pipeline/property_values.h"
#include "runtime/expression_visitor.h"
#include "runtime/public_state.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"

namespace {

// Makes the helper, hands its federations to owner->*member and readies it.
template <typename Owner>
DeadlockHelper* makeHelper(pipeline::ConnectableCollection& members, FilterConfiguration& registry,
                           const SystemRef& system, Owner* owner, bool (Owner::*member)(dbm::fed_t*)) {
    // The helper and the adapter are added to members, which then owns them; the destructors
    // release them by clearing members.
    auto* helper = new DeadlockHelper(registry);
    members.add(helper);
    auto* adapter = new pipeline::FunctionToSinkAdapter<Owner, dbm::fed_t>(owner, member);
    members.add(adapter);
    helper->connect(adapter);
    // The system is set before initialise because DeadlockHelper takes its system only from the
    // kSystem property.
    members.setProperty(pipeline::keys::kSystem, system.get());
    members.initialise();
    return helper;
}

SymbolicState& symbolicView(PublicState& state) {
    SymbolicState* symbolic = state.asSymbolic();
    if (symbolic == nullptr) throw Bug("The deadlock predicate needs a symbolic state");
    return *symbolic;
}

}  // namespace

DeadlockExpr::DeadlockExpr(FilterConfiguration& registry, const SystemRef& system)
    : registry_(registry), helper_(nullptr), system_(system) {
    helper_ = makeHelper(members_, registry_, system_, this, &DeadlockExpr::subtractEnabled);
}

DeadlockExpr::~DeadlockExpr() { members_.clear(); }

void DeadlockExpr::accept(ExpressionVisitor& visitor) { visitor.visitDeadlockExpr(this); }

ExpressionRef DeadlockExpr::negate() { return ExpressionRef(new NotDeadlockExpr(registry_, system_)); }

// Called once per enabled federation; returning false once nothing remains asks the helper to
// stop, since further subtraction cannot change an empty result.
bool DeadlockExpr::subtractEnabled(dbm::fed_t* enabled) {
    remaining_.subtractAll(*enabled);
    return !remaining_.isEmpty();
}

int32_t DeadlockExpr::evaluate(PublicState& state) {
    SymbolicState& symbolic = symbolicView(state);
    // remaining_ starts as the whole zone of the state, and each federation the helper emits
    // during put is subtracted from it.
    remaining_ = symbolic.zone;
    try {
        helper_->put(&symbolic);
    } catch (...) {
        // Replaces the copied zone before the exception passes on, so the work federation holds
        // nothing from this state.
        remaining_ = dbm::fed_t(1);
        throw;
    }
    // The state's zone is overwritten, so the caller sees only the valuations from which no
    // transition is enabled, e.g. a zone with no enabled transition stays whole and answers 1.
    symbolic.zone = remaining_;
    remaining_ = dbm::fed_t(1);
    return symbolic.zone.isEmpty() ? 0 : 1;
}

NotDeadlockExpr::NotDeadlockExpr(FilterConfiguration& registry, const SystemRef& system)
    : registry_(registry), helper_(nullptr), system_(system), enabled_(static_cast<uint32_t>(system->getClockCount())) {
    enabled_.makeEmpty();
    helper_ = makeHelper(members_, registry_, system_, this, &NotDeadlockExpr::addEnabled);
}

NotDeadlockExpr::~NotDeadlockExpr() { members_.clear(); }

void NotDeadlockExpr::accept(ExpressionVisitor& visitor) { visitor.visitNotDeadlockExpr(this); }

ExpressionRef NotDeadlockExpr::negate() { return ExpressionRef(new DeadlockExpr(registry_, system_)); }

// Always answers true, because the result must be the union of every enabled federation, not just
// the first ones.
bool NotDeadlockExpr::addEnabled(dbm::fed_t* enabled) {
    enabled_.addAll(*enabled);
    return true;
}

int32_t NotDeadlockExpr::evaluate(PublicState& state) {
    SymbolicState& symbolic = symbolicView(state);
    try {
        helper_->put(&symbolic);
    } catch (...) {
        // Emptying on failure keeps a later evaluation from adding to the federations of this one.
        enabled_.makeEmpty();
        throw;
    }
    // The state's zone becomes the union of the enabled federations; if no transition is enabled
    // it becomes empty and the answer is 0.
    symbolic.zone = enabled_;
    enabled_.makeEmpty();
    return symbolic.zone.isEmpty() ? 0 : 1;
}

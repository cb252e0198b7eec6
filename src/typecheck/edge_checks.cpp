// Edges and the elements of live sequence charts.
//
// An edge's labels are checked in the order select, guard, synchronisation,
// update, probability. Besides errors and warnings the guard and the
// synchronisation raise feature flags of the parsed system, and every
// well-typed synchronisation advances the checker's synchronisation style
// (SyncStyle): once mixed, every further synchronisation repeats the mixing
// error.
#include "typecheck/composed_messages.h"
#include "typecheck/type_checker.h"
#include "typecheck/type_classes.h"

namespace VESK {

namespace {

// Direction codes compared with sync.syncMode(); receive and send count as input/output style,
// kCsp as CSP style.
constexpr int32_t kReceive = 0;
constexpr int32_t kSend = 1;
constexpr int32_t kCsp = 2;

// The style after a synchronisation of direction d under style s.
SyncStyle advancedStyle(SyncStyle s, int32_t d) {
    // Example: from None a send gives InputOutput, a later kCsp gives Mixed, and Mixed stays Mixed
    // for any direction, so the caller repeats the mixing error on every later synchronisation.
    bool csp = d == kCsp;
    switch (s) {
    case SyncStyle::None: return csp ? SyncStyle::Csp : SyncStyle::InputOutput;
    case SyncStyle::InputOutput: return csp ? SyncStyle::Mixed : SyncStyle::InputOutput;
    case SyncStyle::Csp: return csp ? SyncStyle::Csp : SyncStyle::Mixed;
    default: return SyncStyle::Mixed;
    }
}

// Whether the guard holds a strict clock bound; raises the controllable
// strict-lower-bound flag on the way.
bool detectStrictBounds(TimedAutomataSystem& system, const edgedef_t& edge) {
    // Stays false when the guard has neither kind of strict bound. Only a strict lower bound on a
    // controllable edge raises the system flag; a strict upper bound only affects the result.
    bool strict = false;
    if (hasStrictLowerClockBound(edge.guard)) {
        strict = true;
        if (edge.controllable) system.noteStrictLowerBoundControllable();
    }
    if (hasStrictUpperClockBound(edge.guard)) strict = true;
    return strict;
}

}  // namespace

// Select entries only have their declared types verified; they are not annotated here.
void TypeChecker::onEdge(edgedef_t& edge) {
    for (uint32_t i = 0; !edge.select.isNull() && i < edge.select.count(); ++i) {
        verifyType(edge.select.entry(i).declaredType());
    }
    // Stays false when the guard is absent or fails annotation, so the urgent strict-bound warning
    // in verifySynchronisation cannot fire for an ill-typed guard.
    bool strictGuard = false;
    const expression_t& guard = edge.guard;
    if (!guard.isNull() && annotateExpression(guard)) {
        if (!hasGuardType(guard)) {
            errorAtExpression(guard, expressionOfTypeMessage(guard, " $cannot_be_used_as_a_guard"));
        } else if (guard.writesAnything()) {
            errorAtExpression(guard, "$Guard_must_be_side-effect_free");
        }
        // Runs even after a guard type or side-effect error has been reported, so the controllable
        // flag can still be raised.
        strictGuard = detectStrictBounds(system_, edge);
    }
    // A synchronisation that fails annotation is skipped entirely: it neither advances the
    // synchronisation style nor gets refinement warnings.
    if (!edge.sync.isNull() && annotateExpression(edge.sync)) verifySynchronisation(edge, strictGuard);
    verifyUpdateExpression(edge.assign);
    const expression_t& probability = edge.prob;
    if (!probability.isNull() && annotateExpression(probability)) {
        // Probability weights must be integer-valued; a double weight is reported with its type in
        // the message.
        if (!probability.typeOf().isIntegerValued()) {
            errorAtExpression(probability, expressionOfTypeMessage(probability, " $cannot_be_used_as_a_probability"));
        } else if (probability.writesAnything()) {
            errorAtExpression(probability, "$Probability_must_be_side-effect_free");
        }
    }
}

// Pre: edge.sync is annotated and well typed.
void TypeChecker::verifySynchronisation(edgedef_t& edge, bool strictGuard) {
    const expression_t& sync = edge.sync;
    const expression_t& channel = sync.operandAt(0);
    // A missing channel operand gets an empty type, which fails the channel test below and reports
    // $Channel_expected at that null operand.
    type_t channelType = channel.isNull() ? type_t() : channel.typeOf();
    int32_t direction = sync.syncMode();
    if (!channelType.hasKind(NK_CHANNEL)) {
        errorAtExpression(channel, "$Channel_expected");
    } else if (sync.writesAnything()) {
        errorAtExpression(sync, "$Synchronisation_must_be_side-effect_free");
    } else {
        // Any present guard whose type is not integral counts as a clock guard, for example a
        // clock comparison typed NK_INVARIANT.
        bool clockGuard = !edge.guard.isNull() && !hasIntegralType(edge.guard);
        bool urgent = channelType.hasKind(NK_URGENT);
        bool receivesBroadcast = channelType.hasKind(NK_BROADCAST) && direction == kReceive;
        // The urgent case takes precedence, so an urgent broadcast receive with a clock guard
        // raises only the urgent flag and warning.
        if (clockGuard && urgent) {
            system_.noteUrgentClockGuard();
            warnAt(sync, "$Clock_guards_are_not_allowed_on_urgent_edges");
        } else if (receivesBroadcast && clockGuard) {
            system_.noteBroadcastClockGuard();
        }
        // Only a literally true guard on a broadcast receive whose known destination has a
        // non-trivial invariant gets this warning.
        if (receivesBroadcast && edge.guard.isLiteralTrue() && edge.dst && !edge.dst->invariant.isNull() &&
            !edge.dst->invariant.isLiteralTrue()) {
            warnAt(sync, "$It_may_be_needed_to_add_a_guard_involving_the_target_invariant");
        }
        if (urgent && strictGuard) warnAt(edge.guard, "$Strict_bounds_on_urgent_edges_may_not_make_sense");
    }
    // The style advances even after a channel or side-effect error above, since it depends only on
    // the direction.
    syncStyle_ = advancedStyle(syncStyle_, direction);
    if (syncStyle_ == SyncStyle::Mixed) errorAtExpression(sync, "$CSP_and_IO_synchronisations_cannot_be_mixed");
    // Refinement warnings are given only in refinement mode, and at most one per synchronisation.
    if (!refinement_) return;
    if (direction == kSend && edge.controllable) {
        warnAt(sync, "$Outputs_should_be_uncontrollable_for_refinement_checking");
    } else if (direction == kReceive && !edge.controllable) {
        warnAt(sync, "$Inputs_should_be_controllable_for_refinement_checking");
    } else if (direction == kCsp) {
        warnAt(sync, "$CSP_synchronisations_are_incompatible_with_refinement_checking");
    }
}

// The channel is the label's first operand; a label with no operands is reported at the label
// itself.
void TypeChecker::onMessage(messagedef_t& message) {
    const expression_t& label = message.label;
    if (label.isNull() || !annotateExpression(label)) return;
    expression_t channel = label.operandCount() > 0 ? label.operandAt(0) : expression_t();
    if (channel.isNull() || !channel.typeOf().hasKind(NK_CHANNEL)) {
        errorAtExpression(channel.isNull() ? label : channel, "$Channel_expected");
    } else if (label.writesAnything()) {
        errorAtExpression(label, "$Message_must_be_side-effect_free");
    }
}

// Conditions pass the same guard-class test and side-effect test as edge guards.
void TypeChecker::onCondition(conditiondef_t& condition) {
    const expression_t& label = condition.label;
    if (label.isNull() || !annotateExpression(label)) return;
    if (!hasGuardType(label)) {
        errorAtExpression(label, expressionOfTypeMessage(label, " $cannot_be_used_as_a_condition"));
    } else if (label.writesAnything()) {
        errorAtExpression(label, "$Condition_must_be_side-effect_free");
    }
}

// LSC update labels go through the same update check as edge assignments.
void TypeChecker::onLscUpdate(lscupdatedef_t& update) { verifyUpdateExpression(update.label); }

}  // namespace VESK

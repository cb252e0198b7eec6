// What the system declaration adds: instances (templates, partial
// instantiations, chart instances) with their arguments, the processes of
// the system line with their free parameters, I/O declarations (which
// publish the synchronisation style into the parsed system), progress
// measures, gantt charts and, last, channel priorities.
//
// Channel references of I/O and priority declarations must be resolvable
// when the model is compiled: an unsubscripted channel array names all its
// channels, and every index must be a side-effect free compile-time value.
#include <climits>

#include "typecheck/type_checker.h"
#include "typecheck/type_classes.h"

namespace VESK {

namespace {

// Checks the declared type of each scope entry in order. A null scope checks nothing, because the
// loop condition tests it before asking for the count.
void verifyScopeTypes(TypeChecker& checker, const scope_t& scope) {
    for (uint32_t i = 0; !scope.isNull() && i < scope.count(); ++i) checker.verifyType(scope.entry(i).declaredType());
}

// Requires e to name channels at fixed places. Its type, with every array layer removed, must be a
// channel, and each subscript along its chain must be a compile-time value. An expression that
// fails to type is skipped, because its typing has already reported.
void verifyChannelReference(TypeChecker& checker, const expression_t& e) {
    if (!checker.annotateExpression(e)) return;
    type_t type = e.typeOf();
    while (type.hasKind(NK_ARRAY)) type = type.elementType();
    if (!type.hasKind(NK_CHANNEL)) checker.errorAtExpression(e, "$Channel_expected");
    expression_t current = e;
    // Walks the subscripts from the outermost inwards. For c[i][j] the first index met is j, then
    // the walk moves to c[i] and meets i, and it stops at c, which is not a subscript node.
    while (!current.isNull() && current.nodeKind() == NK_ARRAY) {
        const expression_t& index = current.operandAt(1);
        if (!checker.knownAtCompileTime(index)) {
            checker.errorAtExpression(index, "$Must_be_computable_at_compile_time");
        } else if (e.writesAnything()) {
            checker.errorAtExpression(index, "$Index_must_be_side-effect_free");
        }
        current = current.operandAt(0);
    }
}

// Value and constant reference parameters take compile-time values;
// non-constant reference parameters take fixed storage.
void verifyInstanceArgument(TypeChecker& checker, const type_t& parameter, const expression_t& argument) {
    if (argument.isNull() || !checker.annotateExpression(argument)) return;
    if (argument.writesAnything()) {
        checker.errorAtExpression(argument, "$Argument_must_be_side-effect_free");
        return;
    }
    bool needsStorage = parameter.hasKind(NK_REF) && !parameter.isFullyConstant();
    // For example, a[k] with k a compile-time symbol is a fixed location and fits a non-constant
    // reference parameter. The argument a[r], with r read at run time, fits neither kind of
    // parameter.
    bool fits = needsStorage ? checker.isFixedLocation(argument) : checker.knownAtCompileTime(argument);
    if (!fits) {
        checker.errorAtExpression(argument, "$Incompatible_argument");
        return;
    }
    checker.verifyArgument(parameter, argument);
}

// The style after one I/O declaration under style s.
SyncStyle advancedStyle(SyncStyle s, bool inputOutput, bool csp) {
    // The style only moves towards Mixed. From None it takes whichever kinds the declaration uses.
    // A pure style becomes Mixed when the other kind appears, so InputOutput followed by a
    // CSP-only declaration gives Mixed. Mixed, which reaches the default branch, stays Mixed.
    switch (s) {
    case SyncStyle::None:
        if (inputOutput && csp) return SyncStyle::Mixed;
        return inputOutput ? SyncStyle::InputOutput : csp ? SyncStyle::Csp : SyncStyle::None;
    case SyncStyle::InputOutput: return csp ? SyncStyle::Mixed : SyncStyle::InputOutput;
    case SyncStyle::Csp: return inputOutput ? SyncStyle::Mixed : SyncStyle::Csp;
    default: return SyncStyle::Mixed;
    }
}

}  // namespace

void TypeChecker::onInstance(instancedef_t& instance) {
    type_t type = instance.binding.isNull() ? type_t() : instance.binding.declaredType();
    for (uint32_t i = 0; i < type.childCount(); ++i) verifyType(type.child(i));
    const scope_t& parameters = instance.parameters;
    if (parameters.isNull()) return;
    // Arguments fill the parameters that follow the first unboundCount ones. With 2 free
    // parameters and 3 arguments, entries 2, 3 and 4 are checked, never past the scope's count. A
    // parameter with no recorded argument is passed over.
    uint32_t first = static_cast<uint32_t>(instance.unboundCount);
    uint32_t end = first + static_cast<uint32_t>(instance.argumentCount);
    for (uint32_t i = first; i < end && i < parameters.count(); ++i) {
        binding_t parameter = parameters.entry(i);
        auto found = instance.arguments.find(parameter);
        if (found != instance.arguments.end()) verifyInstanceArgument(*this, parameter.declaredType(), found->second);
    }
}

void TypeChecker::onProcess(instancedef_t& process) {
    const scope_t& parameters = process.parameters;
    // Only the leading unboundCount parameters, those left free on the system line, are checked
    // here.
    for (int32_t i = 0;
         !parameters.isNull() && i < process.unboundCount && static_cast<uint32_t>(i) < parameters.count(); ++i) {
        binding_t parameter = parameters.entry(static_cast<uint32_t>(i));
        type_t type = parameter.declaredType();
        if ((!type.hasKind(NK_SCALAR) && !type.hasKind(NK_RANGE)) || type.hasKind(NK_REF)) {
            errorAtType(type, "$Free_process_parameters_must_be_a_bounded_integer_or_a_scalar");
        }
        // This test is independent of the type test above, so one parameter can receive both
        // errors.
        if (process.restricted.count(parameter) != 0) {
            errorAtType(type,
                        "$Free_process_parameters_must_not_be_used_directly_or_indirectly_in_an_array_declaration_or_"
                        "select_expression");
        }
    }
}

void TypeChecker::onIoDeclaration(iodecldef_t& declaration) {
    // Each parameter must be an int (bool does not qualify), computable at compile time and free
    // of side effects. Only the first rule it breaks is reported.
    for (const expression_t& argument : declaration.parameters) {
        if (argument.isNull() || !annotateExpression(argument)) continue;
        if (!hasIntType(argument)) {
            errorAtExpression(argument, "$Integer_expected");
        } else if (!knownAtCompileTime(argument)) {
            errorAtExpression(argument, "$Must_be_computable_at_compile_time");
        } else if (argument.writesAnything()) {
            errorAtExpression(argument, "$Index_must_be_side-effect_free");
        }
    }
    // A declaration that lists inputs or outputs and also CSP channels moves the style straight to
    // Mixed.
    bool inputOutput = !declaration.inputs.empty() || !declaration.outputs.empty();
    syncStyle_ = advancedStyle(syncStyle_, inputOutput, !declaration.csp.empty());
    // The span 0 to INT_MAX covers the whole text, because the clash belongs to no single
    // expression. Since Mixed never changes back, each later I/O declaration reports it again.
    if (syncStyle_ == SyncStyle::Mixed)
        system_.reportError(0, INT_MAX, "$CSP_and_IO_synchronisations_cannot_be_mixed", "");
    system_.setSyncStyle(syncStyle_);
    for (const expression_t& input : declaration.inputs) verifyChannelReference(*this, input);
    for (const expression_t& output : declaration.outputs) verifyChannelReference(*this, output);
}

// An expression whose typing reported an error gets no further record.
void TypeChecker::onProgressMeasure(progressdef_t& measure) {
    if (annotateExpression(measure.guard) && !measure.guard.isNull() && !hasIntegralType(measure.guard)) {
        errorAtExpression(measure.guard, "$Progress_guard_must_evaluate_to_a_boolean");
    }
    if (annotateExpression(measure.measure) && !hasIntegralType(measure.measure)) {
        errorAtExpression(measure.measure, "$Progress_measure_must_evaluate_to_a_value");
    }
}

void TypeChecker::onGanttChart(ganttdef_t& chart) {
    verifyScopeTypes(*this, chart.parameters);
    for (ganttentry_t& entry : chart.entries) {
        verifyScopeTypes(*this, entry.select);
        // A condition may be any constraint-class expression, including clock constraints, while
        // the value must be integral.
        if (annotateExpression(entry.condition) && !hasIntegralType(entry.condition) &&
            !hasConstraintType(entry.condition)) {
            errorAtExpression(entry.condition, "$Boolean_expected");
        }
        if (annotateExpression(entry.value) && !hasIntegralType(entry.value)) {
            errorAtExpression(entry.value, "$Integer_expected");
        }
    }
}

void TypeChecker::onSystemEnd(TimedAutomataSystem& system) {
    // Every priority declaration checks its head and each listed channel with the I/O channel
    // rules; the separators take no part.
    for (const chanprioritydef_t& priority : system.chanPriorityList()) {
        if (!priority.head.isNull()) verifyChannelReference(*this, priority.head);
        for (const auto& [separator, channel] : priority.entries) {
            if (!channel.isNull()) verifyChannelReference(*this, channel);
        }
    }
}

}  // namespace VESK

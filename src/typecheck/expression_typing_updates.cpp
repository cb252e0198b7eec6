// Typing rules of the expressions that change state or select parts of
// values: assignments, compound assignments, increments, subscripts, the
// inline if, the comma, calls, and the constructs of dynamic templates
// (spawn, exit, numof, sum over the running processes of a template).
#include "typecheck/expression_typing.h"
#include "typecheck/type_checker.h"
#include "typecheck/type_classes.h"
#include "typecheck/type_equivalence.h"

namespace VESK {

namespace {

// This is the only target class that += accepts.
bool intOrCost(const expression_t& e) { return hasIntType(e) || hasCostType(e); }

// The dynamic template the symbol of e names, or null.
templatedef_t* dynamicTemplateNamed(TimedAutomataSystem& system, const expression_t& e) {
    // A null expression or a missing primary symbol gives null without any lookup. Otherwise the
    // lookup uses the symbol's spelling.
    if (e.isNull()) return nullptr;
    binding_t symbol = e.primarySymbol();
    return symbol.isNull() ? nullptr : system.findDynamicTemplate(symbol.spelling());
}

}  // namespace

ExpressionTyping::Outcome ExpressionTyping::assignment(const expression_t& e) {
    const expression_t& target = e.operandAt(0);
    // Compatibility is checked before the left-hand side. An incompatible assignment to a
    // non-lvalue therefore reports only "$Incompatible_types".
    if (!canAssign(typeOf(target), typeOf(e.operandAt(1)), false)) {
        checker_.errorAtExpression(e, "$Incompatible_types");
        return refused();
    }
    if (!isAssignableTarget(target)) {
        checker_.errorAtExpression(target, "$Left_hand_side_value_expected");
        return refused();
    }
    return typed(typeOf(target));
}

// += reports and still takes its target's type.
ExpressionTyping::Outcome ExpressionTyping::addAssignment(const expression_t& e) {
    const expression_t& target = e.operandAt(0);
    if (intOrCost(target) && hasIntegralType(e.operandAt(1))) {
        // Neither error refuses. The node is still typed from its target, and only a null target
        // type leaves it untyped, which adds the generic type error.
        if (!isAssignableTarget(target)) checker_.errorAtExpression(target, "$Left_hand_side_value_expected");
    } else {
        checker_.errorAtExpression(e, "$Increment_operator_can_only_be_used_for_integers_and_cost_variables");
    }
    type_t result = typeOf(target);
    return result.isNull() ? untyped() : typed(result);
}

ExpressionTyping::Outcome ExpressionTyping::compoundAssignment(const expression_t& e) {
    const expression_t& target = e.operandAt(0);
    // Both sides must be integral. Any other pairing must use plain "=", which goes through
    // canAssign instead.
    if (!hasIntegralType(target) || !hasIntegralType(e.operandAt(1))) {
        checker_.errorAtExpression(e, "$Non-integer_types_must_use_regular_assignment_operator");
        return refused();
    }
    if (!isAssignableTarget(target)) {
        checker_.errorAtExpression(target, "$Left_hand_side_value_expected");
        return refused();
    }
    return typed(typeOf(target));
}

ExpressionTyping::Outcome ExpressionTyping::increment(const expression_t& e) {
    const expression_t& target = e.operandAt(0);
    // The left-hand side is checked before the type. The result is the primitive int, not the
    // target's own type.
    if (!isAssignableTarget(target)) {
        checker_.errorAtExpression(target, "$Left_hand_side_value_expected");
        return refused();
    }
    if (!hasIntType(target)) {
        checker_.errorAtExpression(e, "$Integer_expected");
        return refused();
    }
    return typedAs(NK_INT);
}

// An index of the wrong kind is reported and the subscript is still typed;
// only an index from another scalar set refuses.
ExpressionTyping::Outcome ExpressionTyping::subscript(const expression_t& e) {
    const expression_t& array = e.operandAt(0);
    const expression_t& index = e.operandAt(1);
    type_t arrayType = typeOf(array);
    if (!arrayType.hasKind(NK_ARRAY)) {
        checker_.errorAtExpression(array, "$Array_expected");
        return refused();
    }
    type_t element = arrayType.elementType();
    type_t indexType = arrayType.indexType();
    // For example, an array indexed by a scalar set and given a plain integer falls through to the
    // last branch. It is reported but still typed as the element, so checking goes on above it.
    if (indexType.hasKind(NK_INT) && hasIntegralType(index)) return typed(element);
    if (indexType.hasKind(NK_SCALAR) && typeOf(index).hasKind(NK_SCALAR)) {
        if (sameScalarSet(indexType, typeOf(index))) return typed(element);
        checker_.errorAtExpression(index, "$Incompatible_type");
        return refused();
    }
    checker_.errorAtExpression(index, "$Incompatible_type");
    return typed(element);
}

ExpressionTyping::Outcome ExpressionTyping::inlineIf(const expression_t& e) {
    if (!hasIntegralType(e.operandAt(0))) {
        checker_.errorAtExpression(e, "$First_argument_of_inline_if_must_be_an_integer");
        return refused();
    }
    type_t then = typeOf(e.operandAt(1));
    // The result takes the type of the then-branch.
    if (!inlineIfBranchesMatch(then, typeOf(e.operandAt(2)))) {
        checker_.errorAtExpression(e, "$Incompatible_arguments_to_inline_if");
        return refused();
    }
    return typed(then);
}

ExpressionTyping::Outcome ExpressionTyping::comma(const expression_t& e) {
    // Both sides must be a value or void. The left side is then warned about when it has no
    // effect, and the result is the right side's type.
    for (uint32_t i = 0; i < 2; ++i) {
        const expression_t& side = e.operandAt(i);
        if (!isValueType(typeOf(side)) && !hasVoidType(side)) {
            checker_.errorAtExpression(side, "$Incompatible_type_for_comma_expression");
            return refused();
        }
    }
    checker_.warnIfNoEffect(e.operandAt(0));
    return typed(typeOf(e.operandAt(1)));
}

// Every argument is checked against its parameter; the call keeps the
// return type the builder gave it.
ExpressionTyping::Outcome ExpressionTyping::call(const expression_t& e) {
    const expression_t& function = e.operandAt(0);
    // The function operand is annotated here, apart from the other operands. Child 0 of the
    // function type is the return type, so parameter i lines up with operand i. The loop stops at
    // the shorter of the two lists, and every argument is verified even after one fails.
    checker_.annotateExpression(function);
    type_t functionType = typeOf(function);
    bool accepted = true;
    for (uint32_t i = 1; i < functionType.childCount() && i < e.operandCount(); ++i) {
        if (!checker_.verifyArgument(functionType.child(i), e.operandAt(i))) accepted = false;
    }
    return accepted ? kept() : refused();
}

ExpressionTyping::Outcome ExpressionTyping::spawn(const expression_t& e) {
    // The checks run in this order: dynamic template found, argument count, each argument
    // (stopping at the first failure), then defined. For example, a template with 2 parameters
    // needs 3 operands.
    templatedef_t* templ = dynamicTemplateNamed(checker_.parsedSystem(), e.operandAt(0));
    if (!templ) {
        checker_.errorAtExpression(e, "It appears your trying to spawn a non-dynamic template");
        return refused();
    }
    // A null parameter list counts as zero parameters, so a spawn then has only the template
    // operand.
    uint32_t parameters = templ->parameters.isNull() ? 0 : templ->parameters.count();
    if (e.operandCount() != parameters + 1) {
        checker_.errorAtExpression(e, "Wrong number of arguments");
        return refused();
    }
    for (uint32_t i = 0; i < parameters; ++i) {
        if (!checker_.verifyArgument(templ->parameters.entry(i).declaredType(), e.operandAt(i + 1))) {
            return refused();
        }
    }
    if (!templ->isDefined) {
        checker_.errorAtExpression(e, "Template is only declared - not defined");
        return refused();
    }
    return typedAs(NK_INT);
}

// Outside any template (global functions, queries) there is no dynamic
// template to leave: refused like an ordinary template.
ExpressionTyping::Outcome ExpressionTyping::exitRule(const expression_t& e) {
    // The current template comes from the checker's own state, so the same node is accepted or
    // refused depending on where it is checked.
    const templatedef_t* templ = checker_.currentTemplate();
    if (!templ || !templ->isDynamic) {
        checker_.errorAtExpression(e, "Exit can only be used in templates declared as dynamic");
        return refused();
    }
    return typedAs(NK_INT);
}

ExpressionTyping::Outcome ExpressionTyping::numOf(const expression_t& e) {
    if (!dynamicTemplateNamed(checker_.parsedSystem(), e.operandAt(0))) {
        checker_.errorAtExpression(e, "Not a dynamic template");
        return refused();
    }
    return typedAs(NK_INT);
}

ExpressionTyping::Outcome ExpressionTyping::dynamicSum(const expression_t& e) {
    // The summed body is operand 2. An integral or real-valued body keeps its own type. A guard
    // becomes NK_UNNAMED_164, the same kind checkObserved accepts.
    const expression_t& body = e.operandAt(2);
    if (hasIntegralType(body) || hasRealValuedType(body)) return typed(typeOf(body));
    if (hasGuardType(body)) return typedAs(NK_UNNAMED_164);
    checker_.errorAtExpression(e, "A sum can only  be made over integer, double, invariant or guard expressions.");
    return refused();
}

}  // namespace VESK

// Checks of a query as a whole: typed by the query rules, side-effect free,
// a formula, no nested path quantifiers, strictness of clock bounds in
// control properties, and quantifiers of metric interval temporal logic only
// inside such a property. Every check reports on its own.
#include "typecheck/type_checker.h"
#include "typecheck/type_classes.h"

namespace VESK {

namespace {

bool between(nodekind_t kind, nodekind_t low, nodekind_t high) { return kind >= low && kind <= high; }

// Relations, control and consistency forms, implementation, specification,
// statistical queries, supremum, infimum and the temporal-logic wrapper take
// operands that are path formulas of their own.
bool takesPathOperands(nodekind_t kind) {
    return between(kind, NK_SIMULATION_LE, NK_REFINEMENT_GE) || between(kind, NK_CONTROL, NK_CONSISTENCY) ||
           kind == NK_IMPLEMENTATION || kind == NK_SPECIFICATION ||
           between(kind, NK_PROB_BOX_TEST, NK_SIMULATE_FILTERED) || kind == NK_SUPREMUM || kind == NK_INFIMUM ||
           kind == NK_SCENARIO || kind == NK_MITL_PROPERTY;
}

// A comparison that bounds a clock from below strictly or from above weakly
// (or tests it for (in)equality).
bool isForbiddenClockBound(nodekind_t kind, const expression_t& left, const expression_t& right) {
    bool clockLeft = hasClockType(left) && hasIntegralType(right);
    bool clockRight = hasIntegralType(left) && hasClockType(right);
    switch (kind) {
    case NK_LESS_EQUAL:
    case NK_GREATER: return clockLeft;
    case NK_LESS:
    case NK_GREATER_EQUAL: return clockRight;
    default: return clockLeft || clockRight;  // == and !=
    }
}

bool comparesClockDifference(const expression_t& left, const expression_t& right) {
    return (hasClockType(left) && hasClockType(right)) || (hasDiffType(left) && hasIntType(right)) ||
           (hasIntType(left) && hasDiffType(right));
}

}  // namespace

void TypeChecker::verifyProperty(expression_t expr) {
    if (expr.isNull() || !annotateExpression(expr)) return;
    nodekind_t kind = expr.nodeKind();
    if (expr.writesAnything()) errorAtExpression(expr, "$Property_must_be_side-effect_free");
    bool consistencyGraph = kind == NK_CONSISTENCY && expr.typeOf().hasKind(NK_TIGRAPH);
    if (!consistencyGraph && !hasFormulaType(expr)) errorAtExpression(expr, "$Property_must_be_a_valid_formula");
    if (!takesPathOperands(kind)) {
        for (uint32_t i = 0; i < expr.operandCount(); ++i) {
            if (!hasConstraintType(expr.operandAt(i))) {
                errorAtExpression(expr.operandAt(i), "$Nesting_of_path_quantifiers_is_not_allowed");
            }
        }
    }
    if (kind == NK_CONTROL_BRACED) verifyPropertyClockBounds(expr);
    if (kind != NK_MITL_PROPERTY && containsMitlQuantifier(expr)) {
        errorAtExpression(expr, "MITL inside forall or exists in non-MITL property");
    }
}

// Post-order over the whole tree.
void TypeChecker::verifyPropertyClockBounds(const expression_t& expr) {
    if (expr.isNull()) return;
    for (uint32_t i = 0; i < expr.operandCount(); ++i) verifyPropertyClockBounds(expr.operandAt(i));
    nodekind_t kind = expr.nodeKind();
    if (!between(kind, NK_LESS, NK_GREATER) || expr.operandCount() < 2) return;
    const expression_t& left = expr.operandAt(0);
    const expression_t& right = expr.operandAt(1);
    if (isForbiddenClockBound(kind, left, right)) {
        errorAtExpression(expr, "$Clock_lower_bound_must_be_weak_and_upper_bound_strict");
    } else if (comparesClockDifference(left, right)) {
        errorAtExpression(expr, "$Clock_differences_are_not_supported");
    }
}

void TypeChecker::verifyHybridClock(expression_t expr) {
    if (expr.isNull() || !annotateExpression(expr)) return;
    if (!hasClockType(expr)) {
        errorAtExpression(expr, "$Clock_expected");
    } else if (expr.writesAnything()) {
        errorAtExpression(expr, "$Index_must_be_side-effect_free");
    }
}

}  // namespace VESK

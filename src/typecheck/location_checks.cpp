// Location invariants and exponential rates.
//
// A well-typed, side-effect free invariant is split into its clock part and
// its cost rate: the clock part is rebuilt as a left-leaning conjunction that
// starts with the constant 1 (span 0..INT_MAX), each kept conjunct appended
// as (rest && conjunct) with the conjunct's span and a fresh type (invariant
// for clock constraints, rate invariant for rate equations and quantified
// rate invariants); a cost rate equation cost' == v is dropped from it and v
// becomes the location's cost rate. Both replace the location's fields.
#include "typecheck/composed_messages.h"
#include "typecheck/type_checker.h"
#include "typecheck/type_classes.h"

namespace VESK {

namespace {

struct InvariantSplit {
    expression_t rate;
    expression_t rest = expression_t::makeInt(1, NO_SPAN);
    bool strict = false;
    bool clockRate = false;
    int32_t costRates = 0;

    void append(const expression_t& conjunct, nodekind_t typeKind) {
        rest = expression_t::makeBinaryNode(NK_AND, rest, conjunct, conjunct.span(), type_t::makePrimitive(typeKind));
    }
};

// The side of a rate equation whose type is a rate (a'), else the right side.
const expression_t& rateSide(const expression_t& equation) {
    const expression_t& left = equation.operandAt(0);
    return !left.isNull() && left.typeOf().kindCode() == NK_RATE ? left : equation.operandAt(1);
}

void splitInvariant(InvariantSplit& split, const expression_t& e, bool nested) {
    nodekind_t kind = e.nodeKind();
    if (hasInvariantType(e)) {
        if (kind == NK_LESS) split.strict = true;
        if (!nested) split.append(e, NK_INVARIANT);
    } else if (kind == NK_AND) {
        splitInvariant(split, e.operandAt(0), nested);
        splitInvariant(split, e.operandAt(1), nested);
    } else if (kind == NK_EQUAL) {
        const expression_t& side = rateSide(e);
        const expression_t& other = side == e.operandAt(0) ? e.operandAt(1) : e.operandAt(0);
        const expression_t& variable = side.operandCount() > 0 ? side.operandAt(0) : side;
        if (hasCostType(variable)) {
            split.rate = other;
            ++split.costRates;
        } else {
            split.clockRate = true;
            if (!nested) split.append(e, NK_UNNAMED_119);
        }
    } else {
        if (e.operandCount() > 1) splitInvariant(split, e.operandAt(1), true);
        if (!nested) split.append(e, NK_UNNAMED_119);
    }
}

}  // namespace

void TypeChecker::onLocation(locationdef_t& location) {
    expression_t invariant = location.invariant;
    if (!invariant.isNull() && annotateExpression(invariant)) {
        if (!hasRateInvariantType(invariant)) {
            errorAtExpression(invariant, expressionOfTypeMessage(invariant, " $cannot_be_used_as_an_invariant"));
        } else if (invariant.writesAnything()) {
            errorAtExpression(invariant, "$Invariant_must_be_side-effect_free");
        } else {
            InvariantSplit split;
            splitInvariant(split, invariant, false);
            location.invariant = split.rest;
            location.costRate = split.rate;
            if (split.costRates > 1) errorAtExpression(location.invariant, "$Only_one_cost_rate_is_allowed");
            if (split.clockRate) system_.noteClockRate();
            if (split.strict) system_.noteStrictInvariant();
        }
    }
    const expression_t& rate = location.expRate;
    if (!rate.isNull() && annotateExpression(rate) && !hasIntegralType(rate) && rate.nodeKind() != NK_FRACTION &&
        !rate.typeOf().hasKind(NK_DOUBLE)) {
        errorAtExpression(rate, "$Number_expected");
    }
}

}  // namespace VESK

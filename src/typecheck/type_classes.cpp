// Type classes and type predicates (see type_classes.h).
#include "typecheck/type_classes.h"

namespace VESK {

namespace {

// The null type belongs to no class, so every predicate built on this answers false for a null
// expression.
type_t typeOf(const expression_t& e) { return e.isNull() ? type_t() : e.typeOf(); }

bool integral(const type_t& t) { return t.hasKind(NK_INT) || t.hasKind(NK_BOOL) || t.hasKind(NK_PROCESS_VARIABLE); }
// Each class takes in the one below it, so an int expression also passes as invariant, guard,
// constraint and formula.
bool invariantClass(const type_t& t) { return t.hasKind(NK_INVARIANT) || integral(t); }
bool guardClass(const type_t& t) { return t.hasKind(NK_GUARD) || invariantClass(t); }
bool constraintClass(const type_t& t) { return t.hasKind(NK_CONSTRAINT) || guardClass(t); }
bool formulaClass(const type_t& t) { return t.hasKind(NK_FORMULA) || constraintClass(t); }
bool realValued(const type_t& t) { return t.hasKind(NK_DOUBLE) || t.hasKind(NK_CLOCK) || t.hasKind(NK_DIFF); }

// Whether e itself is a strict clock bound; lower selects i < x / x > i,
// otherwise x < i / i > x.
bool isStrictClockBound(const expression_t& e, bool lower) {
    nodekind_t kind = e.nodeKind();
    if (kind != NK_LESS && kind != NK_GREATER) return false;
    const expression_t& left = e.operandAt(0);
    const expression_t& right = e.operandAt(1);
    // With lower true, a NK_LESS node must be i < x (clock on the right) and a NK_GREATER node
    // must be x > i (clock on the left). With lower false the sides swap, so x < 5 counts as an
    // upper bound.
    bool clockOnRight = (kind == NK_LESS) == lower;
    return clockOnRight ? hasIntegralType(left) && hasClockType(right) : hasClockType(left) && hasIntegralType(right);
}

// Searches the operands depth first before testing e itself, so a bound nested anywhere, for
// example inside a conjunction, is found. It returns at the first hit.
bool hasStrictClockBound(const expression_t& e, bool lower) {
    if (e.isNull()) return false;
    for (uint32_t i = 0; i < e.operandCount(); ++i) {
        if (hasStrictClockBound(e.operandAt(i), lower)) return true;
    }
    return isStrictClockBound(e, lower);
}

}  // namespace

bool hasIntegralType(const expression_t& e) { return integral(typeOf(e)); }
bool hasIntType(const expression_t& e) { return typeOf(e).hasKind(NK_INT); }
bool hasIntOrDoubleType(const expression_t& e) {
    type_t t = typeOf(e);
    return t.hasKind(NK_INT) || t.hasKind(NK_DOUBLE);
}
bool hasClockType(const expression_t& e) { return typeOf(e).hasKind(NK_CLOCK); }
bool hasDiffType(const expression_t& e) { return typeOf(e).hasKind(NK_DIFF); }
bool hasCostType(const expression_t& e) { return typeOf(e).hasKind(NK_COST); }
bool hasVoidType(const expression_t& e) { return typeOf(e).hasKind(NK_VOID); }
bool hasRealValuedType(const expression_t& e) { return realValued(typeOf(e)); }
bool hasNumberType(const expression_t& e) {
    type_t t = typeOf(e);
    return realValued(t) || integral(t);
}
bool hasInvariantType(const expression_t& e) { return invariantClass(typeOf(e)); }
bool hasRateInvariantType(const expression_t& e) {
    type_t t = typeOf(e);
    return invariantClass(t) || t.hasKind(NK_UNNAMED_119);
}
bool hasGuardType(const expression_t& e) { return guardClass(typeOf(e)); }
bool hasConstraintType(const expression_t& e) { return constraintClass(typeOf(e)); }
bool hasFormulaType(const expression_t& e) { return formulaClass(typeOf(e)); }

// Only a node of kind NK_CONSTANT counts, so an identifier of int type does not.
bool isIntConstant(const expression_t& e) { return !e.isNull() && e.nodeKind() == NK_CONSTANT && hasIntType(e); }

bool isProcessIdentifier(const expression_t& e) {
    return !e.isNull() && e.nodeKind() == NK_IDENTIFIER && typeOf(e).hasKind(NK_PROCESS);
}

bool isProcessList(const expression_t& e) {
    if (e.isNull() || e.nodeKind() != NK_LIST) return false;
    for (uint32_t i = 0; i < e.operandCount(); ++i) {
        if (!isProcessIdentifier(e.operandAt(i))) return false;
    }
    return true;
}

bool containsMitlQuantifier(const expression_t& e) {
    if (e.isNull()) return false;
    nodekind_t kind = e.nodeKind();
    // Returns at the first dynamic exists or forall node found anywhere in the tree.
    if (kind == NK_MITL_DYNAMIC_EXISTS || kind == NK_MITL_DYNAMIC_FORALL) return true;
    for (uint32_t i = 0; i < e.operandCount(); ++i) {
        if (containsMitlQuantifier(e.operandAt(i))) return true;
    }
    return false;
}

bool hasStrictLowerClockBound(const expression_t& e) { return hasStrictClockBound(e, true); }
bool hasStrictUpperClockBound(const expression_t& e) { return hasStrictClockBound(e, false); }

bool isValueType(const type_t& t) {
    switch (t.kindCode()) {
    case NK_ARRAY: return isValueType(t.child(0));
    case NK_RECORD:
        for (uint32_t i = 0; i < t.childCount(); ++i) {
            if (!isValueType(t.child(i))) return false;
        }
        return true;
    case NK_CLOCK:
    case NK_INT:
    case NK_DOUBLE:
    case NK_BOOL:
    case NK_SCALAR:
    case NK_COST: return true;
    // Other kinds are judged through their first child, which looks through wrapper layers. A
    // childless kind that is not listed above is not a value type.
    default: return t.childCount() > 0 && isValueType(t.child(0));
    }
}

// Unlike value types, clocks and costs are not returnable, and arrays fall to the default false.
bool isReturnableType(const type_t& t) {
    switch (t.kindCode()) {
    case NK_INT:
    case NK_DOUBLE:
    case NK_BOOL:
    case NK_SCALAR: return true;
    case NK_RANGE:
    case NK_LABEL: return isReturnableType(t.child(0));
    case NK_RECORD:
        for (uint32_t i = 0; i < t.childCount(); ++i) {
            if (!isReturnableType(t.child(i))) return false;
        }
        return true;
    default: return false;
    }
}

int channelCategory(const type_t& t) {
    if (t.hasKind(NK_URGENT)) return 0;
    if (t.hasKind(NK_BROADCAST)) return 1;
    return 2;
}

}  // namespace VESK

// Type equivalence and assignment compatibility (see type_equivalence.h).
#include "typecheck/type_equivalence.h"

#include "typecheck/type_checker.h"
#include "typecheck/type_classes.h"

namespace VESK {

namespace {

// Both ranges have the same lower and the same upper bound tree. A side
// without a range layer has no bounds: two such sides agree, one does not.
bool sameBounds(const type_t& a, const type_t& b) {
    // Two ranges written separately, such as int[0,5] and int[0,5], agree because the bound trees
    // are compared with sameAs and not by identity.
    bool ra = a.hasKind(NK_RANGE);
    bool rb = b.hasKind(NK_RANGE);
    if (!ra || !rb) return ra == rb;
    auto [aLow, aHigh] = a.bounds();
    auto [bLow, bHigh] = b.bounds();
    return aLow.sameAs(bLow) && aHigh.sameAs(bHigh);
}

// Fields must match position by position in count, label and type, so records {a, b} and {b, a}
// differ.
bool equivalentRecords(const type_t& a, const type_t& b) {
    uint32_t n = a.fieldCount();
    if (n != b.fieldCount()) return false;
    for (uint32_t i = 0; i < n; ++i) {
        if (a.fieldLabel(i) != b.fieldLabel(i)) return false;
        if (!typesEquivalent(a.fieldType(i), b.fieldType(i))) return false;
    }
    return true;
}

// Int indices compare their bounds and scalar indices compare their scalar sets. An int index
// paired with a scalar index never agrees.
bool equivalentArrays(const type_t& a, const type_t& b) {
    type_t ia = a.indexType();
    type_t ib = b.indexType();
    bool indicesAgree;
    if (ia.hasKind(NK_INT) && ib.hasKind(NK_INT)) {
        indicesAgree = sameBounds(ia, ib);
    } else if (ia.hasKind(NK_SCALAR) && ib.hasKind(NK_SCALAR)) {
        indicesAgree = sameScalarSet(ia, ib);
    } else {
        indicesAgree = false;
    }
    return indicesAgree && typesEquivalent(a.elementType(), b.elementType());
}

bool bothHave(const type_t& a, const type_t& b, nodekind_t kind) { return a.hasKind(kind) && b.hasKind(kind); }

bool looksThroughForScalarSet(nodekind_t kind) { return kind == NK_REF || kind == NK_CONSTANT || kind == NK_META; }

bool sameBoundExpression(const type_t& a, const type_t& b, uint32_t child) {
    return a.child(child).boundExpression().sameAs(b.child(child).boundExpression());
}

}  // namespace

bool typesEquivalent(const type_t& a, const type_t& b) {
    if (bothHave(a, b, NK_INT)) {
        // Bounds are compared only when both sides are ranges, so int[0,3] is equivalent to a
        // plain int. Because the first kind both types share decides the result, the order of
        // these tests matters.
        return !a.hasKind(NK_RANGE) || !b.hasKind(NK_RANGE) || sameBounds(a, b);
    }
    if (bothHave(a, b, NK_BOOL)) return true;
    if (bothHave(a, b, NK_CLOCK)) return true;
    // Channels match only within the same category: urgent with urgent, broadcast with broadcast,
    // and plain with plain.
    if (bothHave(a, b, NK_CHANNEL)) return channelCategory(a) == channelCategory(b);
    if (bothHave(a, b, NK_RECORD)) return equivalentRecords(a, b);
    if (bothHave(a, b, NK_ARRAY)) return equivalentArrays(a, b);
    if (bothHave(a, b, NK_SCALAR)) return sameScalarSet(a, b);
    if (bothHave(a, b, NK_DOUBLE)) return true;
    return false;
}

bool sameScalarSet(const type_t& a, const type_t& b) {
    nodekind_t ka = a.kindCode();
    nodekind_t kb = b.kindCode();
    // Reference, constant and meta layers are peeled off a first, then b, one layer per call,
    // until both sides show a structural kind.
    if (looksThroughForScalarSet(ka) && a.childCount() > 0) return sameScalarSet(a.child(0), b);
    if (looksThroughForScalarSet(kb) && b.childCount() > 0) return sameScalarSet(a, b.child(0));
    if (ka == NK_LABEL && kb == NK_LABEL) {
        return a.childLabel(0) == b.childLabel(0) && sameScalarSet(a.child(0), b.child(0));
    }
    if (ka == NK_SCALAR && kb == NK_SCALAR) return true;
    if (ka == NK_RANGE && kb == NK_RANGE) {
        // Both ranges must cover the same scalar set and share the bound expressions in children 1
        // and 2.
        return sameScalarSet(a.child(0), b.child(0)) && sameBoundExpression(a, b, 1) && sameBoundExpression(a, b, 2);
    }
    return false;
}

bool canAssign(const type_t& t, const type_t& v, bool initialiser) {
    // Outside an initialiser, a clock or double target accepts int-like, double or clock values.
    // In an initialiser the only extra case is a double into a clock. Int-like into int-like is
    // always allowed, and anything else needs equivalence.
    if (!initialiser && (t.hasKind(NK_CLOCK) || t.hasKind(NK_DOUBLE)) &&
        (v.isIntLike() || v.hasKind(NK_DOUBLE) || v.hasKind(NK_CLOCK))) {
        return true;
    }
    if (initialiser && t.hasKind(NK_CLOCK) && v.hasKind(NK_DOUBLE)) return true;
    if (t.isIntLike() && v.isIntLike()) return true;
    return typesEquivalent(t, v);
}

bool canCompareForEquality(const type_t& a, const type_t& b) {
    return (a.isIntLike() && b.isIntLike()) || bothHave(a, b, NK_PROCESS_VARIABLE) || typesEquivalent(a, b);
}

bool inlineIfBranchesMatch(const type_t& a, const type_t& b) {
    return (a.isIntLike() && b.isIntLike()) || typesEquivalent(a, b);
}

bool isAssignableTarget(const expression_t& e) {
    if (e.isNull()) return false;
    nodekind_t kind = e.nodeKind();
    // The result of an assignment or a pre-increment is itself assignable, as in (x = 1) += 2.
    if ((kind >= NK_ASSIGN && kind <= NK_SHIFT_RIGHT_ASSIGN) || kind == NK_PRE_INCREMENT || kind == NK_PRE_DECREMENT) {
        return true;
    }
    switch (kind) {
    case NK_IDENTIFIER: return e.typeOf().isFullyMutable();
    case NK_ARRAY: return isAssignableTarget(e.operandAt(0));
    case NK_MEMBER: {
        const expression_t& record = e.operandAt(0);
        // A member reached through a process can never be assigned.
        if (!record.isNull() && record.typeOf().hasKind(NK_PROCESS)) return false;
        return isAssignableTarget(record);
    }
    case NK_INLINE_IF: {
        const expression_t& x = e.operandAt(1);
        const expression_t& y = e.operandAt(2);
        return isAssignableTarget(x) && isAssignableTarget(y) && typesEquivalent(x.typeOf(), y.typeOf());
    }
    // A comma expression is assignable when its right operand is, since that operand gives its
    // value.
    case NK_COMMA: return isAssignableTarget(e.operandAt(1));
    default: return false;
    }
}

bool canPassArgument(const type_t& p, const expression_t& e) {
    type_t v = e.isNull() ? type_t() : e.typeOf();
    bool writable = isAssignableTarget(e);
    // A non-constant reference needs a writable argument, whatever the types.
    if (p.hasKind(NK_REF) && !p.isFullyConstant() && !writable) return false;
    // A parameter may be passed a channel of its own or a higher category. An urgent (0) parameter
    // accepts any channel, while a plain (2) parameter accepts only plain channels.
    if (bothHave(p, v, NK_CHANNEL)) return channelCategory(p) <= channelCategory(v);
    // A writable argument bound to a reference parameter needs full equivalence, so the int-like
    // widening of canAssign does not apply.
    if (writable && p.hasKind(NK_REF)) return typesEquivalent(v, p);
    return canAssign(p, v, false);
}

bool TypeChecker::verifyArgument(const type_t& parameter, const expression_t& argument) {
    if (canPassArgument(parameter, argument)) return true;
    errorAtExpression(argument, "$Incompatible_argument");
    return false;
}

bool TypeChecker::isFixedLocation(const expression_t& expr) const {
    if (expr.isNull()) return false;
    nodekind_t kind = expr.nodeKind();
    // Unlike isAssignableTarget, this ignores mutability. Assignments, increments and members are
    // fixed when their first operand is.
    if ((kind >= NK_ASSIGN && kind <= NK_SHIFT_RIGHT_ASSIGN) || kind == NK_PRE_INCREMENT || kind == NK_PRE_DECREMENT ||
        kind == NK_MEMBER) {
        return isFixedLocation(expr.operandAt(0));
    }
    switch (kind) {
    case NK_IDENTIFIER: return true;
    // An index must be a compile-time value, so a[i] with i a run-time variable is not a fixed
    // location.
    case NK_ARRAY: return isFixedLocation(expr.operandAt(0)) && knownAtCompileTime(expr.operandAt(1));
    case NK_COMMA: return isFixedLocation(expr.operandAt(1));
    default: return false;
    }
}

}  // namespace VESK

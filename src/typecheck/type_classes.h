// Type classes of the type checker and the pure predicates that test them.
//
// Types are never compared kind by kind in the typing rules: a rule asks
// whether the type stored in an expression belongs to a class. Classes are
// read through type_t::hasKind, which looks through prefixes, ranges, labels
// and references. The constraint classes form one chain
//   integral (int, bool, process variable) < invariant < guard < constraint
//   < formula,
// beside which stand the rate-invariant class (invariant plus rate
// invariants), the real-valued class (double, clock, diff) and the number
// class (real-valued or integral). A null type belongs to no class.
//
// Every predicate is pure: it reads kinds and types, reports nothing and
// changes nothing. A null expression answers false everywhere.
#pragma once

#include "model/expression.h"
#include "model/type.h"

namespace VESK {

// Predicates on the type stored in an expression.
bool hasIntegralType(const expression_t& e);
bool hasIntType(const expression_t& e);  // int only; bool does not count
bool hasIntOrDoubleType(const expression_t& e);
bool hasClockType(const expression_t& e);
bool hasDiffType(const expression_t& e);
bool hasCostType(const expression_t& e);
bool hasVoidType(const expression_t& e);
bool hasRealValuedType(const expression_t& e);
bool hasNumberType(const expression_t& e);
bool hasInvariantType(const expression_t& e);
bool hasRateInvariantType(const expression_t& e);
bool hasGuardType(const expression_t& e);
bool hasConstraintType(const expression_t& e);
bool hasFormulaType(const expression_t& e);

// Predicates on the shape of an expression.
bool isIntConstant(const expression_t& e);
bool isProcessIdentifier(const expression_t& e);
bool isProcessList(const expression_t& e);  // an empty list qualifies
bool containsMitlQuantifier(const expression_t& e);
// Some node at or below e compares a clock strictly against an integral
// value from below (i < x, x > i) or from above (x < i, i > x).
bool hasStrictLowerClockBound(const expression_t& e);
bool hasStrictUpperClockBound(const expression_t& e);

// Predicates on types.
bool isValueType(const type_t& t);
bool isReturnableType(const type_t& t);
// 0 urgent (also urgent broadcast), 1 broadcast, 2 anything else.
int channelCategory(const type_t& t);

}  // namespace VESK

// Type equivalence and assignment compatibility.
//
// Pure questions about pairs of types (type_t handles) and about expressions
// that must denote storage. Equivalence is structural and syntactic: range
// bounds are compared as expression trees (expression_t::sameAs), never as
// values, and every prefix except the channel prefixes (urgent, broadcast,
// which make the channel category) is ignored. Expressions handed to these
// functions must already carry their types (annotated by the checker).
// Nothing here reports a diagnostic; TypeChecker::verifyArgument builds on
// canPassArgument and reports.
#pragma once

#include "model/expression.h"
#include "model/type.h"

namespace VESK {

// a and b are the same type.
bool typesEquivalent(const type_t& a, const type_t& b);
// a and b denote the same scalar set: reached through the same chain of
// type names, with the same bounds (references, const and meta are looked
// through on either side).
bool sameScalarSet(const type_t& a, const type_t& b);
// A value of type v may be stored in a variable of type t. Initialiser mode
// refuses integers for doubles and clocks, and accepts doubles for clocks.
bool canAssign(const type_t& t, const type_t& v, bool initialiser);
// Values of the two types may be compared with == and !=.
bool canCompareForEquality(const type_t& a, const type_t& b);
// The two branches of an inline if have compatible types.
bool inlineIfBranchesMatch(const type_t& a, const type_t& b);
// e denotes storage that may be written.
bool isAssignableTarget(const expression_t& e);
// e may be passed for a parameter of type p (value, reference or channel).
bool canPassArgument(const type_t& p, const expression_t& e);

}  // namespace VESK

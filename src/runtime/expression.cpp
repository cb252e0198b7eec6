/*
 * Gives Expression its default foreach operations, which throw Bug, and the shared helpers for
 * merging read and write sets and for negating trivial expressions.
 */
#include "runtime/expression.h"

#include "runtime/not_expression.h"
#include "runtime/runtime_errors.h"

namespace {
// Marked [[noreturn]], so the non-void defaults below can end without a return statement.
[[noreturn]] void notForeach() { throw Bug("Should not be called on normal expressions"); }
}  // namespace

void Expression::setVal(int32_t) { notForeach(); }
Variable* Expression::getVariable() { notForeach(); }
int32_t Expression::getRange() { notForeach(); }
std::string Expression::getName() const { notForeach(); }

void Expression::addVariablesOf(const Expression& other) {
    reads.insert(other.reads.begin(), other.reads.end());
    writes.insert(other.writes.begin(), other.writes.end());
}

const ExpressionRef& requireTrivial(const ExpressionRef& operand, const char* message) {
    if (!operand->trivial) throw Bug(message);
    return operand;
}

// Negation wraps this expression, so the NotExpression holds a reference to it.
ExpressionRef TrivialExpression::negate() { return ExpressionRef(new NotExpression(this)); }

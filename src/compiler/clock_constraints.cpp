// Clock comparisons as run-time constraints in the normal form x - y < c or
// x - y <= c: a ClockExpr over one Constraint for an integer bound, a
// DoubleClockExpr for a double bound. The constant terms of both sides make
// the bound (x + 1 > 4.5 is 0 - x < -3.5). Equalities and inequalities become
// a conjunction and a disjunction of two comparisons; a clock-rate equation of
// an invariant becomes a rate entry of the location being compiled.
//
// A comparison of a clock with a real number has an integer-like type, as
// compiled code tests it on the clock values; in a predicate it becomes a
// DoubleClockExpr all the same, which the delay stage solves for the delay,
// marked as a test of values: a zone cannot answer it, so on a symbolic state
// it reads the clock values as compiled code would, and it does not count as
// a constraint with a real bound of the model.
//
// Integer bounds stay within [-1073741822, 1073741822] over their whole value
// range, so the encoded bound 2c + 1 fits in 32 bits.
#include "compiler/compiler.h"

#include "compiler/expression_analyser.h"
#include "runtime/clock_expr.h"
#include "runtime/constraint.h"
#include "runtime/double_clock_expr.h"
#include "runtime/location.h"
#include "runtime/runtime_errors.h"

using namespace VESK;

namespace {

constexpr int32_t kLargestClockBound = 1073741822;

[[noreturn]] void throwAt(const char* message, const expression_t& e) {
    throw CompileError(message, static_cast<int32_t>(e.span().start), static_cast<int32_t>(e.span().end));
}

// a op1 b joined with a op2 b by the connective, spans and types of e.
expression_t rewriteComparison(const expression_t& e, nodekind_t first, nodekind_t second, nodekind_t connective) {
    const type_t type = e.typeOf();
    const expression_t left = expression_t::makeBinaryNode(first, e.operandCopy(0), e.operandCopy(1), e.span(), type);
    const expression_t right = expression_t::makeBinaryNode(second, e.operandCopy(0), e.operandCopy(1), e.span(), type);
    return expression_t::makeBinaryNode(connective, left, right, e.span(), type);
}

// Counts the clocks of one side of a comparison by the sign they take there;
// false when a term is neither a clock nor a number that involves no clock.
bool countClockTerms(const expression_t& side, bool sign, int32_t& positive, int32_t& negative) {
    const type_t type = side.typeOf();
    if ((type.isIntLike() || type.hasKind(NK_DOUBLE)) && !side.involvesClock()) return true;
    switch (side.nodeKind()) {
    case NK_ADD:
        return countClockTerms(side.operandAt(0), sign, positive, negative) &&
               countClockTerms(side.operandAt(1), sign, positive, negative);
    case NK_SUBTRACT:
        return countClockTerms(side.operandAt(0), sign, positive, negative) &&
               countClockTerms(side.operandAt(1), !sign, positive, negative);
    case NK_NEGATE: return countClockTerms(side.operandAt(0), !sign, positive, negative);
    default:
        if (!Compiler::designatesClock(side)) return false;
        ++(sign ? positive : negative);
        return true;
    }
}

}  // namespace

bool Compiler::isClockComparison(const expression_t& e) {
    if (e.nodeKind() < NK_LESS || e.nodeKind() > NK_GREATER || e.operandCount() != 2) return false;
    int32_t positive = 0, negative = 0;
    return countClockTerms(e.operandAt(0), true, positive, negative) &&
           countClockTerms(e.operandAt(1), false, positive, negative) && positive <= 1 && negative <= 1 &&
           positive + negative > 0;
}

ExpressionRef Compiler::compileClockConstraint(const expression_t& e) {
    const nodekind_t kind = e.nodeKind();
    if (kind < NK_LESS || kind > NK_GREATER) throw Bug("Cannot normalise constraint of this kind");
    if (kind == NK_EQUAL && e.typeOf().hasKind(NK_UNNAMED_119)) return compileRateEquation(e);
    if (kind == NK_EQUAL) return compilePredicate(rewriteComparison(e, NK_LESS_EQUAL, NK_GREATER_EQUAL, NK_AND), {});
    if (kind == NK_NOT_EQUAL) return compilePredicate(rewriteComparison(e, NK_LESS, NK_GREATER, NK_OR), {});

    expression_t x, y, bound;
    splitClockComparison(x, y, bound, e.operandAt(0), true);
    splitClockComparison(x, y, bound, e.operandAt(1), false);
    if (kind == NK_GREATER_EQUAL || kind == NK_GREATER) {
        std::swap(x, y);
        // Typed like the bound, so that a double bound stays one.
        if (!bound.isNull()) bound = expression_t::makeUnaryNode(NK_NEGATE, bound, bound.span(), bound.typeOf());
    }
    const bool strict = kind == NK_LESS || kind == NK_GREATER;

    VariableSet reads;
    ClockSet xClocks, yClocks;
    const ExpressionRef xExpr = compileClockOperand(x, reads, xClocks);
    const ExpressionRef yExpr = compileClockOperand(y, reads, yClocks);
    if (bound.isNull()) {
        return ExpressionRef(
            new ClockExpr(Constraint(xExpr, yExpr, makeConstantExpression(0), strict, xClocks, yClocks, 0, 0, reads)));
    }
    if (bound.typeOf().hasKind(NK_DOUBLE)) {
        const bool valueTest = e.typeOf().isIntLike();
        if (!valueTest) system_->flags.doubleConstraints = true;
        return ExpressionRef(new DoubleClockExpr(xExpr, yExpr, makeExpression(bound, true), strict, false, valueTest));
    }
    const ExpressionRef boundExpr = makeExpression(bound, false);
    const interval_t range = analyser_->getRange(bound);
    analyser_->collectReads(bound, reads);
    if (range.lower < -kLargestClockBound || range.upper > kLargestClockBound) {
        throwAt("$Out_of_range_clock_constraint", e);
    }
    return ExpressionRef(
        new ClockExpr(Constraint(xExpr, yExpr, boundExpr, strict, xClocks, yClocks, range.lower, range.upper, reads)));
}

// The clock number of one side of a constraint (the reference clock 0 when
// there is none); adds what it reads and the clocks it may designate.
ExpressionRef Compiler::compileClockOperand(const expression_t& clock, VariableSet& reads, ClockSet& clocks) {
    if (clock.isNull()) return makeConstantExpression(0);
    CellSet cells;
    analyser_->collectPossibleIndex(clock, cells);
    VariableSet ids;
    ExpressionAnalyser::addCellIds(cells, ids);
    analyser_->collectReads(clock, reads);
    reads.insert(ids.begin(), ids.end());
    ExpressionRef compiled = makeExpression(clock, false);
    clocks = system_->collectClocks(ids);
    return compiled;
}

// x' == v (or v == x'): a rate entry of the current location; a cost rate
// was moved to the location's cost rate by the type checker. Both yield the
// constant 1.
ExpressionRef Compiler::compileRateEquation(const expression_t& e) {
    const bool rateLeft = e.operandAt(0).typeOf().hasKind(NK_RATE);
    const expression_t& rate = e.operandAt(rateLeft ? 0 : 1);
    const expression_t& value = e.operandAt(rateLeft ? 1 : 0);
    const expression_t& clock = rate.operandAt(0);
    if (!clock.typeOf().hasKind(NK_COST)) {
        if (currentLocation_ == nullptr) throwAt("$Clock_rates_are_only_allowed_in_invariants", e);
        const type_t valueType = value.typeOf();
        const bool floating = !valueType.isIntLike() && !valueType.hasKind(NK_CONSTANT);
        const ExpressionRef rateExpr = makeExpression(value, true);
        const ExpressionRef clockExpr = makeExpression(clock, false);
        currentLocation_->addClockRate(clockExpr, rateExpr, floating ? 1 : 0);
        if (floating) system_->flags.floatingInvariant = true;
    }
    return makeConstantExpression(1);
}

// annotateExpression and the typing rules of values: arithmetic, the
// mathematical functions, rates and fractions, comparisons, boolean
// connectives and the quantifiers over a type.
//
// Most of these rules are tables: rows of (operand class, operand class,
// result kind) read top to bottom, the first row whose classes hold giving a
// fresh result type of its kind. The tables are static arrays of Row.
#include <span>

#include "typecheck/expression_typing.h"
#include "typecheck/type_checker.h"
#include "typecheck/type_classes.h"
#include "typecheck/type_equivalence.h"

namespace VESK {

// Types bottom-up: every operand is annotated even after one fails, so each reports its own
// errors, but this node is then left untyped. A null expression counts as success. Exit typed
// stores the rule's type, kept leaves the existing one, untyped reports $Type_error here, and
// refused relies on the rule having reported.
bool TypeChecker::annotateExpression(expression_t expr) {
    if (expr.isNull()) return true;
    bool operandsTyped = true;
    for (uint32_t i = 0; i < expr.operandCount(); ++i) {
        if (!annotateExpression(expr.operandAt(i))) operandsTyped = false;
    }
    if (!operandsTyped) return false;
    ExpressionTyping::Outcome outcome = ExpressionTyping(*this).apply(expr);
    switch (outcome.exit) {
    case ExpressionTyping::Exit::typed: expr.assignType(outcome.type); return true;
    case ExpressionTyping::Exit::kept: return true;
    case ExpressionTyping::Exit::untyped: errorAtExpression(expr, "$Type_error"); return false;
    case ExpressionTyping::Exit::refused: return false;
    }
    // Reached only if the exit holds none of the four enumerators.
    return false;
}

namespace {

using Test = bool (*)(const expression_t&);

// One table row; a unary row leaves `right` null.
struct Row {
    // left tests operand 0 and right tests operand 1; result is the kind of the fresh type
    // produced by the first matching row.
    Test left;
    Test right;
    nodekind_t result;
};

// The operand of a rate node may be of cost type or clock type.
bool rateOrClock(const expression_t& e) { return hasCostType(e) || hasClockType(e); }

// Rows are tried in order, so two integral operands stay int before any clock row is tried, and
// the number row comes last for any remaining int/double mix.
constexpr Row kAddition[] = {
    {hasIntegralType, hasIntegralType, NK_INT}, {hasIntType, hasClockType, NK_CLOCK},
    {hasClockType, hasIntType, NK_CLOCK},       {hasDiffType, hasIntType, NK_DIFF},
    {hasIntType, hasDiffType, NK_DIFF},         {hasNumberType, hasNumberType, NK_DOUBLE},
};

// Clock minus clock gives a difference; there is no row for int minus clock.
constexpr Row kSubtraction[] = {
    {hasIntegralType, hasIntegralType, NK_INT}, {hasClockType, hasIntType, NK_CLOCK},
    {hasDiffType, hasIntType, NK_DIFF},         {hasIntType, hasDiffType, NK_DIFF},
    {hasClockType, hasClockType, NK_DIFF},      {hasNumberType, hasNumberType, NK_DOUBLE},
};

// Shared by multiply, divide, minimum and maximum; there are no clock or difference rows here.
constexpr Row kMultiplicative[] = {
    {hasIntegralType, hasIntegralType, NK_INT},
    {hasNumberType, hasNumberType, NK_DOUBLE},
};

// Used for remainder, bitwise and shift operators: integral operands only, result int.
constexpr Row kIntegerOnly[] = {{hasIntegralType, hasIntegralType, NK_INT}};

// Clock and difference bounds here may be int or double, so a clock compared with a double matches
// a clock row and types as NK_INVARIANT.
constexpr Row kLess[] = {
    {hasIntegralType, hasIntegralType, NK_BOOL},      {hasClockType, hasClockType, NK_INVARIANT},
    {hasClockType, hasIntOrDoubleType, NK_INVARIANT}, {hasIntOrDoubleType, hasClockType, NK_INVARIANT},
    {hasDiffType, hasIntOrDoubleType, NK_INVARIANT},  {hasIntOrDoubleType, hasDiffType, NK_INVARIANT},
    {hasNumberType, hasNumberType, NK_BOOL},
};

// Unlike kLess, the clock and difference rows here accept only int bounds.
constexpr Row kGreater[] = {
    {hasIntegralType, hasIntegralType, NK_BOOL}, {hasClockType, hasClockType, NK_INVARIANT},
    {hasIntType, hasClockType, NK_INVARIANT},    {hasClockType, hasIntType, NK_INVARIANT},
    {hasDiffType, hasIntType, NK_INVARIANT},     {hasIntType, hasDiffType, NK_INVARIANT},
    {hasNumberType, hasNumberType, NK_BOOL},
};

// The clock rows of == (result guard) and != (result constraint).
constexpr Row kClockEquality[] = {
    {hasClockType, hasClockType, NK_UNKNOWN}, {hasClockType, hasIntType, NK_UNKNOWN},
    {hasIntType, hasClockType, NK_UNKNOWN},   {hasDiffType, hasIntType, NK_UNKNOWN},
    {hasIntType, hasDiffType, NK_UNKNOWN},
};

// Both operands must satisfy the same class; the first row both satisfy fixes the result, so bool
// && bool stays bool before any clock class is tried.
constexpr Row kConjunction[] = {
    {hasIntegralType, hasIntegralType, NK_BOOL},
    {hasInvariantType, hasInvariantType, NK_INVARIANT},
    {hasRateInvariantType, hasRateInvariantType, NK_UNNAMED_119},
    {hasGuardType, hasGuardType, NK_GUARD},
    {hasConstraintType, hasConstraintType, NK_CONSTRAINT},
    {hasFormulaType, hasFormulaType, NK_FORMULA},
};

// The invariant, rate-invariant and guard rows need one integral side, so two clock bounds combine
// with || only if both are constraints.
constexpr Row kDisjunction[] = {
    {hasIntegralType, hasIntegralType, NK_BOOL},
    {hasIntegralType, hasInvariantType, NK_INVARIANT},
    {hasInvariantType, hasIntegralType, NK_INVARIANT},
    {hasIntegralType, hasRateInvariantType, NK_UNNAMED_119},
    {hasRateInvariantType, hasIntegralType, NK_UNNAMED_119},
    {hasIntegralType, hasGuardType, NK_GUARD},
    {hasGuardType, hasIntegralType, NK_GUARD},
    {hasConstraintType, hasConstraintType, NK_CONSTRAINT},
};

// xor is integral only, and a fraction of two integrals gets its own NK_FRACTION kind.
constexpr Row kXor[] = {{hasIntegralType, hasIntegralType, NK_BOOL}};
constexpr Row kFraction[] = {{hasIntegralType, hasIntegralType, NK_FRACTION}};

// Negation turns an integral into bool; otherwise only a constraint may be negated, so the
// negation of a plain guard has no row.
constexpr Row kNot[] = {{hasIntegralType, nullptr, NK_BOOL}, {hasConstraintType, nullptr, NK_CONSTRAINT}};
constexpr Row kNegate[] = {{hasIntegralType, nullptr, NK_INT}, {hasNumberType, nullptr, NK_DOUBLE}};
// Chosen by unaryRowsOf for every unary kind other than not and negate, which in apply means
// NK_RATE.
constexpr Row kRate[] = {{rateOrClock, nullptr, NK_RATE}};

// The first row that e's operands satisfy, or null.
const Row* firstRow(std::span<const Row> rows, const expression_t& e) {
    // The right test, and so operand 1, is read only for rows that have one; the result points
    // into the static table.
    for (const Row& row : rows) {
        if (!row.left(e.operandAt(0))) continue;
        if (row.right && !row.right(e.operandAt(1))) continue;
        return &row;
    }
    return nullptr;
}

std::span<const Row> binaryRowsOf(nodekind_t kind) {
    switch (kind) {
    case NK_ADD: return kAddition;
    case NK_SUBTRACT: return kSubtraction;
    case NK_MULTIPLY:
    case NK_DIVIDE:
    case NK_MINIMUM:
    case NK_MAXIMUM: return kMultiplicative;
    case NK_LESS:
    case NK_LESS_EQUAL: return kLess;
    case NK_GREATER:
    case NK_GREATER_EQUAL: return kGreater;
    case NK_AND: return kConjunction;
    case NK_OR: return kDisjunction;
    case NK_XOR: return kXor;
    case NK_FRACTION: return kFraction;
    default: return kIntegerOnly;  // % & | ^ << >>
    }
}

std::span<const Row> unaryRowsOf(nodekind_t kind) {
    switch (kind) {
    case NK_NOT: return kNot;
    case NK_NEGATE: return kNegate;
    default: return kRate;
    }
}

// A null row becomes untyped, which annotateExpression reports as $Type_error.
ExpressionTyping::Outcome fromRow(const Row* row) {
    return row ? ExpressionTyping::typedAs(row->result) : ExpressionTyping::untyped();
}

// Reads the type the operand already received from its own annotation.
bool isRateTyped(const expression_t& e) { return ExpressionTyping::typeOf(e).hasKind(NK_RATE); }

}  // namespace

// Named kinds go to their rule; other kinds are then matched against enumerator ranges, and
// anything still unmatched is kept with its existing type.
ExpressionTyping::Outcome ExpressionTyping::apply(const expression_t& e) {
    nodekind_t kind = e.nodeKind();
    switch (kind) {
    case NK_ADD:
    case NK_SUBTRACT:
    case NK_MULTIPLY:
    case NK_DIVIDE:
    case NK_REMAINDER:
    case NK_BIT_AND:
    case NK_BIT_OR:
    case NK_BIT_XOR:
    case NK_SHIFT_LEFT:
    case NK_SHIFT_RIGHT:
    case NK_AND:
    case NK_OR:
    case NK_XOR:
    case NK_MINIMUM:
    case NK_MAXIMUM:
    case NK_FRACTION:
    case NK_LESS:
    case NK_LESS_EQUAL:
    case NK_GREATER_EQUAL:
    case NK_GREATER: return binaryTable(e);
    case NK_RATE:
    case NK_NOT:
    case NK_NEGATE: return unaryTable(e);
    case NK_EQUAL:
    case NK_NOT_EQUAL: return equality(e);
    case NK_FORALL:
    case NK_EXISTS:
    case NK_SUM: return quantifier(e);
    case NK_ASSIGN: return assignment(e);
    case NK_ADD_ASSIGN: return addAssignment(e);
    case NK_POST_INCREMENT:
    case NK_PRE_INCREMENT:
    case NK_POST_DECREMENT:
    case NK_PRE_DECREMENT: return increment(e);
    case NK_ARRAY: return subscript(e);
    case NK_INLINE_IF: return inlineIf(e);
    case NK_COMMA: return comma(e);
    case NK_CALL: return call(e);
    case NK_SPAWN: return spawn(e);
    case NK_EXIT: return exitRule(e);
    case NK_NUMOF: return numOf(e);
    case NK_DYNAMIC_SUM: return dynamicSum(e);
    case NK_PROB_BOX_TEST:
    case NK_PROB_DIAMOND_TEST: return probabilityTest(e);
    case NK_PROB_BOX_ESTIMATE:
    case NK_PROB_DIAMOND_ESTIMATE: return probabilityEstimate(e);
    case NK_PROB_COMPARE: return probabilityComparison(e);
    case NK_EXPECTATION: return expectation(e);
    case NK_SIMULATE:
    case NK_SIMULATE_FILTERED: return simulation(e);
    case NK_CONTROL_BOUNDED: return boundedControl(e);
    case NK_SUPREMUM:
    case NK_INFIMUM: return supremum(e);
    case NK_SIMULATION_LE:
    case NK_SIMULATION_GE:
    case NK_REFINEMENT_LE:
    case NK_REFINEMENT_GE:
    case NK_COMPOSITION:
    case NK_CONJUNCTION:
    case NK_QUOTIENT:
    case NK_CONSISTENCY:
    case NK_RESTRICTION:
    case NK_IMPLEMENTATION:
    case NK_SPECIFICATION:
    case NK_STRUCT_COMPOSITION: return composition(e);
    default: break;
    }
    // Relies on every enumerator from NK_COS through NK_FLOOR being a mathematical function.
    if (kind >= NK_COS && kind <= NK_FLOOR) return mathFunction(e);
    if (kind >= NK_SUBTRACT_ASSIGN && kind <= NK_SHIFT_RIGHT_ASSIGN) return compoundAssignment(e);
    // Query and path-formula kinds are recognised by these enumerator ranges and single kinds.
    if ((kind >= NK_EXISTS_EVENTUALLY && kind <= NK_UNNAMED_66) || (kind >= NK_CONTROL && kind <= NK_CONTROL_TIME) ||
        kind == NK_SCENARIO || kind == NK_LMIN_LMAX || (kind >= NK_MITL_PROPERTY && kind <= NK_MITL_ATOM)) {
        return pathFormula(e);
    }
    return kept();
}

ExpressionTyping::Outcome ExpressionTyping::binaryTable(const expression_t& e) {
    return fromRow(firstRow(binaryRowsOf(e.nodeKind()), e));
}

ExpressionTyping::Outcome ExpressionTyping::unaryTable(const expression_t& e) {
    return fromRow(firstRow(unaryRowsOf(e.nodeKind()), e));
}

// Clock rows are tried first, then general equality, then a rate equation, then plain numbers.
ExpressionTyping::Outcome ExpressionTyping::equality(const expression_t& e) {
    bool equal = e.nodeKind() == NK_EQUAL;
    const expression_t& left = e.operandAt(0);
    const expression_t& right = e.operandAt(1);
    // With clock operands, == types as a guard and != as a constraint.
    if (firstRow(kClockEquality, e)) return typedAs(equal ? NK_GUARD : NK_CONSTRAINT);
    if (canCompareForEquality(typeOf(left), typeOf(right))) return typedAs(NK_BOOL);
    // Only == admits a rate equation; rate != number can still type as bool through the number
    // test below.
    if (equal && ((isRateTyped(left) && hasNumberType(right)) || (hasNumberType(left) && isRateTyped(right)))) {
        return typedAs(NK_UNNAMED_119);
    }
    if (hasNumberType(left) && hasNumberType(right)) return typedAs(NK_BOOL);
    return untyped();
}

ExpressionTyping::Outcome ExpressionTyping::mathFunction(const expression_t& e) {
    // For pow the exponent is checked first, so when both operands are wrong only the exponent is
    // reported.
    if (e.nodeKind() == NK_POW && !hasNumberType(e.operandAt(1))) {
        checker_.errorAtExpression(e.operandAt(1), "$Number_expected");
        return refused();
    }
    if (!hasNumberType(e.operandAt(0))) {
        checker_.errorAtExpression(e.operandAt(0), "$Number_expected");
        return refused();
    }
    // Every mathematical function yields double, including for int arguments.
    return typedAs(NK_DOUBLE);
}

namespace {

// The result kind of a quantifier over its body, NK_UNKNOWN when the body
// has the wrong class.
nodekind_t quantifiedKind(nodekind_t kind, const expression_t& body) {
    // forall admits more body classes than exists, which takes only integral and constraint
    // bodies; sum yields int or double.
    switch (kind) {
    case NK_FORALL:
        if (hasIntegralType(body)) return NK_BOOL;
        if (hasInvariantType(body)) return NK_INVARIANT;
        if (hasRateInvariantType(body)) return NK_UNNAMED_119;
        if (hasGuardType(body)) return NK_GUARD;
        if (hasConstraintType(body)) return NK_CONSTRAINT;
        return NK_UNKNOWN;
    case NK_EXISTS:
        if (hasIntegralType(body)) return NK_BOOL;
        if (hasConstraintType(body)) return NK_CONSTRAINT;
        return NK_UNKNOWN;
    default:  // sum
        if (hasIntegralType(body)) return NK_INT;
        if (hasNumberType(body)) return NK_DOUBLE;
        return NK_UNKNOWN;
    }
}

}  // namespace

ExpressionTyping::Outcome ExpressionTyping::quantifier(const expression_t& e) {
    const expression_t& name = e.operandAt(0);
    const expression_t& body = e.operandAt(1);
    // The bound variable's declared type is verified only when the name is an identifier with a
    // binding.
    if (!name.isNull() && name.nodeKind() == NK_IDENTIFIER && !name.binding().isNull()) {
        checker_.verifyType(name.binding().declaredType());
    }
    nodekind_t result = quantifiedKind(e.nodeKind(), body);
    // A wrong body is reported here, and the untyped result makes annotateExpression add
    // $Type_error as well, so the body can get both errors plus the side-effect error below.
    if (result == NK_UNKNOWN) {
        checker_.errorAtExpression(body, e.nodeKind() == NK_SUM ? "$Number_expected" : "$Boolean_expected");
    }
    if (body.writesAnything()) checker_.errorAtExpression(body, "$Expression_must_be_side-effect_free");
    return result == NK_UNKNOWN ? untyped() : typedAs(result);
}

}  // namespace VESK

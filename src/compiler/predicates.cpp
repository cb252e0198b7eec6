// Property predicates: a formula as a tree of run-time constraint
// expressions. Integer-like parts become program-backed expressions; clock
// comparisons become clock constraints; connectives, negation and the
// quantifiers over bounded names whose bodies involve clocks are unfolded
// into AndExpr, OrExpr and SumExpr nodes; the deadlock atom is the run-time
// expression the caller hands in.
//
// A comparison of clocks with a real number is integer-like, yet it becomes a
// clock constraint too, and so do the connectives and negations over it, so
// that the delay stage solves it for the delay instead of reading it between
// delays only.
//
// Formulas come from the model (invariants, guards) and from the client's
// queries, so a kind that cannot be translated is a CompileError at the
// formula's span, never an internal fault.
#include "compiler/compiler.h"

#include "model/system.h"
#include "runtime/connectives.h"
#include "runtime/runtime_errors.h"
#include "runtime/sum_expr.h"

using namespace VESK;

namespace {

[[noreturn]] void refuse(const expression_t& e, const std::string& message) {
    throw CompileError(message, static_cast<int32_t>(e.span().start), static_cast<int32_t>(e.span().end));
}

// An operand's predicate; an empty one (a deadlock atom compiled without a
// deadlock expression) cannot be combined with anything.
ExpressionRef present(const ExpressionRef& part, const expression_t& e) {
    if (!part) refuse(e, "The deadlock atom is not allowed in this formula");
    return part;
}

// An integer-like formula that holds a clock comparison, outside calls and
// quantifiers: the comparison itself, or a connective or negation over one.
bool comparesClocks(const expression_t& e) {
    switch (e.nodeKind()) {
    case NK_AND:
    case NK_OR: return comparesClocks(e.operandAt(0)) || comparesClocks(e.operandAt(1));
    case NK_NOT: return comparesClocks(e.operandAt(0));
    default: return Compiler::isClockComparison(e);
    }
}

}  // namespace

ExpressionRef Compiler::compilePredicate(const expression_t& e, const ExpressionRef& deadlock) {
    if (e.isNull()) throw Bug("compilePredicate of an empty expression");
    if (e.typeOf().isIntLike() && !comparesClocks(e)) return makeExpression(e, false);
    switch (e.nodeKind()) {
    case NK_AND: {
        ExpressionRef right = present(compilePredicate(e.operandAt(1), deadlock), e);
        ExpressionRef left = present(compilePredicate(e.operandAt(0), deadlock), e);
        return makeConjunction(left, right);
    }
    case NK_OR: {
        ExpressionRef left = present(compilePredicate(e.operandAt(0), deadlock), e);
        ExpressionRef right = present(compilePredicate(e.operandAt(1), deadlock), e);
        return ExpressionRef(new OrExpr(left, right));
    }
    case NK_LESS:
    case NK_LESS_EQUAL:
    case NK_EQUAL:
    case NK_NOT_EQUAL:
    case NK_GREATER_EQUAL:
    case NK_GREATER: return compileClockConstraint(e);
    case NK_NOT: return present(compilePredicate(e.operandAt(0), deadlock), e)->negate();
    case NK_FORALL:
    case NK_EXISTS:
    case NK_SUM: return unfoldQuantifier(e, deadlock);
    case NK_DEADLOCK: return deadlock;
    default: refuse(e, "Operation " + std::to_string(static_cast<int32_t>(e.nodeKind())) + " not supported.");
    }
}

// forall, exists and sum over a bounded name: one copy of the body per value
// of the name's type, lowest first; an empty range gives the neutral value.
ExpressionRef Compiler::unfoldQuantifier(const expression_t& e, const ExpressionRef& deadlock) {
    const binding_t& name = e.operandAt(0).binding();
    const expression_t& body = e.operandAt(1);
    const auto [lo, hi] = constantRange(name.declaredType());
    const nodekind_t kind = e.nodeKind();
    if (hi < lo) return makeConstantExpression(kind == NK_FORALL ? 1 : 0);
    auto term = [&](int64_t value) {
        return present(compilePredicate(substituteConstant(body, name, static_cast<int32_t>(value)), deadlock), e);
    };
    if (kind == NK_SUM) {
        auto* sum = new SumExpr();
        ExpressionRef result(sum);
        for (int64_t v = lo; v <= hi; ++v) sum->addTerm(term(v));
        return result;
    }
    ExpressionRef result = term(lo);
    for (int64_t v = static_cast<int64_t>(lo) + 1; v <= hi; ++v) {
        result = kind == NK_FORALL ? makeConjunction(result, term(v)) : ExpressionRef(new OrExpr(result, term(v)));
    }
    return result;
}

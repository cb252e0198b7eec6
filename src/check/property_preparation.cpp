// The model checker's property preparation: the compiled parts of a job's
// property, in the order the checkers read them, and its query parameters.
#include "base/exceptions.h"
#include "check/abstract_job.h"
#include "check/deadlock_expr.h"
#include "check/model_checker.h"
#include "dbm/bound.h"
#include "model/node_kind.h"
#include "model/type.h"
#include "runtime/runtime_errors.h"
#include "runtime/value_clock_expr.h"
#include "smc/mitl_formula_factory.h"

namespace {

// Compared with the path-kind operands of type-11 queries. When they match, that path's compiled
// expression is negated.
constexpr int32_t kBoxOperator = 75;

bool isConstant(const VESK::expression_t& e) { return e.nodeKind() == VESK::NK_CONSTANT; }
bool isClock(const VESK::expression_t& e) { return e.typeOf().hasKind(VESK::NK_CLOCK); }

}  // namespace

// A single deadlock atom is compiled here and shared by every predicate of the job. Bound queries
// pass the empty reference instead.
void ModelChecker::prepareJob(AbstractJob& job) {
    if (!system_) throw Bug("The property is prepared before the model is compiled");
    const ExpressionRef deadlock(new DeadlockExpr(filters_, system_));
    const ExpressionRef none;
    job.clearExpressions();
    const VESK::expression_t& property = job.getPropertyExpression();
    auto operand = [&property](uint32_t i) -> const VESK::expression_t& { return property.operandAt(i); };
    auto predicate = [&](uint32_t i, const ExpressionRef& atom) {
        return compiler_->compilePredicate(operand(i), atom);
    };
    QueryParameters& parameters = job.parameters;
    switch (job.getType()) {
    case 0:
    case 3:
    // Types 0, 3 and 5 store their predicate negated, while types 1, 2 and 6 store it as written.
    case 5: job.addExpression(operand(0), predicate(0, deadlock)->negate()); break;
    case 1:
    case 2:
    case 6: job.addExpression(operand(0), predicate(0, deadlock)); break;
    case 4:
        // For type 4 the first operand is stored as written and the second negated. Type 46 does
        // the same, but only when there are two operands.
        job.addExpression(operand(0), predicate(0, deadlock));
        job.addExpression(operand(1), predicate(1, deadlock)->negate());
        break;
    case 7:
    case 8:
    case 9:
    case 10: {
        // Types 7 and 8 read the path at operand 2, the value at operand 3, and the bound at
        // operands 0/1. Types 9 and 10 read the path at operand 3, add operand 1 negated, and take
        // the bound from operands 0/2. Box types 7 and 9 negate the path.
        const uint32_t path = job.getType() <= 8 ? 2 : 3;
        const bool box = job.getType() == 7 || job.getType() == 9;
        const ExpressionRef x = predicate(path, deadlock);
        job.addExpression(operand(path), box ? x->negate() : x);
        if (job.getType() <= 8) {
            job.results.value = operand(3).realValue();
            compileBound(job, 0, 1);
        } else {
            job.results.value = -1.0;
            job.addExpression(operand(1), predicate(1, deadlock)->negate());
            compileBound(job, 0, 2);
        }
        break;
    }
    case 11: {
        parameters.firstPathKind = operand(2).intValue();
        ExpressionRef first = compiler_->makeExpression(operand(3), false);
        if (parameters.firstPathKind == kBoxOperator) first = first->negate();
        parameters.secondPathKind = operand(6).intValue();
        ExpressionRef second = compiler_->makeExpression(operand(7), false);
        if (parameters.secondPathKind == kBoxOperator) second = second->negate();
        job.addExpression(operand(3), first);
        job.addExpression(operand(7), second);
        compileBound(job, 0, 1);
        // The second bound uses intValue, not evaluateConstant. Its kind (operand 4) follows the
        // same rule as compileBound.
        const int32_t b = operand(5).intValue();
        if (isConstant(operand(4))) {
            const int32_t c = operand(4).intValue();
            if ((c != 0 && b < 1) || (c == 0 && b < 0)) throw SystemException("$Invalid_bound_value");
            parameters.secondBoundValue = b;
            parameters.secondBoundKind = c != 0 ? 1 : 0;
        } else {
            parameters.secondBoundValue = b;
            parameters.secondBoundKind = 2;
            job.addExpression(operand(4), compiler_->makeExpression(operand(4), false));
        }
        break;
    }
    case 12:
        // The run count comes from operand 2 and must be at least 1. maximise comes from operand
        // 4.
        parameters.runs = compiler_->evaluateConstant(operand(2));
        if (parameters.runs < 1) throw SystemException("$Invalid_run_value");
        // A sum over instances of a clock member is a number, not a clock.
        parameters.clockObserved = Compiler::designatesClock(operand(3)) ? 1 : 0;
        job.addExpression(operand(3), compiler_->makeExpression(operand(3), parameters.clockObserved == 0));
        parameters.maximise = compiler_->evaluateConstant(operand(4));
        compileBound(job, 0, 1);
        break;
    case 13:
    case 14: prepareSimulation(job); break;
    case 15: job.addExpression(operand(0), ExpressionRef(smc::compileMitlFormula(*compiler_, operand(0)).get())); break;
    case 43:
    case 44:
        // Bound queries compile the predicate without the deadlock atom, then add one expression
        // per observed operand.
        job.addExpression(operand(0), predicate(0, none));
        prepareBounds(job);
        break;
    case 46:
        if (property.operandCount() == 2) {
            job.addExpression(operand(0), predicate(0, deadlock));
            job.addExpression(operand(1), predicate(1, deadlock)->negate());
        }
        break;
    default: throw Bug("Invalid property type");
    }
    // The check comes after every expression is added, so each compiled part of the query is
    // tested for inexact real bounds.
    refuseInexactRealBounds(job);
}

// The simulation record of a simulate query: the requested runs, the run
// bound, for the accepting form its predicate and target, and one series per
// observed expression (predicates observed as 0/1 values across delays).
void ModelChecker::prepareSimulation(AbstractJob& job) {
    const VESK::expression_t& property = job.getPropertyExpression();
    smc::SimulationData& simulation = job.results.simulation;
    // The run count is operand 0 and the run bound is operands 1/2. Observed expressions start at
    // operand 3.
    simulation.requestedRuns = property.operandAt(0).intValue();
    if (simulation.requestedRuns < 1) throw SystemException("$Invalid_run_value");
    compileBound(job, 1, 2);
    uint32_t n = property.operandCount();
    // Type 14 ends with the accepting predicate and its target, and n is cut by two so that
    // neither becomes a series.
    if (job.getType() == 14) {
        simulation.acceptPredicate = compiler_->compilePredicate(property.operandAt(n - 2), ExpressionRef());
        simulation.countsAccepting = true;
        simulation.acceptTarget = property.operandAt(n - 1).intValue();
        n -= 2;
    }
    // The flag is cleared before the series are compiled. So observedTimeStepping is true only
    // when there is at least one series (n > 3) and nonLinear is set again by then.
    system_->flags.nonLinear = false;
    for (uint32_t k = 3; k < n; ++k) {
        const VESK::expression_t& e = property.operandAt(k);
        ExpressionRef compiled;
        // Values and foreach forms compile as plain expressions. Guard-like predicates are wrapped
        // so they read as 0/1 values across delays.
        if (e.nodeKind() == VESK::NK_FOREACH || !e.typeOf().isGuardLike()) {
            compiled = compiler_->makeExpression(e, true);
        } else {
            compiled = ExpressionRef(new ValueClockExpr(compiler_->compilePredicate(e, ExpressionRef())));
            compiled->observeAcrossDelays = true;
        }
        smc::PlotSeries series;
        series.name = e.render(false);
        series.expression = compiled;
        simulation.series.push_back(std::move(series));
    }
    system_->flags.observedTimeStepping = n > 3 && system_->flags.nonLinear;
}

// One entry per observed expression of a sup/inf query, starting at the end
// that any reached value moves.
void ModelChecker::prepareBounds(AbstractJob& job) {
    const VESK::expression_t& observed = job.getPropertyExpression().operandAt(1);
    const bool supremum = job.getType() == 43;
    // A clock's entry starts at {1, infinity}. Any other value starts from the compiler's range of
    // that expression.
    bounds_.assign(observed.operandCount(), BoundEntry{});
    for (uint32_t i = 0; i < observed.operandCount(); ++i) {
        const VESK::expression_t& e = observed.operandAt(i);
        if (isClock(e)) {
            bounds_[i] = BoundEntry{1, dbm::kInfinity, false};
            job.addExpression(e, supremum ? compiler_->compileClockSup(e) : compiler_->compileClockInf(e));
        } else {
            const VESK::interval_t range = compiler_->getRange(e);
            bounds_[i] = BoundEntry{range.lower, range.upper, false};
            job.addExpression(e, compiler_->makeExpression(e, false));
        }
    }
}

// With a constant kind c, b must be at least 1 when c != 0, and at least 0 when c == 0. For
// example, c=0 with b=0 is kept as kind 0, and c=2 with b=0 is refused. A non-constant kind gives
// kind 2, leaves b unchecked and appends the compiled kind.
void ModelChecker::compileBound(AbstractJob& job, uint32_t kindPosition, uint32_t valuePosition) {
    const VESK::expression_t& property = job.getPropertyExpression();
    const int32_t b = compiler_->evaluateConstant(property.operandAt(valuePosition));
    const VESK::expression_t& kind = property.operandAt(kindPosition);
    if (isConstant(kind)) {
        const int32_t c = kind.intValue();
        if ((c != 0 && b < 1) || (c == 0 && b < 0)) throw SystemException("$Invalid_bound_value");
        job.parameters.boundKind = c != 0 ? 1 : 0;
        job.parameters.boundValue = b;
    } else {
        job.parameters.boundKind = 2;
        job.parameters.boundValue = b;
        job.addExpression(kind, compiler_->makeExpression(kind, false));
    }
}

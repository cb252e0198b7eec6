// Bound expressions: one integer or double value of the model or of a query
// as a run-time expression, the foreach and dynamic-sum nodes over the live
// instances of a dynamic template, and the supremum and infimum expressions
// of the clocks of sup and inf queries.
//
// A value is emitted at a fresh block start and ended by halt (a double value
// also by doubleRet); its read set holds the variables it reads and every cell
// an array access in it may touch.
#include "compiler/compiler.h"

#include "compiler/code_position.h"
#include "compiler/expression_analyser.h"
#include "compiler/operand_name.h"
#include "compiler/program_expression.h"
#include "model/system.h"
#include "runtime/clock_bound_expr.h"
#include "runtime/dynamic_sum_expression.h"
#include "runtime/foreach_expr.h"
#include "runtime/runtime_errors.h"
#include "runtime/value_clock_expr.h"

using namespace VESK;
using namespace bytecode;

namespace {

// The body of a foreach or dynamic sum over a formula, as a value. A
// deadlock atom has no expression there (the query side hands none in).
ExpressionRef formulaValue(Compiler& compiler, const expression_t& body) {
    ExpressionRef predicate = compiler.compilePredicate(body, ExpressionRef());
    if (!predicate) {
        throw CompileError("The deadlock atom is not allowed in this formula", static_cast<int32_t>(body.span().start),
                           static_cast<int32_t>(body.span().end));
    }
    return ExpressionRef(new ValueClockExpr(predicate));
}

}  // namespace

ExpressionRef Compiler::makeExpression(const expression_t& e, bool isDouble) {
    if (e.isNull()) throw Bug("makeExpression of an empty expression");
    const int32_t start = program_->startBlock();
    if (e.nodeKind() == NK_FOREACH || e.nodeKind() == NK_DYNAMIC_SUM) return makeDynamicIteration(e);
    const CodePosition pos = positionOf(e);
    if (isDouble) {
        emitDoubleValue(e, true);
        program_->emit(pos, kDoubleRet);
    } else {
        emitValue(e);
    }
    program_->emit(pos, kHalt);
    VariableSet reads;
    VariableSet writes;
    analyser_->collectReads(e, reads);
    CellSet cells;
    analyser_->collectPossibleIndex(e, cells);
    ExpressionAnalyser::addCellIds(cells, reads);
    analyser_->collectWrites(e, writes);
    dumpExpression(start, reads, writes, e);
    ExpressionRef result = program_->makeExpression(start, reads, writes);
    // Only program-backed code is marked: shared constants and variables
    // never carry the mark of one use.
    if (e.typeOf().hasKind(NK_UNNAMED_164) && dynamic_cast<ProgramExpression*>(result.get()) != nullptr) {
        result->dynamic = true;
    }
    // Member accesses of dynamic quantifiers in this code may have added
    // member expressions that instances compiled earlier lack.
    if (!dynamicTemplate_) completeMemberExpressions();
    return result;
}

// foreach (q : T) body and sum (q : T) body at the top of a value: a fresh
// iterator variable bound to q for the code of the body, which is compiled
// on its own and evaluated once per live instance.
ExpressionRef Compiler::makeDynamicIteration(const expression_t& e) {
    const bool foreach = e.nodeKind() == NK_FOREACH;
    Variable* iterator = hidden_.take(*system_, foreach ? HiddenKind::ForeachIterator : HiddenKind::SumIterator,
                                      dynamicTemplate_);
    templatedef_t* t = dynamicTemplateNamed(operandName(e.operandAt(1)), "temp should not be NULL at this time");
    const std::string name = operandName(e.operandAt(0));
    quantifierVariables_[name] = iterator;
    quantifierTemplates_[name] = t;
    const expression_t& body = e.operandAt(2);
    if (!foreach) {
        // A clock or double body (a member of a clock or double type among
        // them) adds each instance's number; any other is a formula, 0 or 1.
        const bool number = designatesClock(body) || isDoubleValued(body);
        ExpressionRef value = number ? makeExpression(body, true) : formulaValue(*this, body);
        ExpressionRef sum(new DynamicSumExpression(t->dynamicIndex, value, iterator));
        sum->dynamic = true;
        return sum;
    }
    ExpressionRef value = body.typeOf().isGuardLike() ? formulaValue(*this, body) : makeExpression(body, true);
    return ExpressionRef(new ForeachExpr(body.render(false), iterator, t->dynamicIndex, value));
}

ExpressionRef Compiler::compileClockSup(const expression_t& e) { return makeClockBound(e, true); }

ExpressionRef Compiler::compileClockInf(const expression_t& e) { return makeClockBound(e, false); }

ExpressionRef Compiler::makeClockBound(const expression_t& e, bool supremum) {
    CellSet cells;
    analyser_->collectPossibleIndex(e, cells);
    VariableSet ids;
    ExpressionAnalyser::addCellIds(cells, ids);
    ExpressionRef clock = makeExpression(e, false);
    ClockSet clocks = system_->collectClocks(ids);
    if (supremum) return ExpressionRef(new ClockSupExpr(clock, std::move(clocks)));
    return ExpressionRef(new ClockInfExpr(clock, std::move(clocks)));
}

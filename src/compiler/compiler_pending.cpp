// Compile steps whose translation is not built yet: functions and their
// statements, processes with their locations, progress measures, gantt
// charts and dynamic process instances. Each raises NotCompiledYet, and the
// driver reaches them only when the model holds such a thing, so a model of
// global declarations compiles fully.
#include "compiler/compiler.h"

#include "compiler/not_compiled_yet.h"
#include "model/system.h"
#include "runtime/runtime_errors.h"

using namespace VESK;

ProcessRef Compiler::compileProcess(const std::string&, Symbol*, std::vector<int32_t>&, bool) {
    throw NotCompiledYet("Processes");
}

void Compiler::compileLocation(Symbol*, bool, Process*) { throw NotCompiledYet("Locations"); }

ExpressionRef Compiler::compileClockConstraint(const expression_t&) { throw NotCompiledYet("Clock constraints"); }

// ---- functions, statements, predicates and bound expressions ----
void Compiler::compileFunction(Symbol*, bool) { throw NotCompiledYet("Functions"); }

ExpressionRef Compiler::makeExpression(const expression_t&, bool) {
    throw NotCompiledYet("Stand-alone expressions");
}

ExpressionRef Compiler::compilePredicate(const expression_t&, const ExpressionRef&) {
    throw NotCompiledYet("Predicates");
}

void Compiler::compileProgressMeasures(const std::list<progressdef_t>& measures) {
    if (!measures.empty()) throw NotCompiledYet("Progress measures");
}

void Compiler::compileGanttChart(const std::list<ganttdef_t>& charts) {
    if (!charts.empty()) throw NotCompiledYet("Gantt charts");
}

int32_t Compiler::parameterCount(int32_t dynamicTemplate) {
    if (dynamicTemplate < 0 || static_cast<size_t>(dynamicTemplate) >= system_->dynamicTemplates.size()) {
        throw Bug("No dynamic template " + std::to_string(dynamicTemplate));
    }
    const templatedef_t* t = system_->dynamicTemplates[static_cast<size_t>(dynamicTemplate)];
    return t->parameters.isNull() ? 0 : static_cast<int32_t>(t->parameters.count());
}

int32_t Compiler::spawnProcess(int32_t, std::span<const int32_t>, PublicState&) {
    throw NotCompiledYet("Dynamic process instances");
}

// Statements occur only in function bodies, which are not compiled yet.
int32_t Compiler::onEmptyStatement(EmptyStatement*) { return 0; }
int32_t Compiler::onExprStatement(ExprStatement*) { throw NotCompiledYet("Functions"); }
int32_t Compiler::onAssertStatement(AssertStatement*) { throw NotCompiledYet("Functions"); }
int32_t Compiler::onForStatement(ForStatement*) { throw NotCompiledYet("Functions"); }
int32_t Compiler::onIterationStatement(IterationStatement*) { throw NotCompiledYet("Functions"); }
int32_t Compiler::onWhileStatement(WhileStatement*) { throw NotCompiledYet("Functions"); }
int32_t Compiler::onDoWhileStatement(DoWhileStatement*) { throw NotCompiledYet("Functions"); }
int32_t Compiler::onBlockStatement(BlockStatement*) { throw NotCompiledYet("Functions"); }
int32_t Compiler::onSwitchStatement(SwitchStatement*) { throw NotCompiledYet("Functions"); }
int32_t Compiler::onCaseStatement(CaseStatement*) { throw NotCompiledYet("Functions"); }
int32_t Compiler::onDefaultStatement(DefaultStatement*) { throw NotCompiledYet("Functions"); }
int32_t Compiler::onIfStatement(IfStatement*) { throw NotCompiledYet("Functions"); }
int32_t Compiler::onBreakStatement(BreakStatement*) { throw NotCompiledYet("Functions"); }
int32_t Compiler::onContinueStatement(ContinueStatement*) { throw NotCompiledYet("Functions"); }
int32_t Compiler::onReturnStatement(ReturnStatement*) { throw NotCompiledYet("Functions"); }

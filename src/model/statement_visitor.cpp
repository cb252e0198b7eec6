// Default walks of the statement visitors.
#include "model/statement_visitor.h"

namespace VESK {

namespace {

// A null body, such as a loop body not yet set, visits nothing and yields 0.
int32_t visitBody(Statement* body, StatementVisitor& v) { return body ? body->dispatch(v) : 0; }

}  // namespace

// Leaf statements all funnel into onAnyStatement, so overriding that one operation covers them.
int32_t AbstractStatementVisitor::onEmptyStatement(EmptyStatement* s) { return onAnyStatement(s); }
int32_t AbstractStatementVisitor::onExprStatement(ExprStatement* s) { return onAnyStatement(s); }
int32_t AbstractStatementVisitor::onAssertStatement(AssertStatement* s) { return onAnyStatement(s); }
int32_t AbstractStatementVisitor::onBreakStatement(BreakStatement* s) { return onAnyStatement(s); }
int32_t AbstractStatementVisitor::onContinueStatement(ContinueStatement* s) { return onAnyStatement(s); }
int32_t AbstractStatementVisitor::onReturnStatement(ReturnStatement* s) { return onAnyStatement(s); }
// Loops visit only their body and return what it returns; their expressions are left to
// ExpressionVisitor.
int32_t AbstractStatementVisitor::onForStatement(ForStatement* s) { return visitBody(s->body.get(), *this); }
int32_t AbstractStatementVisitor::onIterationStatement(IterationStatement* s) {
    return visitBody(s->body.get(), *this);
}
int32_t AbstractStatementVisitor::onWhileStatement(WhileStatement* s) { return visitBody(s->body.get(), *this); }
int32_t AbstractStatementVisitor::onDoWhileStatement(DoWhileStatement* s) { return visitBody(s->body.get(), *this); }

int32_t AbstractStatementVisitor::onBlockStatement(BlockStatement* s) {
    int32_t result = 0;
    // The result of the last statement wins; an empty block yields 0.
    for (Statement* st : s->statements) result = st->dispatch(*this);
    return result;
}

// These go through the virtual onBlockStatement, so a subclass override of it also covers switch,
// case and default sections.
int32_t AbstractStatementVisitor::onSwitchStatement(SwitchStatement* s) { return onBlockStatement(s); }
int32_t AbstractStatementVisitor::onCaseStatement(CaseStatement* s) { return onBlockStatement(s); }
int32_t AbstractStatementVisitor::onDefaultStatement(DefaultStatement* s) { return onBlockStatement(s); }

int32_t AbstractStatementVisitor::onIfStatement(IfStatement* s) {
    int32_t result = visitBody(s->trueCase.get(), *this);
    // When an else branch exists its result replaces that of the true branch.
    if (s->falseCase) result = s->falseCase->dispatch(*this);
    return result;
}

int32_t AbstractStatementVisitor::onAnyStatement(Statement*) { return 0; }

int32_t ExpressionVisitor::onExprStatement(ExprStatement* s) {
    onExpression(s->expr);
    return 0;
}

int32_t ExpressionVisitor::onAssertStatement(AssertStatement* s) {
    onExpression(s->expr);
    return 0;
}

int32_t ExpressionVisitor::onReturnStatement(ReturnStatement* s) {
    onExpression(s->value);
    return 0;
}

int32_t ExpressionVisitor::onForStatement(ForStatement* s) {
    onExpression(s->init);
    onExpression(s->cond);
    onExpression(s->step);
    return visitBody(s->body.get(), *this);
}

int32_t ExpressionVisitor::onWhileStatement(WhileStatement* s) {
    onExpression(s->cond);
    return visitBody(s->body.get(), *this);
}

int32_t ExpressionVisitor::onDoWhileStatement(DoWhileStatement* s) {
    // The condition is visited before the body, although at run time it is tested after it.
    onExpression(s->cond);
    return visitBody(s->body.get(), *this);
}

int32_t ExpressionVisitor::onBlockStatement(BlockStatement* s) {
    // Initialisers are visited before any statement, in the scope's declaration order; a null
    // scope skips this step.
    const scope_t& scope = s->blockScope;
    for (uint32_t i = 0; !scope.isNull() && i < scope.count(); ++i) {
        binding_t b = scope.entry(i);
        type_t t = b.declaredType();
        // Type definitions and functions are skipped, so their payload is never read as a variable
        // record.
        if (t.kindCode() == NK_TYPEDEF || t.hasKind(NK_FUNCTION)) continue;
        if (const void* payload = b.payload()) {
            // The payload of any other binding is read as a variabledef_t; bindings without
            // payload are skipped.
            onExpression(static_cast<const variabledef_t*>(payload)->initialiser);
        }
    }
    // Statement results are ignored; this visitor always reports 0.
    for (Statement* st : s->statements) st->dispatch(*this);
    return 0;
}

int32_t ExpressionVisitor::onSwitchStatement(SwitchStatement* s) {
    onExpression(s->cond);
    // The virtual onBlockStatement call visits the section's initialisers and statements after its
    // condition.
    onBlockStatement(s);
    return 0;
}

int32_t ExpressionVisitor::onCaseStatement(CaseStatement* s) {
    onExpression(s->cond);
    onBlockStatement(s);
    return 0;
}

int32_t ExpressionVisitor::onDefaultStatement(DefaultStatement* s) {
    onBlockStatement(s);
    return 0;
}

int32_t ExpressionVisitor::onIfStatement(IfStatement* s) {
    onExpression(s->cond);
    visitBody(s->trueCase.get(), *this);
    if (s->falseCase) s->falseCase->dispatch(*this);
    return 0;
}

}  // namespace VESK

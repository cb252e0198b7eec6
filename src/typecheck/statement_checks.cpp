// Functions and the statements of their bodies, and the expression checks
// that statements share with edges and chart updates.
//
// onFunction checks the return type, visits the body with the statement
// visits below (currentFunction_ is the function while it runs), refuses
// dynamic-template constructs, and fills the function's write and read sets
// with the outside variables the body writes and reads: a call contributes
// the called function's sets as they stand when the caller is visited.
#include <list>

#include "typecheck/type_checker.h"
#include "typecheck/type_classes.h"

namespace VESK {

namespace {

int32_t visitStatement(Statement* statement, StatementVisitor& visitor) {
    return statement ? statement->dispatch(visitor) : 0;
}

// Removes the function's own variables (locals and parameters) from a set.
void dropOwnBindings(std::set<binding_t>& set, const functiondef_t& function, const BlockStatement& body) {
    for (const variabledef_t& local : function.localVariables) set.erase(local.binding);
    uint32_t childCount = function.binding.declaredType().childCount();
    uint32_t parameters = childCount > 0 ? childCount - 1 : 0;
    const scope_t& scope = body.getScope();
    for (uint32_t i = 0; !scope.isNull() && i < parameters && i < scope.count(); ++i) set.erase(scope.entry(i));
}

bool carriesVariableRecord(const binding_t& binding) {
    if (binding.payload() == nullptr) return false;
    type_t type = binding.declaredType();
    return !type.hasKind(NK_TYPEDEF) && !type.hasKind(NK_FUNCTION);
}

}  // namespace

void TypeChecker::onFunction(functiondef_t& function) {
    type_t result = function.binding.declaredType().child(0);
    verifyType(result);
    if (!result.hasKind(NK_VOID) && !isReturnableType(result)) errorAtType(result, "$Invalid_return_type");
    if (!function.body) return;
    currentFunction_ = &function;
    function.body->dispatch(*this);
    currentFunction_ = nullptr;
    rejectDynamicConstructs(function.body);
    CollectChangesVisitor changes(function.changes);
    function.body->dispatch(changes);
    CollectDependenciesVisitor dependencies(function.depends);
    function.body->dispatch(dependencies);
    dropOwnBindings(function.changes, function, *function.body);
    dropOwnBindings(function.depends, function, *function.body);
}

bool TypeChecker::rejectDynamicConstructs(Statement* body) {
    if (!body) return true;
    std::list<expression_t> found;
    CollectDynamicExpressions collector(found);
    body->dispatch(collector);
    for (const expression_t& expr : found) errorAtExpression(expr, "Dynamic constructs are only allowed on edges!");
    return found.empty();
}

int32_t TypeChecker::onEmptyStatement(EmptyStatement*) { return 0; }

int32_t TypeChecker::onExprStatement(ExprStatement* s) {
    verifyUpdateExpression(s->expr);
    return 0;
}

int32_t TypeChecker::onAssertStatement(AssertStatement* s) {
    if (annotateExpression(s->expr) && s->expr.writesAnything()) {
        errorAtExpression(s->expr, "$Assertion_must_be_side-effect_free");
    }
    return 0;
}

int32_t TypeChecker::onForStatement(ForStatement* s) {
    verifyUpdateExpression(s->init);
    if (annotateExpression(s->cond)) verifyCondition(s->cond);
    verifyUpdateExpression(s->step);
    return visitStatement(s->body.get(), *this);
}

int32_t TypeChecker::onIterationStatement(IterationStatement* s) {
    if (!s->symbol.isNull()) {
        type_t type = s->symbol.declaredType();
        verifyType(type);
        if (!type.hasKind(NK_SCALAR) && !type.hasKind(NK_INT)) {
            errorAtType(type, "$Scalar_set_or_integer_expected");
        } else if (!type.hasKind(NK_RANGE)) {
            errorAtType(type, "$Range_expected");
        }
    }
    return visitStatement(s->body.get(), *this);
}

int32_t TypeChecker::onWhileStatement(WhileStatement* s) {
    if (annotateExpression(s->cond)) verifyCondition(s->cond);
    return visitStatement(s->body.get(), *this);
}

int32_t TypeChecker::onDoWhileStatement(DoWhileStatement* s) {
    if (annotateExpression(s->cond)) verifyCondition(s->cond);
    return visitStatement(s->body.get(), *this);
}

// Local declarations first (types, then side-effect free initialisers,
// which need not be known at compile time), then the statements.
int32_t TypeChecker::onBlockStatement(BlockStatement* s) {
    const scope_t& scope = s->getScope();
    for (uint32_t i = 0; !scope.isNull() && i < scope.count(); ++i) {
        binding_t binding = scope.entry(i);
        verifyType(binding.declaredType());
        if (!carriesVariableRecord(binding)) continue;
        auto* variable = static_cast<variabledef_t*>(binding.payloadMutable());
        expression_t initialiser = variable->initialiser;
        if (initialiser.isNull() || !annotateExpression(initialiser)) continue;
        if (initialiser.writesAnything()) {
            errorAtExpression(initialiser, "$Initialiser_must_be_side-effect_free");
        } else {
            variable->initialiser = verifyInitialiser(binding.declaredType(), initialiser);
        }
    }
    for (Statement* statement : s->statements) visitStatement(statement, *this);
    return 0;
}

int32_t TypeChecker::onIfStatement(IfStatement* s) {
    if (annotateExpression(s->cond)) verifyCondition(s->cond);
    visitStatement(s->trueCase.get(), *this);
    visitStatement(s->falseCase.get(), *this);
    return 0;
}

// The value is passed to the return type like an argument. A return without
// a value is not checked, whatever the return type; an ill-typed value has
// been reported by its typing rules.
int32_t TypeChecker::onReturnStatement(ReturnStatement* s) {
    if (s->value.isNull() || !currentFunction_) return 0;
    if (annotateExpression(s->value)) verifyArgument(currentFunction_->binding.declaredType().child(0), s->value);
    return 0;
}

bool TypeChecker::verifyCondition(const expression_t& expr) {
    if (expr.isNull() || hasIntegralType(expr)) return true;
    errorAtExpression(expr, "$Boolean_expected");
    return false;
}

bool TypeChecker::verifyUpdateExpression(const expression_t& expr) {
    if (expr.isNull()) return true;
    if (!annotateExpression(expr)) return false;
    if (!isValueType(expr.typeOf()) && !hasVoidType(expr)) {
        errorAtExpression(expr, "$Invalid_assignment_expression");
        return false;
    }
    if (expr.nodeKind() == NK_CONSTANT && expr.intValue() == 1) return true;
    warnIfNoEffect(expr);
    return true;
}

void TypeChecker::warnIfNoEffect(const expression_t& expr) {
    if (!expr.writesAnything()) {
        warnAt(expr, "$Expression_does_not_have_any_effect");
    } else if (expr.nodeKind() == NK_COMMA && !expr.operandAt(1).writesAnything()) {
        warnAt(expr.operandAt(1), "$Expression_does_not_have_any_effect");
    }
}

}  // namespace VESK

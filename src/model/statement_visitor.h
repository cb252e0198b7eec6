// Visitors over statement trees.
//
// StatementVisitor is the bare interface: one operation per statement class.
// AbstractStatementVisitor gives defaults that walk into nested statements
// and fall back on onAnyStatement. ExpressionVisitor hands every expression
// of a body (block variable initialisers first, conditions before bodies) to
// onExpression. The collecting visitors fill containers owned by their
// creator with the bindings a body writes, the bindings it reads, and the
// statement expressions that use dynamic processes.
#pragma once

#include <cstdint>
#include <list>
#include <set>

#include "model/expression.h"
#include "model/statement.h"

namespace VESK {

// Each Statement::dispatch calls exactly the operation of its class and returns its result, so the
// int32_t passes straight back to the caller of dispatch.
class StatementVisitor {
public:
    virtual ~StatementVisitor() = default;
    virtual int32_t onEmptyStatement(EmptyStatement* s) = 0;
    virtual int32_t onExprStatement(ExprStatement* s) = 0;
    virtual int32_t onAssertStatement(AssertStatement* s) = 0;
    virtual int32_t onForStatement(ForStatement* s) = 0;
    virtual int32_t onIterationStatement(IterationStatement* s) = 0;
    virtual int32_t onWhileStatement(WhileStatement* s) = 0;
    virtual int32_t onDoWhileStatement(DoWhileStatement* s) = 0;
    virtual int32_t onBlockStatement(BlockStatement* s) = 0;
    virtual int32_t onSwitchStatement(SwitchStatement* s) = 0;
    virtual int32_t onCaseStatement(CaseStatement* s) = 0;
    virtual int32_t onDefaultStatement(DefaultStatement* s) = 0;
    virtual int32_t onIfStatement(IfStatement* s) = 0;
    virtual int32_t onBreakStatement(BreakStatement* s) = 0;
    virtual int32_t onContinueStatement(ContinueStatement* s) = 0;
    virtual int32_t onReturnStatement(ReturnStatement* s) = 0;
};

// Every operation has a default: leaves return onAnyStatement, loops their body's result, blocks
// that of their last statement, if statements that of the branch visited last.
class AbstractStatementVisitor : public StatementVisitor {
public:
    int32_t onEmptyStatement(EmptyStatement* s) override;
    int32_t onExprStatement(ExprStatement* s) override;
    int32_t onAssertStatement(AssertStatement* s) override;
    int32_t onForStatement(ForStatement* s) override;
    int32_t onIterationStatement(IterationStatement* s) override;
    int32_t onWhileStatement(WhileStatement* s) override;
    int32_t onDoWhileStatement(DoWhileStatement* s) override;
    int32_t onBlockStatement(BlockStatement* s) override;
    int32_t onSwitchStatement(SwitchStatement* s) override;
    int32_t onCaseStatement(CaseStatement* s) override;
    int32_t onDefaultStatement(DefaultStatement* s) override;
    int32_t onIfStatement(IfStatement* s) override;
    int32_t onBreakStatement(BreakStatement* s) override;
    int32_t onContinueStatement(ContinueStatement* s) override;
    int32_t onReturnStatement(ReturnStatement* s) override;
    // Fallback for empty, expression, assert, break, continue and return statements; it returns 0
    // unless overridden.
    virtual int32_t onAnyStatement(Statement* s);
};

// Conditions and loop headers go to onExpression before bodies; iteration statements keep the
// default, so only their body is walked, and every operation overridden here returns 0.
class ExpressionVisitor : public AbstractStatementVisitor {
public:
    int32_t onExprStatement(ExprStatement* s) override;
    int32_t onAssertStatement(AssertStatement* s) override;
    int32_t onForStatement(ForStatement* s) override;
    int32_t onWhileStatement(WhileStatement* s) override;
    int32_t onDoWhileStatement(DoWhileStatement* s) override;
    int32_t onBlockStatement(BlockStatement* s) override;
    int32_t onSwitchStatement(SwitchStatement* s) override;
    int32_t onCaseStatement(CaseStatement* s) override;
    int32_t onDefaultStatement(DefaultStatement* s) override;
    int32_t onIfStatement(IfStatement* s) override;
    int32_t onReturnStatement(ReturnStatement* s) override;

protected:
    // Also called with the null value of a return without value; the handle arrives as a copy.
    virtual void onExpression(expression_t expr) = 0;
};

class CollectChangesVisitor : public ExpressionVisitor {
public:
    // The set is held by reference and must outlive the visitor; results accumulate across walks.
    explicit CollectChangesVisitor(std::set<binding_t>& changes) : changes_(changes) {}

protected:
    // Writes found in each expression are added to the caller's set through gatherWrites.
    void onExpression(expression_t expr) override { expr.gatherWrites(changes_); }

private:
    // The reference member makes the visitor non-assignable.
    std::set<binding_t>& changes_;
};

class CollectDependenciesVisitor : public ExpressionVisitor {
public:
    explicit CollectDependenciesVisitor(std::set<binding_t>& dependencies) : dependencies_(dependencies) {}

protected:
    // Reads are added to the caller's set through gatherReads with its flag false.
    void onExpression(expression_t expr) override { expr.gatherReads(dependencies_, false); }

private:
    std::set<binding_t>& dependencies_;
};

class CollectDynamicExpressions : public ExpressionVisitor {
public:
    explicit CollectDynamicExpressions(std::list<expression_t>& expressions) : expressions_(expressions) {}

protected:
    void onExpression(expression_t expr) override {
        // An expression is kept whole when it is itself of a dynamic kind or contains one; entries
        // follow the walk order, and parts of a kept expression are not added separately.
        if (expr.isDynamicKind() || expr.containsDynamic()) expressions_.push_back(expr);
    }

private:
    std::list<expression_t>& expressions_;
};

}  // namespace VESK

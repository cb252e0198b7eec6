// Statements of function bodies.
//
// A statement tree is owned from the top: a block owns its statements, a
// loop its body, an if statement its branches; sub-statements are handed
// over by pointer and never shared between two parents. Expressions,
// bindings and scopes inside are counted handles. Each class answers
// dispatch (calls the visitor operation of its class), alwaysReturns (every
// path ends in a return) and render (modelling-language text with a prefix).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/declarations.h"
#include "model/expression.h"
#include "model/symbols.h"

namespace VESK {

class StatementVisitor;

class Statement {
public:
    virtual ~Statement() = default;
    virtual int32_t dispatch(StatementVisitor& visitor) = 0;
    virtual bool alwaysReturns() const = 0;
    virtual std::string render(const std::string& prefix) const = 0;

protected:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
};

class EmptyStatement : public Statement {
public:
    int32_t dispatch(StatementVisitor& visitor) override;
    bool alwaysReturns() const override { return false; }
    std::string render(const std::string& prefix) const override;
};

class ExprStatement : public Statement {
public:
    explicit ExprStatement(const expression_t& expr) : expr(expr) {}
    int32_t dispatch(StatementVisitor& visitor) override;
    bool alwaysReturns() const override { return false; }
    std::string render(const std::string& prefix) const override;

    expression_t expr;
};

class AssertStatement : public Statement {
public:
    explicit AssertStatement(const expression_t& expr) : expr(expr) {}
    int32_t dispatch(StatementVisitor& visitor) override;
    bool alwaysReturns() const override { return false; }
    std::string render(const std::string& prefix) const override;

    expression_t expr;
};

class ForStatement : public Statement {
public:
    ForStatement(const expression_t& init, const expression_t& cond, const expression_t& step, Statement* body)
        : init(init), cond(cond), step(step), body(body) {}
    int32_t dispatch(StatementVisitor& visitor) override;
    bool alwaysReturns() const override { return false; }
    std::string render(const std::string& prefix) const override;

    expression_t init;
    expression_t cond;
    expression_t step;
    std::unique_ptr<Statement> body;
};

// A loop of a variable over the values of its (bounded or scalar) type.
class IterationStatement : public Statement {
public:
    IterationStatement(const binding_t& symbol, const scope_t& scope, Statement* body)
        : scope(scope), symbol(symbol), body(body) {}
    int32_t dispatch(StatementVisitor& visitor) override;
    bool alwaysReturns() const override { return false; }
    std::string render(const std::string& prefix) const override;

    scope_t scope;
    binding_t symbol;
    std::unique_ptr<Statement> body;  // set when the loop is complete
};

class WhileStatement : public Statement {
public:
    WhileStatement(const expression_t& cond, Statement* body) : cond(cond), body(body) {}
    int32_t dispatch(StatementVisitor& visitor) override;
    bool alwaysReturns() const override { return false; }
    std::string render(const std::string& prefix) const override;

    expression_t cond;
    std::unique_ptr<Statement> body;
};

class DoWhileStatement : public Statement {
public:
    DoWhileStatement(Statement* body, const expression_t& cond) : body(body), cond(cond) {}
    int32_t dispatch(StatementVisitor& visitor) override;
    bool alwaysReturns() const override { return body && body->alwaysReturns(); }
    std::string render(const std::string& prefix) const override;

    std::unique_ptr<Statement> body;
    expression_t cond;
};

// A block: its declarations part (whose own scope stays null), its
// statements in order and the block's scope.
class BlockStatement : public Statement, public declarations_t {
public:
    using iterator = std::vector<Statement*>::const_iterator;

    explicit BlockStatement(const scope_t& scope) : blockScope(scope) {}
    ~BlockStatement() override;
    int32_t dispatch(StatementVisitor& visitor) override;
    bool alwaysReturns() const override;
    std::string render(const std::string& prefix) const override;

    // Takes the statement over.
    void append(Statement* statement);
    // Pre: the block is not empty.
    Statement* lastStatement() const;
    // Pre: the block is not empty. The caller takes the statement over.
    Statement* takeLast();
    iterator statementsBegin() const { return statements.begin(); }
    iterator statementsEnd() const { return statements.end(); }
    bool isEmpty() const { return statements.empty(); }
    const scope_t& getScope() const { return blockScope; }

    std::vector<Statement*> statements;  // owned
    scope_t blockScope;
};

class SwitchStatement : public BlockStatement {
public:
    SwitchStatement(const scope_t& scope, const expression_t& cond) : BlockStatement(scope), cond(cond) {}
    int32_t dispatch(StatementVisitor& visitor) override;
    bool alwaysReturns() const override { return false; }
    std::string render(const std::string& prefix) const override;

    expression_t cond;
};

class CaseStatement : public BlockStatement {
public:
    CaseStatement(const scope_t& scope, const expression_t& cond) : BlockStatement(scope), cond(cond) {}
    int32_t dispatch(StatementVisitor& visitor) override;
    bool alwaysReturns() const override { return false; }
    std::string render(const std::string& prefix) const override;

    expression_t cond;
};

class DefaultStatement : public BlockStatement {
public:
    explicit DefaultStatement(const scope_t& scope) : BlockStatement(scope) {}
    int32_t dispatch(StatementVisitor& visitor) override;
    bool alwaysReturns() const override { return false; }
    std::string render(const std::string& prefix) const override;
};

class IfStatement : public Statement {
public:
    IfStatement(const expression_t& cond, Statement* trueCase, Statement* falseCase = nullptr)
        : cond(cond), trueCase(trueCase), falseCase(falseCase) {}
    int32_t dispatch(StatementVisitor& visitor) override;
    bool alwaysReturns() const override;
    std::string render(const std::string& prefix) const override;

    expression_t cond;
    std::unique_ptr<Statement> trueCase;
    std::unique_ptr<Statement> falseCase;  // null when there is no else branch
};

class BreakStatement : public Statement {
public:
    int32_t dispatch(StatementVisitor& visitor) override;
    bool alwaysReturns() const override { return false; }
    std::string render(const std::string& prefix) const override;
};

class ContinueStatement : public Statement {
public:
    int32_t dispatch(StatementVisitor& visitor) override;
    bool alwaysReturns() const override { return false; }
    std::string render(const std::string& prefix) const override;
};

class ReturnStatement : public Statement {
public:
    ReturnStatement() = default;
    explicit ReturnStatement(const expression_t& value) : value(value) {}
    int32_t dispatch(StatementVisitor& visitor) override;
    bool alwaysReturns() const override { return true; }
    std::string render(const std::string& prefix) const override;

    expression_t value;  // null for a return without value
};

}  // namespace VESK

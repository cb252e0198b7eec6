// The statement builder: declarations, structure and array types, type
// definitions, parameters, functions and their bodies.
//
// Representation, on top of the expression builder: the pending parameter
// scope (parameters announced for the function, template or instance that
// comes next), the function being declared (set by the subclass's
// addFunction, null outside a function), the stack of blocks being built
// (the bottom one the function's body, owned by the function record, or by
// this builder when no record took it (`ownsBody_`); the others owned by this
// builder until appended to the block below), and the
// pending structure fields (types and names in step) not yet taken by
// typeStruct. Variables and functions are entered into the model through the
// two operations that a subclass supplies, addVariable and addFunction.
#pragma once

#include "model/statement.h"
#include "reader/expression_builder.h"

#include <set>
#include <string>
#include <vector>

namespace VESK {

class StatementBuilder : public ExpressionBuilder {
public:
    explicit StatementBuilder(TimedAutomataSystem& system);
    ~StatementBuilder() override;

    // Types and declarations.
    void typeArrayOfSize(uint32_t count) override;
    void typeArrayOfType(uint32_t count) override;
    void typeStruct(int32_t prefix, uint32_t count) override;
    void structField(const char* name) override;
    void declTypeDef(const char* name) override;
    void declVar(const char* name, bool hasInitialiser) override;
    void declInitialieserList(uint32_t count) override;
    void declFieldInit(const char* name) override;
    void declParameter(const char* name, bool byReference) override;
    void declFuncBegin(const char* name) override;
    void declFuncEnd() override;

    // Statements.
    void blockStatementBegin() override;
    void blockStatementEnd() override;
    void emptyStatement() override;
    void forBegin() override;
    void forEnd() override;
    void iterationBegin(const char* name) override;
    void iterationEnd(const char* name) override;
    void whileBegin() override;
    void whileEnd() override;
    void doWhileBegin() override;
    void doWhileEnd() override;
    void ifBegin() override;
    void ifElse() override;
    void ifEnd(bool hasElse) override;
    void exprStatement() override;
    void returnStatement(bool hasValue) override;
    void assertStatement() override;
    void exprCallBegin() override;

    // Enters a variable: inside a function declaration in the innermost
    // frame and the function's local variables, otherwise in the current
    // declarations. Throws TypeException on a duplicate, after entering it.
    virtual variabledef_t& addVariable(const type_t& type, const char* name, const expression_t& initialiser) = 0;
    // Enters a function record, declares it and makes it `currentFunction`;
    // false when the name was already declared in that scope.
    virtual bool addFunction(const type_t& type, const char* name) = 0;

    // Dependency collection for restricted parameters.
    void collectParameterDependencies(std::set<binding_t>& target, const expression_t& expr);
    void collectRangeBoundDependencies(std::set<binding_t>& target, const type_t& type);

protected:
    scope_t parameterFrame;
    functiondef_t* currentFunction = nullptr;
    std::vector<BlockStatement*> blocks;
    std::vector<type_t> pendingFieldTypes;
    std::vector<std::string> pendingFieldNames;

private:
    // Deletes the blocks this builder owns and forgets the others.
    void discardOpenBlocks();
    void appendStatement(Statement* statement);
    Statement* takeLastStatement();
    type_t currentReturnType() const;

    scope_t functionFrame;
    bool ownsBody_ = false;
};

// Type predicates of the declaration checks.
bool containsConstantPart(const type_t& type);
// which: 0 integral (int, bool, process variable), 1 clock, 2 double.
bool hasOnlyLeavesOfKind(const type_t& type, int which);
bool isAllowedLocalType(const type_t& type);

}  // namespace VESK

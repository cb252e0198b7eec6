// Statement builder: functions, blocks and statements.
//
// Every statement is appended to the innermost block (the back of `blocks`).
// The constructs that own a statement (loops, if) take it back from the end
// of the innermost block when their end operation runs; a block without a
// statement to take yields an empty statement, so a broken announcement
// order never reads past the block.
#include "reader/statement_builder.h"

#include <boost/format.hpp>


namespace VESK {

void StatementBuilder::appendStatement(Statement* statement) {
    if (blocks.empty()) {
        // Statements are only announced inside a function body.
        delete statement;
        return;
    }
    blocks.back()->append(statement);
}

Statement* StatementBuilder::takeLastStatement() {
    if (blocks.empty() || blocks.back()->isEmpty()) return new EmptyStatement();
    return blocks.back()->takeLast();
}

type_t StatementBuilder::currentReturnType() const { return currentFunction->binding.declaredType().child(0); }

// ---------------------------------------------------------------------------
// Functions

void StatementBuilder::discardOpenBlocks() {
    while (blocks.size() > 1) {
        delete blocks.back();
        blocks.pop_back();
    }
    if (!blocks.empty() && ownsBody_) delete blocks.back();
    blocks.clear();
    ownsBody_ = false;
}

void StatementBuilder::declFuncBegin(const char* name) {
    // A function whose declaration a syntax error cut short never reached
    // declFuncEnd: its open blocks are dropped here, its body stays with its
    // record.
    discardOpenBlocks();
    const type_t result = popType();
    std::vector<type_t> parameterTypes;
    std::vector<std::string> parameterNames;
    for (uint32_t i = 0; i < parameterFrame.count(); ++i) {
        const binding_t param = parameterFrame.entry(i);
        parameterTypes.push_back(param.declaredType());
        parameterNames.push_back(param.spelling());
    }
    const type_t type = type_t::makeFunction(result, parameterTypes, parameterNames, currentSpan());
    if (!addFunction(type, name)) reportError(boost::str(boost::format("$Duplicate_definition_of %1%") % name));

    functionFrame = scope_t::makeNested(frames.back());
    enterScope(functionFrame);
    parameterFrame.transferTo(functionFrame);
    auto* body = new BlockStatement(functionFrame);
    if (currentFunction != nullptr) currentFunction->setBody(body);
    ownsBody_ = currentFunction == nullptr;
    blocks.push_back(body);
}

void StatementBuilder::declFuncEnd() {
    // Blocks left open (after a reported syntax error) are discarded
    // together with their frames.
    while (blocks.size() > 1) {
        delete blocks.back();
        blocks.pop_back();
    }
    while (frames.size() > 1 && !(frames.back() == functionFrame)) leaveScope();
    if (currentFunction != nullptr && !currentReturnType().hasKind(NK_VOID) && !blocks.empty() &&
        !blocks.back()->alwaysReturns())
        reportError("$Return_statement_expected");
    discardOpenBlocks();
    if (frames.size() > 1 && frames.back() == functionFrame) leaveScope();
    functionFrame = scope_t();
    currentFunction = nullptr;
}

void StatementBuilder::exprCallBegin() {
    ExpressionBuilder::exprCallBegin();
    if (currentFunction == nullptr || fragments.empty() || fragmentAt(0).isNull()) return;
    if (fragmentAt(0).primarySymbol() == currentFunction->binding) reportError("$Recursion_is_not_allowed");
}

// ---------------------------------------------------------------------------
// Blocks and statements

void StatementBuilder::blockStatementBegin() {
    scope_t frame = scope_t::makeNested(frames.back());
    enterScope(frame);
    blocks.push_back(new BlockStatement(frame));
}

void StatementBuilder::blockStatementEnd() {
    if (blocks.size() < 2) return;  // only the function body is open: nothing of ours to close
    BlockStatement* block = blocks.back();
    blocks.pop_back();
    blocks.back()->append(block);
    leaveScope();
}

void StatementBuilder::emptyStatement() { appendStatement(new EmptyStatement()); }

void StatementBuilder::forBegin() {}

void StatementBuilder::whileBegin() {}

void StatementBuilder::doWhileBegin() {}

void StatementBuilder::ifBegin() {}

void StatementBuilder::ifElse() {}

void StatementBuilder::forEnd() {
    Statement* body = takeLastStatement();
    const expression_t step = popFragment();
    const expression_t condition = popFragment();
    const expression_t init = popFragment();
    appendStatement(new ForStatement(init, condition, step, body));
}

void StatementBuilder::whileEnd() {
    Statement* body = takeLastStatement();
    appendStatement(new WhileStatement(popFragment(), body));
}

void StatementBuilder::doWhileEnd() {
    Statement* body = takeLastStatement();
    appendStatement(new DoWhileStatement(body, popFragment()));
}

void StatementBuilder::ifEnd(bool hasElse) {
    Statement* otherwise = hasElse ? takeLastStatement() : nullptr;
    Statement* then = takeLastStatement();
    appendStatement(new IfStatement(popFragment(), then, otherwise));
}

void StatementBuilder::exprStatement() { appendStatement(new ExprStatement(popFragment())); }

void StatementBuilder::assertStatement() { appendStatement(new AssertStatement(popFragment())); }

void StatementBuilder::iterationBegin(const char* name) {
    type_t type = popType();
    if (!type.hasKind(NK_CONSTANT)) type = type_t::makePrefixed(type, NK_CONSTANT, defaultSpan());
    scope_t frame = scope_t::makeNested(frames.back());
    enterScope(frame);
    const binding_t variable = addVariable(type, name, expression_t()).binding;
    appendStatement(new IterationStatement(variable, frame, nullptr));
}

void StatementBuilder::iterationEnd(const char* /*name*/) {
    Statement* body = takeLastStatement();
    auto* loop = blocks.empty() || blocks.back()->isEmpty()
                     ? nullptr
                     : dynamic_cast<IterationStatement*>(blocks.back()->lastStatement());
    if (loop != nullptr) {
        loop->body.reset(body);
        if (frames.back() == loop->scope) leaveScope();
    } else {
        delete body;
    }
}

void StatementBuilder::returnStatement(bool hasValue) {
    if (currentFunction == nullptr) {
        reportError("$Cannot_return_outside_of_function_declaration");
        if (hasValue) popFragment();  // keep the fragment stack balanced
        return;
    }
    const bool isVoid = currentReturnType().hasKind(NK_VOID);
    if (isVoid && hasValue) reportError("$return_with_a_value_in_function_returning_void");
    if (!isVoid && !hasValue) reportError("$return_with_no_value_in_function_returning_non-void");
    if (hasValue) appendStatement(new ReturnStatement(popFragment()));
    else
        appendStatement(new ReturnStatement());
}

}  // namespace VESK

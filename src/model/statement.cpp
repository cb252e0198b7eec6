// Statement classes: visitor dispatch, return analysis and statement text.
//
// Texts are modelling-language source: expressions in the new syntax, an
// inner prefix of four more blanks for nested statements. A do-while loop
// writes its condition and a default section its label, so that the text
// reads back as the same statement.
#include "model/statement.h"

#include <cassert>

#include "model/statement_visitor.h"

namespace VESK {

namespace {

// Nested statements are indented by four more blanks than their parent.
std::string inner(const std::string& prefix) { return prefix + "    "; }

// A missing sub-statement, such as a body not yet set, renders as nothing.
std::string textOf(const Statement* s, const std::string& prefix) { return s ? s->render(prefix) : ""; }

std::string blockText(const BlockStatement& block, const std::string& prefix) {
    std::string text;
    // Every statement ends with a newline, so an empty statement yields a blank line.
    for (const Statement* s : block.statements) text += s->render(prefix) + "\n";
    return text;
}

// Name of the declared type of an iteration variable: the variable's type is
// a const layer around the declared type, which carries a type name there.
std::string iterationDomain(const binding_t& symbol) {
    // With no child layer the type itself is named; otherwise a label child supplies its first
    // label, and any other child falls back to its declaration text.
    type_t t = symbol.declaredType();
    if (t.childCount() == 0) return t.declarationText();
    type_t declared = t.child(0);
    if (declared.kindCode() == NK_LABEL && declared.childCount() > 0) return declared.childLabel(0);
    return declared.declarationText();
}

}  // namespace

int32_t EmptyStatement::dispatch(StatementVisitor& v) { return v.onEmptyStatement(this); }
int32_t ExprStatement::dispatch(StatementVisitor& v) { return v.onExprStatement(this); }
int32_t AssertStatement::dispatch(StatementVisitor& v) { return v.onAssertStatement(this); }
int32_t ForStatement::dispatch(StatementVisitor& v) { return v.onForStatement(this); }
int32_t IterationStatement::dispatch(StatementVisitor& v) { return v.onIterationStatement(this); }
int32_t WhileStatement::dispatch(StatementVisitor& v) { return v.onWhileStatement(this); }
int32_t DoWhileStatement::dispatch(StatementVisitor& v) { return v.onDoWhileStatement(this); }
int32_t BlockStatement::dispatch(StatementVisitor& v) { return v.onBlockStatement(this); }
int32_t SwitchStatement::dispatch(StatementVisitor& v) { return v.onSwitchStatement(this); }
int32_t CaseStatement::dispatch(StatementVisitor& v) { return v.onCaseStatement(this); }
int32_t DefaultStatement::dispatch(StatementVisitor& v) { return v.onDefaultStatement(this); }
int32_t IfStatement::dispatch(StatementVisitor& v) { return v.onIfStatement(this); }
int32_t BreakStatement::dispatch(StatementVisitor& v) { return v.onBreakStatement(this); }
int32_t ContinueStatement::dispatch(StatementVisitor& v) { return v.onContinueStatement(this); }
int32_t ReturnStatement::dispatch(StatementVisitor& v) { return v.onReturnStatement(this); }

// --- block ----------------------------------------------------------------

BlockStatement::~BlockStatement() {
    // Owned statements are deleted from the back; those handed out by takeLast are no longer in
    // the vector and are not deleted.
    while (!statements.empty()) {
        delete statements.back();
        statements.pop_back();
    }
}

void BlockStatement::append(Statement* statement) { statements.push_back(statement); }

Statement* BlockStatement::lastStatement() const {
    assert(!statements.empty());
    return statements.back();
}

// Removes without deleting, so ownership passes to the caller.
Statement* BlockStatement::takeLast() {
    assert(!statements.empty());
    Statement* last = statements.back();
    statements.pop_back();
    return last;
}

// Only the last statement counts: a block ending in a return always returns, an empty block never
// does.
bool BlockStatement::alwaysReturns() const { return !statements.empty() && statements.back()->alwaysReturns(); }

bool IfStatement::alwaysReturns() const {
    // Both branches must always return; with no else branch the false path falls through, so the
    // answer is false.
    return trueCase && trueCase->alwaysReturns() && falseCase && falseCase->alwaysReturns();
}

// --- texts ----------------------------------------------------------------

std::string EmptyStatement::render(const std::string&) const { return ""; }

std::string ExprStatement::render(const std::string& p) const { return p + expr.render(false) + ";"; }

std::string AssertStatement::render(const std::string& p) const { return p + "assert(" + expr.render(false) + ");"; }

std::string ForStatement::render(const std::string& p) const {
    // The braces around the loop body carry no prefix, while the body gets the inner prefix.
    return p + "for (" + init.render(false) + "; " + cond.render(false) + "; " + step.render(false) + ")\n{\n" +
           textOf(body.get(), inner(p)) + "}";
}

std::string IterationStatement::render(const std::string& p) const {
    // The domain text comes from the loop variable's declared type, not from the loop's scope.
    return p + "for (" + symbol.spelling() + " : " + iterationDomain(symbol) + ")\n{\n" + textOf(body.get(), inner(p)) +
           "}";
}

std::string WhileStatement::render(const std::string& p) const {
    // The body is framed by braces at the outer prefix and indented one level inside them.
    return p + "while(" + cond.render(false) + ")\n" + p + "{\n" + textOf(body.get(), inner(p)) + p + "}";
}

std::string DoWhileStatement::render(const std::string& p) const {
    // The condition follows the closing brace, matching execution order: body first, then the
    // test.
    return p + "do {\n" + textOf(body.get(), inner(p)) + p + "} while (" + cond.render(false) + ");";
}

std::string BlockStatement::render(const std::string& p) const { return blockText(*this, p); }

std::string SwitchStatement::render(const std::string& p) const {
    // Sections render at the inner prefix and each adds another level for its own statements, so a
    // case body sits eight blanks inside the switch.
    return p + "switch(" + cond.render(false) + ")\n" + p + "{\n" + blockText(*this, inner(p)) + p + "}";
}

std::string CaseStatement::render(const std::string& p) const {
    // The label sits at the given prefix and its statements one level deeper; nothing is added
    // after them.
    return p + "case " + cond.render(false) + ":\n" + blockText(*this, inner(p));
}

std::string DefaultStatement::render(const std::string& p) const {
    return p + "default:\n" + blockText(*this, inner(p));
}

std::string IfStatement::render(const std::string& p) const {
    std::string text = p + "if (" + cond.render(false) + ")\n" + p + "{\n" + textOf(trueCase.get(), inner(p)) + p + "}";
    // The else part follows the closing brace on the same line, with the false branch rendered at
    // the inner prefix, so an else-if appears as an if inside braces.
    if (falseCase) text += "else {\n" + falseCase->render(inner(p)) + p + "}";
    return text;
}

std::string BreakStatement::render(const std::string& p) const { return p + "break;"; }
std::string ContinueStatement::render(const std::string& p) const { return p + "continue;"; }

std::string ReturnStatement::render(const std::string& p) const { return p + "return " + value.render(false) + ";"; }

}  // namespace VESK

// Test fixture for the type checker rules: a parsed system filled from model
// text (global declarations through the system builder, single expressions
// through an expression builder, optionally inside a scope such as a
// template's), a checker made over it on first use, and readable views of
// the diagnostics ("message @ text of the node at the diagnostic's range").
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/system.h"
#include "reader/expression_builder.h"
#include "reader/parse_context.h"
#include "reader/parse_drivers.h"
#include "reader/syntax.h"
#include "reader/system_builder.h"
#include "typecheck/type_checker.h"

namespace test_typecheck {

using namespace VESK;

// The rendered text of the node of root whose range is exactly [start,
// end); the outermost such node wins. "?" when there is none.
inline std::string renderedAt(const expression_t& root, uint32_t start, uint32_t end) {
    if (root.isNull()) return "?";
    if (root.span().start == start && root.span().end == end) {
        try {
            return root.render();
        } catch (const std::runtime_error&) {
            return "<node " + std::to_string(root.nodeKind()) + ">";
        }
    }
    for (uint32_t i = 0; i < root.operandCount(); ++i) {
        std::string found = renderedAt(root.operandAt(i), start, end);
        if (found != "?") return found;
    }
    return "?";
}

// The name of the kind below every prefix, range, label and reference of t
// ("int", "clock", "invariant", ...), or "type(N)" for unnamed kinds.
inline std::string coreKindName(const type_t& t) {
    nodekind_t kind = t.core().kindCode();
    const char* name = typeKindName(kind);
    return name ? name : "type(" + std::to_string(kind) + ")";
}

// One row of a typing table: the expression text, the core kind of the type
// it gets ("refused" when annotation fails), and its diagnostics as
// diagnosticsAt writes them ("" for none).
struct TypingRow {
    const char* text;
    const char* outcome;
    const char* diagnostics;
};

class CheckerTest : public ::testing::Test {
protected:
    TimedAutomataSystem system;

    // Parses global (or, after beginTemplate, template) declarations. The
    // reader's own errors fail the test unless allowed; allowed ones are
    // dropped, so that only the checker's diagnostics remain.
    void declare(const std::string& text, bool allowReaderErrors = false) {
        read(text, builder(), PART_DECLARATIONS, "/nta/declaration");
        if (allowReaderErrors) {
            clearDiagnostics();
        } else {
            expectNoErrors("declarations: " + text);
        }
    }

    // Declares a dynamic template ahead of its body.
    templatedef_t& declareDynamic(const std::string& name, const std::string& parameters = "") {
        if (!parameters.empty()) read(parameters, builder(), PART_PARAMETERS, "/nta/template/parameter");
        builder().declDynamicTemplate(name.c_str());
        expectNoErrors("dynamic template " + name);
        return *system.findDynamicTemplate(name);
    }

    // Opens a template (or the body of a dynamic one) through the builder:
    // declarations read until endTemplate are its own.
    templatedef_t& beginTemplate(const std::string& name, const std::string& parameters = "") {
        if (!parameters.empty()) read(parameters, builder(), PART_PARAMETERS, "/nta/template/parameter");
        builder().procBegin(name.c_str(), true, "", "");
        expectNoErrors("template " + name);
        templatedef_t* dynamic = system.findDynamicTemplate(name);
        return dynamic ? *dynamic : system.templates().back();
    }
    void endTemplate() { builder().procEnd(); }

    // One expression over the given scope (the global one by default),
    // not annotated.
    expression_t parse(const std::string& text, const scope_t& scope = scope_t()) {
        ExpressionBuilder expressions(system);
        if (!scope.isNull()) expressions.enterScope(scope);
        read(text, expressions, PART_EXPRESSION_LIST, "/test");
        expectNoErrors("expression: " + text);
        if (expressions.fragmentStack().empty()) {
            ADD_FAILURE() << "no expression from " << text;
            return expression_t::makeInt(0);
        }
        return expressions.fragmentStack().back();
    }

    // A global variable declared without the reader (for types the
    // modelling language has no keyword for, such as cost).
    binding_t declareHand(const std::string& name, const type_t& type) {
        return system.declareVariable(system.globalDeclarations(), type, name, expression_t()).binding;
    }

    // A node of the kind over operands parsed from the texts; its range runs
    // from the first operand's start to the last operand's end.
    expression_t node(nodekind_t kind, const std::vector<std::string>& operands) {
        std::vector<expression_t> parsed;
        for (const std::string& text : operands) parsed.push_back(parse(text));
        return nodeOver(kind, parsed);
    }
    // The range runs far past the last operand, so that it lies in no parsed
    // text and diagnostics at the node show its rendering.
    expression_t nodeOver(nodekind_t kind, const std::vector<expression_t>& operands) {
        textspan_t span = operands.empty()
                              ? NO_SPAN
                              : textspan_t{operands.front().span().start, operands.back().span().end + 1000000};
        return made(expression_t::makeWithOperands(kind, operands, span));
    }

    // Registers a hand-built node: diagnostics at its range show its text.
    expression_t made(const expression_t& e) {
        made_.push_back(e);
        return e;
    }

    // The checker over the system as it stands when first asked for.
    TypeChecker& checker() {
        if (!checker_) checker_ = std::make_unique<TypeChecker>(system, false);
        return *checker_;
    }

    // Annotates the expression and describes the outcome: the core kind of
    // its type when well typed, "refused" otherwise.
    std::string annotate(const expression_t& e) {
        if (!checker().annotateExpression(e)) return "refused";
        return coreKindName(e.typeOf());
    }

    // The diagnostics as "message @ text": the source text at the range when
    // it lies in one parsed text, else the rendered node of root with that
    // range, "*" for the range of the whole text, "?" otherwise.
    std::string errorsAt(const expression_t& root = expression_t()) const { return describe(system.errorList(), root); }
    std::string warningsAt(const expression_t& root = expression_t()) const {
        return describe(system.warningList(), root);
    }
    std::string textAt(uint32_t start, uint32_t end, const expression_t& root = expression_t()) const {
        for (const auto& [base, text] : sources_) {
            if (start >= base && end <= base + text.size() && start <= end)
                return text.substr(start - base, end - start);
        }
        if (start == NO_SPAN.start && end == NO_SPAN.end) return "*";
        std::string found = renderedAt(root, start, end);
        for (auto it = made_.rbegin(); found == "?" && it != made_.rend(); ++it) found = renderedAt(*it, start, end);
        return found;
    }

    // Parses and annotates every row, each with fresh diagnostics.
    void check(const std::vector<TypingRow>& rows, const scope_t& scope = scope_t()) {
        for (const TypingRow& row : rows) {
            SCOPED_TRACE(row.text);
            clearDiagnostics();
            expression_t e = parse(row.text, scope);
            EXPECT_EQ(annotate(e), row.outcome);
            EXPECT_EQ(diagnosticsAt(e), row.diagnostics);
        }
        clearDiagnostics();
    }

    // Annotates a hand-built node like a row (diagnostics cleared after).
    void checkNode(const expression_t& e, const std::string& outcome, const std::string& diagnostics) {
        EXPECT_EQ(annotate(e), outcome);
        EXPECT_EQ(diagnosticsAt(e), diagnostics);
        clearDiagnostics();
    }

    // Errors, then warnings marked "warning ", as errorsAt writes them.
    std::string diagnosticsAt(const expression_t& root = expression_t()) const {
        std::string text = errorsAt(root);
        for (const diagnostic_t& d : system.warningList()) {
            if (!text.empty()) text += "; ";
            text += "warning " + d.message + " @ " + textAt(d.startPosition, d.endPosition, root);
        }
        return text;
    }

    std::vector<std::string> errorMessages() const { return messagesOf(system.errorList()); }
    std::vector<std::string> warningMessages() const { return messagesOf(system.warningList()); }

    void clearDiagnostics() {
        system.discardErrors();
        system.discardWarnings();
    }

    void expectNoErrors(const std::string& what) {
        for (const diagnostic_t& d : system.errorList()) ADD_FAILURE() << what << ": " << d.message;
    }

private:
    SystemBuilder& builder() {
        if (!builder_) builder_ = std::make_unique<SystemBuilder>(system);
        return *builder_;
    }

    static std::vector<std::string> messagesOf(const std::vector<diagnostic_t>& list) {
        std::vector<std::string> result;
        for (const diagnostic_t& d : list) result.push_back(d.message);
        return result;
    }

    std::string describe(const std::vector<diagnostic_t>& list, const expression_t& root) const {
        std::string text;
        for (const diagnostic_t& d : list) {
            if (!text.empty()) text += "; ";
            text += d.message + " @ " + textAt(d.startPosition, d.endPosition, root);
        }
        return text;
    }

    // Reads one fragment, remembering where its text lies in the running
    // positions of the scanner (one step per fragment, then one per
    // character).
    void read(const std::string& text, ParserBuilder& target, int part, const std::string& path) {
        sources_.emplace_back(parseContext().globalPosition + 1, text);
        readFragment(text.c_str(), target, true, part, path);
    }

    std::vector<std::pair<uint32_t, std::string>> sources_;
    std::vector<expression_t> made_;

    std::unique_ptr<SystemBuilder> builder_;
    std::unique_ptr<TypeChecker> checker_;
};

}  // namespace test_typecheck

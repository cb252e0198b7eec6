// Parsed models for the compiler's tests.
//
// loadModel builds a document from global declarations, templates and a
// system line, runs it through the real reader and type checker and fails
// the test on any reported error. bindingOf finds a name in a scope (the
// global one by default). ConstantTable is a small, independent evaluator
// of compile-time integer expressions over such a model (literals, names of
// constants with initialisers, the arithmetic operators and unary minus),
// so that tests can size layouts without the code generator. TableContext
// answers the analyses' questions to the compiler from that evaluator and
// from a table of run-time variables by id. parseExpression reads one
// expression over a scope (the global one by default) and annotates it with
// its types. sizeLayout and defineConstants give a layout tree the sizes,
// array bounds and offsets the compiler's variable passes give it, and the
// constants their run-time variables, so analyses can run on real layouts.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/object.h"
#include "compiler/analyser_context.h"
#include "compiler/symbol.h"
#include "model/declarations.h"
#include "model/system.h"
#include "reader/expression_builder.h"
#include "reader/load.h"
#include "reader/parse_drivers.h"
#include "reader/syntax.h"
#include "runtime/constant_variables.h"
#include "runtime/variable.h"
#include "typecheck/type_checker.h"

namespace model_testing {

struct TemplateText {
    std::string name;
    std::string parameters;    // "" for none
    std::string declarations;  // local declarations
};

inline std::string xmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        default: out += c;
        }
    }
    return out;
}

inline std::string documentText(const std::string& globals, const std::vector<TemplateText>& templates,
                                const std::string& systemLine) {
    std::string doc = "<nta><declaration>" + xmlEscaped(globals) + "</declaration>";
    for (const TemplateText& t : templates) {
        doc += "<template><name>" + t.name + "</name>";
        if (!t.parameters.empty()) doc += "<parameter>" + xmlEscaped(t.parameters) + "</parameter>";
        doc += "<declaration>" + xmlEscaped(t.declarations) + "</declaration>";
        doc += "<location id=\"" + t.name + "_l0\"><name>l0</name></location><init ref=\"" + t.name + "_l0\"/>";
        doc += "</template>";
    }
    return doc + "<system>" + xmlEscaped(systemLine) + "</system></nta>";
}

// Loads and checks the model; every diagnostic error fails the test. Without
// a system line, one process "Main" of an empty template is the system.
inline void loadModel(VESK::TimedAutomataSystem& system, const std::string& globals,
                      const std::vector<TemplateText>& templates = {}, const std::string& systemLine = "") {
    std::vector<TemplateText> all = templates;
    if (systemLine.empty()) all.push_back({"Main", "", ""});
    const std::string doc = documentText(globals, all, systemLine.empty() ? "system Main;" : systemLine);
    EXPECT_EQ(VESK::loadXmlBuffer(doc.c_str(), system, true), 0);
    for (const VESK::diagnostic_t& d : system.errorList()) ADD_FAILURE() << d.message << " in " << doc;
}

inline VESK::binding_t bindingOf(const VESK::scope_t& scope, const std::string& name) {
    VESK::binding_t b;
    if (!scope.lookup(name, b)) throw std::invalid_argument("no name " + name);
    return b;
}

inline VESK::binding_t bindingOf(VESK::TimedAutomataSystem& system, const std::string& name) {
    return bindingOf(system.globalDeclarations().scope, name);
}

inline VESK::templatedef_t& templateOf(VESK::TimedAutomataSystem& system, const std::string& name) {
    for (VESK::templatedef_t& t : system.templates()) {
        if (t.binding.name() == name) return t;
    }
    throw std::invalid_argument("no template " + name);
}

inline VESK::functiondef_t& functionOf(VESK::declarations_t& declarations, const std::string& name) {
    for (VESK::functiondef_t& f : declarations.functions) {
        if (f.binding.name() == name) return f;
    }
    throw std::invalid_argument("no function " + name);
}

// Values of compile-time integer expressions; anything else is refused with
// std::domain_error.
struct ConstantTable {
    static int32_t valueOf(const VESK::expression_t& e) {
        using namespace VESK;
        if (e.isNull()) throw std::domain_error("empty expression");
        switch (e.nodeKind()) {
        case NK_CONSTANT: return e.intValue();
        case NK_NEGATE: return -valueOf(e.operandAt(0));
        case NK_ADD: return valueOf(e.operandAt(0)) + valueOf(e.operandAt(1));
        case NK_SUBTRACT: return valueOf(e.operandAt(0)) - valueOf(e.operandAt(1));
        case NK_MULTIPLY: return valueOf(e.operandAt(0)) * valueOf(e.operandAt(1));
        case NK_IDENTIFIER: {
            const binding_t& b = e.binding();
            if (b.isNull() || !b.declaredType().hasKind(NK_CONSTANT) || b.payload() == nullptr) {
                throw std::domain_error("not a constant: " + e.render());
            }
            return valueOf(static_cast<const variabledef_t*>(b.payload())->initialiser);
        }
        default: throw std::domain_error("not computable here: " + e.render());
        }
    }
};

class TableContext : public AnalyserContext {
public:
    int32_t evaluateConstant(const VESK::expression_t& e) override { return ConstantTable::valueOf(e); }
    VESK::expression_t substituteConstant(const VESK::expression_t& e, const VESK::binding_t& binding,
                                          int32_t value) override {
        return e.substitute(binding, VESK::expression_t::makeInt(value, e.span()));
    }
    Variable* getVariable(int32_t id) override {
        auto it = variables.find(id);
        return it == variables.end() ? nullptr : it->second.get();
    }

    std::map<int32_t, base::ObjectRef<Variable>> variables;
};

// One annotated expression over the scope (global by default); reader
// and checker errors fail the test.
inline VESK::expression_t parseExpression(VESK::TimedAutomataSystem& system, const std::string& text,
                                          const VESK::scope_t& scope = VESK::scope_t()) {
    VESK::expression_t e;
    {
        VESK::ExpressionBuilder builder(system);
        if (!scope.isNull()) builder.enterScope(scope);
        VESK::readFragment(text.c_str(), builder, true, VESK::PART_EXPRESSION, "/test");
        if (!builder.fragmentStack().empty()) e = builder.fragmentStack().back();
    }
    if (!e.isNull()) {
        VESK::TypeChecker checker(system, false);
        checker.annotateExpression(e);
    }
    for (const VESK::diagnostic_t& d : system.errorList()) ADD_FAILURE() << d.message << " in " << text;
    system.discardErrors();
    if (e.isNull()) ADD_FAILURE() << "no expression from " << text;
    return e;
}

// Sizes, bounds and offsets: a leaf or a reference covers one id, an array
// (upper - lower + 1) times its element (at offset 0), any other node its
// children end to end. Answers the node's size.
inline int32_t sizeLayout(Symbol* s, AnalyserContext& context) {
    const VESK::type_t& t = s->getType();
    if (!s->isReference() && t.hasKind(VESK::NK_ARRAY) && s->getFirstChild() != nullptr) {
        const auto [lower, upper] = t.indexType().bounds();
        s->setArrayBounds(context.evaluateConstant(lower), context.evaluateConstant(upper));
        Symbol* element = s->getFirstChild();
        element->setOffset(0);
        s->setSize((s->getArrayUpper() - s->getArrayLower() + 1) * sizeLayout(element, context));
        return s->getSize();
    }
    int32_t size = 0;
    for (Symbol* c = s->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        c->setOffset(s->isReference() ? 0 : size);
        const int32_t childSize = sizeLayout(c, context);
        if (!s->isReference()) size += childSize;
    }
    const bool leaf = s->getFirstChild() == nullptr || s->isReference();
    s->setSize(leaf ? (t.hasKind(VESK::NK_VOID) ? 0 : 1) : size);
    return s->getSize();
}

// Constant run-time variables for every constant leaf below s with a
// computable initial value (element i of a list initialiser for element i).
inline void defineConstants(Symbol* s, TableContext& context, int32_t id, const VESK::expression_t& init) {
    if (init.isNull() || s->isReference()) return;
    if (s->getFirstChild() == nullptr) {
        if (!s->getType().hasKind(VESK::NK_CONSTANT)) return;
        try {
            context.variables[id] = new ConstantVariable(ConstantTable::valueOf(init), false);
        } catch (const std::domain_error&) {
        }
        return;
    }
    if (init.nodeKind() != VESK::NK_LIST) return;
    uint32_t i = 0;
    if (s->getType().hasKind(VESK::NK_ARRAY)) {
        Symbol* element = s->getFirstChild();
        for (; i < init.operandCount(); ++i) {
            defineConstants(element, context, id + static_cast<int32_t>(i) * element->getSize(), init.operandAt(i));
        }
        return;
    }
    for (Symbol* c = s->getFirstChild(); c != nullptr && i < init.operandCount(); c = c->getNextSibling(), ++i) {
        defineConstants(c, context, id + c->getOffset(), init.operandAt(i));
    }
}

inline void defineConstants(Symbol* root, TableContext& context) {
    for (Symbol* c = root->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        if (c->hasStorage()) defineConstants(c, context, c->getAbsoluteOffset(), c->getInitialiser());
    }
}

}  // namespace model_testing

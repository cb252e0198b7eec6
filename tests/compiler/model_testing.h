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
// from a table of run-time variables by id.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/object.h"
#include "compiler/analyser_context.h"
#include "model/declarations.h"
#include "model/system.h"
#include "reader/load.h"
#include "runtime/variable.h"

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

}  // namespace model_testing

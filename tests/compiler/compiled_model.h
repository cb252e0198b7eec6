// A compiled model for the compiler's tests: a parsed model read and
// checked through the real reader (model_testing.h) with a Compiler over it.
// `globalsOnly` loads global declarations and withdraws the placeholder
// process, so the model holds no process; `document` loads a whole
// document; `compile` empties the process-wide channel table first and
// records the compile-only hook's calls instead of ending the process.
// `query` reads one query with the query syntax and the type checker, as the
// property builder of the model checker does, and answers its property node.
// Kept apart from bytecode_testing.h, which the benchmarks include without
// the test framework.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/environment_switches.h"
#include "bytecode_testing.h"
#include "compiler/compiler.h"
#include "compiler/model_testing.h"
#include "reader/load.h"
#include "reader/not_supported_exception.h"
#include "reader/parse_drivers.h"
#include "reader/statement_builder.h"
#include "runtime/channel_table.h"
#include "runtime/system.h"
#include "typecheck/type_checker.h"

namespace bytecode_testing {

// Pieces of model documents: a template with its parameters, local
// declarations and body (locations, branchpoints, <init>, transitions), a
// location with an optional invariant, and a transition with its labels
// given as (kind, text) pairs.
inline std::string automaton(const std::string& name, const std::string& parameters, const std::string& declarations,
                             const std::string& body) {
    using model_testing::xmlEscaped;
    std::string text = "<template><name>" + name + "</name>";
    if (!parameters.empty()) text += "<parameter>" + xmlEscaped(parameters) + "</parameter>";
    return text + "<declaration>" + xmlEscaped(declarations) + "</declaration>" + body + "</template>";
}
inline std::string location(const std::string& id, const std::string& invariant = "", const std::string& flag = "") {
    std::string text = "<location id=\"" + id + "\"><name>" + id + "</name>";
    if (!invariant.empty()) {
        text += "<label kind=\"invariant\">" + model_testing::xmlEscaped(invariant) + "</label>";
    }
    if (!flag.empty()) text += "<" + flag + "/>";
    return text + "</location>";
}
inline std::string transition(const std::string& source, const std::string& target,
                              const std::vector<std::pair<std::string, std::string>>& labels = {}) {
    std::string text = "<transition><source ref=\"" + source + "\"/><target ref=\"" + target + "\"/>";
    for (const auto& [kind, label] : labels) {
        text += "<label kind=\"" + kind + "\">" + model_testing::xmlEscaped(label) + "</label>";
    }
    return text + "</transition>";
}
inline std::string nta(const std::string& globals, const std::string& templates, const std::string& system) {
    return "<nta><declaration>" + model_testing::xmlEscaped(globals) + "</declaration>" + templates + "<system>" +
           model_testing::xmlEscaped(system) + "</system></nta>";
}

// The property builder's reading of a query, without its classification.
class QueryReader : public VESK::StatementBuilder {
public:
    explicit QueryReader(VESK::TimedAutomataSystem& system) : StatementBuilder(system), checker_(system, false) {}
    void property() override {
        ASSERT_FALSE(fragmentStack().empty());
        result = fragmentStack().back();
        dropFragments(1);
        checker_.verifyProperty(result);
    }
    bool isPropertyBuilder() override { return true; }
    // Queries declare nothing.
    VESK::variabledef_t& addVariable(const VESK::type_t&, const char*, const VESK::expression_t&) override {
        throw VESK::NotSupportedException("addVariable");
    }
    bool addFunction(const VESK::type_t&, const char*) override { throw VESK::NotSupportedException("addFunction"); }

    VESK::expression_t result;

private:
    VESK::TypeChecker checker_;
};

struct CompiledModel {
    VESK::TimedAutomataSystem parsed;
    base::EnvironmentSwitches switches;
    CompilerRef compiler;
    SystemRef system;
    std::ostringstream dump;
    int hookCalls = 0;

    // Global declarations only: the placeholder process goes again.
    void globalsOnly(const std::string& globals) {
        model_testing::loadModel(parsed, globals);
        parsed.withdrawProcess(model_testing::bindingOf(parsed, "Main"));
    }
    // A whole model document (templates with edges, branchpoints, labels)
    // through the real reader and checker; every error fails the test.
    void document(const std::string& xml) {
        EXPECT_EQ(VESK::loadXmlBuffer(xml.c_str(), parsed, true), 0);
        for (const VESK::diagnostic_t& d : parsed.errorList()) ADD_FAILURE() << d.message << " in " << xml;
    }
    Compiler& make() {
        clearChannels();
        compiler = CompilerRef(new Compiler(parsed, switches));
        compiler->setDumpStream(dump);
        compiler->setCompileOnlyHook([this] { ++hookCalls; });
        return *compiler;
    }
    System& compile() {
        system = make().compileModel();
        return *system;
    }
    // A parsed expression over the global scope, typed by the checker.
    VESK::expression_t expression(const std::string& text) {
        VESK::expression_t e = VESK::loadExpression(text.c_str(), parsed, true);
        EXPECT_FALSE(e.isNull()) << text;
        for (const VESK::diagnostic_t& d : parsed.errorList()) ADD_FAILURE() << d.message << " in " << text;
        return e;
    }
    // A query's property node, typed by the checker.
    VESK::expression_t query(const std::string& text) {
        QueryReader reader(parsed);
        EXPECT_EQ(VESK::readPropertyText(text.c_str(), reader), 0) << text;
        for (const VESK::diagnostic_t& d : parsed.errorList()) ADD_FAILURE() << d.message << " in " << text;
        EXPECT_FALSE(reader.result.isNull()) << text;
        return reader.result;
    }
    Variable* variable(const std::string& name) const {
        Variable* v = system->findVariable(name);
        EXPECT_NE(v, nullptr) << name;
        return v;
    }
    Symbol* symbol(const std::string& name) {
        return compiler->getRootSymbol()->lookup(model_testing::bindingOf(parsed, name));
    }
};

}  // namespace bytecode_testing

// A compiled model for the compiler's tests: a parsed model read and
// checked through the real reader (model_testing.h) with a Compiler over it.
// `globalsOnly` loads global declarations and withdraws the placeholder
// process, so the model holds no process; `compile` empties the process-wide
// channel table first and records the compile-only hook's calls instead of
// ending the process. Kept apart from bytecode_testing.h, which the
// benchmarks include without the test framework.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "base/environment_switches.h"
#include "bytecode_testing.h"
#include "compiler/compiler.h"
#include "compiler/model_testing.h"
#include "reader/load.h"
#include "runtime/channel_table.h"
#include "runtime/system.h"

namespace bytecode_testing {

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

// Compiling the current parsed system, what a load does with the compiled
// model (the initial-state check, the names of the success reply), and the
// model checker's place, which stays empty until query checking exists.
//
// The compiled model fills process-wide tables (channel table, interned
// transitions); dropping the model empties them, so a session of many loads
// keeps them at the size of one model.
#include <cstdlib>
#include <ostream>

#include "model/system.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"
#include "server/command_server.h"
#include "server/process_tables.h"
#include "base/protocol_error.h"

void CommandServer::ensureModelChecker() {
    if (modelChecker_) return;
    if (!parsedSystem_) throw ProtocolError("No system received");
    throw ProtocolError("Simulation and model checking need the model checker, which is not available yet");
}

void CommandServer::dropModelChecker() {
    modelChecker_.reset();
    compiledSystem_.reset();
    compiler_.reset();
    server::resetProcessTables();
}

void CommandServer::compileParsedSystem() {
    compiledSystem_.reset();
    compiler_ = CompilerRef(new Compiler(*parsedSystem_, switches_));
    compiler_->setDumpStream(out_);
    compiler_->setCompileOnlyHook([this] {
        out_.flush();
        if (compileOnlyHook_) {
            compileOnlyHook_();
        } else {
            std::exit(0);
        }
    });
    try {
        compiledSystem_ = compiler_->compileModel();
    } catch (const CompileError& e) {
        const auto [start, end] = e.getPosition();
        parsedSystem_->reportError(static_cast<uint32_t>(start), static_cast<uint32_t>(end), e.what(), "");
    } catch (const CannotEvaluateExpression& e) {
        const auto [start, end] = e.getPosition();
        parsedSystem_->reportError(static_cast<uint32_t>(start), static_cast<uint32_t>(end), e.what(),
                                   e.getContext());
    }
}

void CommandServer::checkInitialState() {
    if (!compiledSystem_ || parsedSystem_->anyErrors()) return;
    try {
        compiledSystem_->makeInitialSymbolicState()->release();
    } catch (const InitialStateUndefinedException&) {
        parsedSystem_->reportError(0, kWholeText, "$The_initial_state_is_undefined", "");
    }
}

server::CompiledNames CommandServer::compiledNames() const {
    server::CompiledNames names;
    if (!compiledSystem_) return names;
    const System& system = *compiledSystem_;
    for (int32_t id : system.getStateVariableIds()) names.variables.push_back(system.getVariable(id)->getName());
    for (int32_t id : system.getStateMetaIds()) {
        const std::string name = system.getVariable(id)->getName();
        if (name.empty() || name[0] != '#') names.variables.push_back(name);
    }
    for (Variable* clock : system.getClockVariables()) names.clocks.push_back(clock->getName());
    for (const ProcessRef& process : system.getProcesses()) {
        names.processes.push_back({process->getName(), process->getTemplateName(), process->parameters});
    }
    for (const GanttRow& row : system.ganttRows) names.ganttRows.push_back(row.name);
    return names;
}

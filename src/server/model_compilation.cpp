// The model checker's place in the server (made on first need, dropped with
// the process-wide tables), the Compiler settings of the session, and what a
// load does with the compiled model (the initial-state check, the names of
// the success reply).
//
// The compiled model fills process-wide tables (channel table, interned
// transitions); dropping the model empties them, so a session of many loads
// keeps them at the size of one model.
#include <cstdlib>
#include <ostream>

#include "base/protocol_error.h"
#include "model/system.h"
#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"
#include "server/command_server.h"
#include "server/process_tables.h"

void CommandServer::ensureModelChecker() {
    if (modelChecker_) return;
    if (!parsedSystem_) throw ProtocolError("No system received");
    modelChecker_ = new ModelChecker(*parsedSystem_, options_, switches_,
                                     [this](Compiler& compiler) { setUpCompiler(compiler); });
    modelChecker_->initialise();
}

ModelChecker& CommandServer::compiledModelChecker() {
    ensureModelChecker();
    if (modelChecker_->system() == nullptr) throw ProtocolError("No system received");
    return *modelChecker_;
}

void CommandServer::dropModelChecker() {
    modelChecker_.reset();
    server::resetProcessTables();
}

void CommandServer::setUpCompiler(Compiler& compiler) {
    compiler.setDumpStream(out_);
    compiler.setCompileOnlyHook([this] {
        out_.flush();
        if (compileOnlyHook_) {
            compileOnlyHook_();
        } else {
            std::exit(0);
        }
    });
}

void CommandServer::checkInitialState() {
    System* system = compiledSystem();
    if (system == nullptr || parsedSystem_->anyErrors()) return;
    try {
        system->makeInitialSymbolicState()->release();
    } catch (const InitialStateUndefinedException&) {
        parsedSystem_->reportError(0, kWholeText, "$The_initial_state_is_undefined", "");
    }
}

server::CompiledNames CommandServer::compiledNames() const {
    server::CompiledNames names;
    if (compiledSystem() == nullptr) return names;
    const System& system = *compiledSystem();
    names.variables = server::NameList([&system](const server::NameList::Visitor& visit) {
        for (int32_t id : system.getStateVariableIds()) visit(system.getVariable(id)->getName());
        for (int32_t id : system.getStateMetaIds()) {
            const std::string name = system.getVariable(id)->getName();
            if (name.empty() || name[0] != '#') visit(name);
        }
    });
    const std::vector<Variable*> clocks = system.getClockVariables();
    for (size_t i = 0; i < clocks.size(); ++i) {
        // The clock of fastest traces is the model checker's, not the model's.
        if (static_cast<int64_t>(i) != SymbolicState::tauClockIndex) names.clocks.push_back(clocks[i]->getName());
    }
    for (const ProcessRef& process : system.getProcesses()) {
        names.processes.push_back({process->getName(), process->getTemplateName(), process->parameters});
    }
    for (const GanttRow& row : system.ganttRows) names.ganttRows.push_back(row.name);
    return names;
}

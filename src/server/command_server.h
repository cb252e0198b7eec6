// The engine's session with its one client.
//
// A CommandServer reads command lines from its input, looks each word up in
// the command table and lets the handler read its own arguments and write its
// reply. It owns the state every handler shares: the option set, the
// environment switches read at start-up, the text of the last model document, the current parsed
// system (the last model that loaded and type-checked without errors) and
// the one model checker (check/model_checker.h), which owns the compiled
// model. A load makes the model checker at once, so that compile errors and
// the compile-only and debugging dumps come with the load reply and the
// success reply lists the compiled names. Dropping the model checker (a new
// load, a changed copied option, the end of the session) frees the compiled
// model and empties the process-wide tables it filled.
//
// Exceptions leaving a handler are answered by the fault policy
// (fault_policy.h): an error reply, and the loop goes on unless the fault is
// internal.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "base/environment_switches.h"
#include "base/host_statistics.h"
#include "base/object.h"
#include "check/model_checker.h"
#include "check/verifier_options.h"
#include "server/model_replies.h"

namespace VESK {
class TimedAutomataSystem;
}
class Job;
class SymbolicState;

class CommandServer {
public:
    // What the loop does after one command.
    enum class Step { Continue, Quit, Fail };

    CommandServer(std::istream& in, std::ostream& out, const base::EnvironmentSwitches& switches);
    ~CommandServer();
    CommandServer(const CommandServer&) = delete;
    CommandServer& operator=(const CommandServer&) = delete;

    // Writes the greeting "ok\n.\n" and flushes.
    void greet();
    // Serves commands until "quit", the end of input or an internal fault;
    // returns the exit status (0, or 1 after an internal fault).
    int run();
    // Serves one command line. Pre: line is not empty.
    Step serveLine(const std::string& line);
    // Runs action under the fault policy, writing the error reply if it throws.
    Step runGuarded(const std::function<void()>& action);

    // Creates and initialises the model checker when there is none (it is
    // current before it is initialised, so it stays current when the
    // initialisation records compile errors); throws ProtocolError "No system
    // received" when no parsed system is loaded.
    void ensureModelChecker();
    // ensureModelChecker, and the compiled model it holds; throws ProtocolError
    // "No system received" when it holds none (its preparation failed).
    ModelChecker& compiledModelChecker();
    // Releases the current model checker, if any, and with it the compiled
    // model and the process-wide tables they filled (server/process_tables.h).
    void dropModelChecker();
    // Run after the compile-only dump instead of ending the process (tests).
    void setCompileOnlyHook(std::function<void()> hook) { compileOnlyHook_ = std::move(hook); }

    // Command handlers: each reads its arguments and writes its whole reply.
    void version();
    void setOptions();
    void getOptionsInfo();
    void getSystemInfo();
    void newXMLSystem2();
    void newXMLSystem3();
    void getInitialState();
    void getTransitions();
    void concreteGetInitial();
    void concreteGetSuccessor();
    void concreteModelCheck();
    void modelCheck();
    void modelCheckFromState();

    VerifierOptions& options() { return options_; }
    const base::EnvironmentSwitches& switches() const { return switches_; }
    const std::string& lastSystemText() const { return lastSystemText_; }
    // The document the current parsed system was read from: diagnostics of
    // that system take their texts from it, not from a later failed document.
    const std::string& parsedSystemText() const { return parsedSystemText_; }
    bool hasParsedSystem() const { return parsedSystem_ != nullptr; }
    bool hasModelChecker() const { return static_cast<bool>(modelChecker_); }
    // The compiled model of the current model checker, null when none.
    System* compiledSystem() const { return modelChecker_ ? modelChecker_->system() : nullptr; }

    // Puts a model checker in place (tests).
    void installModelChecker(ModelChecker* checker) { modelChecker_ = checker; }
    // Where getSystemInfo reads the host's memory figures.
    void setMeminfoPath(const char* path) { meminfoPath_ = path; }

private:
    void newXMLSystem(int replyVersion);
    // The Compiler settings of this session: dumps go to the reply stream,
    // the compile-only dump ends the process (or runs the test hook).
    void setUpCompiler(Compiler& compiler);
    // Records "$The_initial_state_is_undefined" in the parsed system when the
    // compiled model has no initial state.
    void checkInitialState();
    // Names of the compiled model for the success reply of a load; the
    // variable names are read from the compiled System as the reply is
    // written, so the model must stay loaded until then.
    server::CompiledNames compiledNames() const;
    // Parses the query into one property and runs it as a job; a start state
    // given in *start is taken over by the job (and *start set to null).
    void checkQuery(const std::string& query, SymbolicState** start);
    // Runs the job and writes its whole reply.
    void runJob(ModelChecker& checker, Job& job, const std::string& query);
    // One progress record from fresh snapshots, when progress records are on.
    void reportProgress(Job& job);
    Step answerFault(const std::exception& e);
    void writeError(const char* message);

    std::istream& in_;
    std::ostream& out_;
    const base::EnvironmentSwitches switches_;
    VerifierOptions options_;
    std::string lastSystemText_;
    // The model of the last load that passed parsing and type checking.
    std::shared_ptr<VESK::TimedAutomataSystem> parsedSystem_;
    std::string parsedSystemText_;
    // Counted handle to the current model checker; made on first need,
    // dropped on every change of the model or of an option it copied.
    ModelCheckerRef modelChecker_;
    const char* meminfoPath_ = base::kMeminfoPath;
    std::function<void()> compileOnlyHook_;
};

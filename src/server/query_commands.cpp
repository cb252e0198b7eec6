// The query commands and the reply of a query run.
//
// Both commands consume their whole argument (the start state, the query)
// before anything can refuse them, so that a refused command leaves the
// client in step. The query must parse into exactly one property; a faulty
// query is refused with the first error it left in the parsed system. The
// property becomes a Job that the model checker runs; runJob writes the
// reply: progress records around the run (once getSystemInfo has switched
// them on), "ok", the status letter, the diagnostic of a run that ended in an
// evaluation or compile error, the result section and the trace section.
// Whatever happens, the errors and warnings the query left in the parsed
// system are discarded, so the next query is judged on its own.
#include <istream>
#include <ostream>

#include "base/protocol_error.h"
#include "check/job.h"
#include "check/property_query.h"
#include "check/property_type.h"
#include "check/scenario_model.h"
#include "model/system.h"
#include "runtime/symbolic_state.h"
#include "server/command_server.h"
#include "server/job_reply.h"
#include "server/model_replies.h"
#include "server/state_skipping.h"
#include "server/symbolic_state_io.h"
#include "server/trace_section.h"
#include "server/wire.h"

namespace {

std::string readQuery(std::istream& in) {
    std::string query;
    if (!server::readBlock(in, query)) throw ProtocolError("Protocol violation when receiving property");
    return query;
}

// Drops the diagnostics a query left in the parsed system when the command ends.
class QueryDiagnosticsScope {
public:
    explicit QueryDiagnosticsScope(VESK::TimedAutomataSystem& system) : system_(system) {}
    ~QueryDiagnosticsScope() {
        system_.discardErrors();
        system_.discardWarnings();
    }
    QueryDiagnosticsScope(const QueryDiagnosticsScope&) = delete;
    QueryDiagnosticsScope& operator=(const QueryDiagnosticsScope&) = delete;

private:
    VESK::TimedAutomataSystem& system_;
};

// Symbolic properties whose regenerated trace must end in a state satisfying
// the property's first compiled part.
bool traceEndsInGoal(int32_t type) {
    switch (type) {
    case PT_ALL_GLOBALLY:
    case PT_EXISTS_EVENTUALLY:
    case PT_EXISTS_GLOBALLY:
    case PT_ALL_EVENTUALLY:
    case PT_ALL_GLOBALLY_STAR:
    case PT_EXISTS_EVENTUALLY_STAR: return true;
    default: return false;
    }
}

// Releases a start state that no job has taken over yet.
struct PendingState {
    ~PendingState() {
        if (state != nullptr) state->release();
    }
    SymbolicState* state = nullptr;
};

}  // namespace

void CommandServer::modelCheck() {
    std::string query = readQuery(in_);
    checkQuery(query, nullptr);
}

void CommandServer::modelCheckFromState() {
    ModelCheckerRef checker;
    try {
        checker = &compiledModelChecker();
    } catch (...) {
        server::skipSymbolicState(in_);  // the arguments still belong to this command
        readQuery(in_);
        throw;
    }
    PendingState start;
    try {
        start.state = server::readSymbolicState(in_, *checker->system());
    } catch (const ProtocolError&) {
        readQuery(in_);
        throw;
    }
    std::string query = readQuery(in_);
    checkQuery(query, &start.state);
}

void CommandServer::checkQuery(const std::string& query, SymbolicState** start) {
    ModelCheckerRef checker(&compiledModelChecker());
    VESK::TimedAutomataSystem& parsed = checker->getParsedSystem();
    QueryDiagnosticsScope diagnostics(parsed);
    base::ObjectRef<PropertyBuilder> builder = checker->createPropertyBuilder();
    const PropertyEntry entry = readSingleProperty(*builder, parsed, query.c_str());
    if (isScenarioProperty(entry.expression)) {
        // Checked on a translated copy of the model, from its initial state;
        // the job goes before the copy it was rewritten for.
        if (start != nullptr) throw InputError("A scenario is checked from the initial state only");
        const ScenarioModel scenario(parsedSystemText_, !switches_.oldSyntax, scenarioName(entry.expression), options_,
                                     switches_, [this](Compiler& compiler) { setUpCompiler(compiler); });
        base::ObjectRef<Job> job(new Job(entry, out_, switches_.progressEveryStep));
        scenario.rewrite(*job);
        runJob(scenario.checker(), *job, query);
        return;
    }
    base::ObjectRef<Job> job(new Job(entry, out_, switches_.progressEveryStep));
    if (start != nullptr) {
        job->setStartState(*start);
        *start = nullptr;
    }
    runJob(*checker, *job, query);
}

void CommandServer::reportProgress(Job& job) {
    if (options_.progress) job.writeRecord();
}

void CommandServer::runJob(ModelChecker& checker, Job& job, const std::string& query) {
    reportProgress(job);
    checker.run(job);
    job.finished();
    reportProgress(job);

    writeVerdict(out_, job);
    VESK::TimedAutomataSystem& parsed = checker.getParsedSystem();
    const bool errorWritten = job.getStatus() == JOB_ERROR && parsed.anyErrors();
    if (errorWritten) server::DiagnosticWriter(out_, parsedSystemText_).write(parsed.errorList().back(), &query);
    writeResultSection(out_, job, checker.getMessage(), options_.alpha, options_.epsilon);

    ExpressionRef goal;
    if (traceEndsInGoal(job.getType()) && !errorWritten) goal = job.getExpression(0);
    server::writeTraceSection(out_, checker, job, goal.get());
}

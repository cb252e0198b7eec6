#include "server/trace_section.h"

#include <ostream>

#include "base/protocol_error.h"
#include "check/abstract_job.h"
#include "check/model_checker.h"
#include "explore/trace_concat.h"
#include "explore/trace_path.h"
#include "explore/trace_regeneration.h"
#include "runtime/symbolic_state.h"
#include "runtime/system.h"
#include "server/job_reply.h"
#include "server/symbolic_state_io.h"
#include "server/transition_printing.h"

namespace server {

namespace {

constexpr int32_t kMinimalConstraints = 1;

// The state a regeneration replays the trace from: the state the check
// started from, else a fresh initial state, released afterwards.
class ReplayStart {
public:
    ReplayStart(System& system, SymbolicState* given)
        : made_(given == nullptr ? system.makeInitialSymbolicState() : nullptr), state_(given ? given : made_) {}
    ~ReplayStart() {
        if (made_ != nullptr) made_->release();
    }
    ReplayStart(const ReplayStart&) = delete;
    ReplayStart& operator=(const ReplayStart&) = delete;
    SymbolicState& state() const { return *state_; }

private:
    SymbolicState* made_;
    SymbolicState* state_;
};

void writeSteps(std::ostream& out, Path* last) {
    Path* step = Path::linkForward(last);
    writeZone(out, *step->getState(), kMinimalConstraints);
    for (step = step->getNext(); step != nullptr; step = step->getNext()) {
        writeEdges(out, step->getTransition());
        writeZone(out, *step->getState(), kMinimalConstraints);
    }
    out << "\n.\n";
}

}  // namespace

void writeTraceSection(std::ostream& out, ModelChecker& checker, const AbstractJob& job, Expression* goal) {
    if (!job.getTrace()) {
        writeNoTrace(out);
        return;
    }
    const TraceRef& tail = job.getTraceTail();
    TraceRef whole = tail ? concatenateTraces(job.getTrace(), tail) : job.getTrace();
    ReplayStart start(*checker.system(), job.getStartState());
    // With a failure list a trace that does not replay ends the replay with
    // no path instead of a fault: the client gets the error reply.
    PathList failures;
    PathRef last = generateTrace(checker.getFilterConfiguration(), start.state(), *whole, goal, &failures);
    clearPathList(failures);
    out << whole->length() << ' ' << (tail ? tail->length() : 0) << '\n';
    if (!last) throw ProtocolError("$Cannot_generate_trace");
    writeSteps(out, last.get());
}

}  // namespace server

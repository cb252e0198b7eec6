// The trace section of a query reply.
//
// A job without a stored trace gives the line "-1 0 ". A job with one gives
// the length of the whole trace (the stored trace followed by its tail), a
// blank, the length of the tail and a newline, then the trace regenerated
// from the state the check started from (the job's start state, else the
// model's initial state): the first state, and for every further step
// its edges ("n e1 ... \n.\n") and its state; every state in the minimal
// constraint format whatever the session's zone format; finally "\n.\n".
// A trace that cannot be regenerated (its transitions do not replay, or no
// last state satisfies the goal) is refused with ProtocolError
// "$Cannot_generate_trace" after the length line.
#pragma once

#include <iosfwd>

class AbstractJob;
class Expression;
class ModelChecker;

namespace server {

// goal is the expression the last regenerated state must satisfy (null for
// none). Pre: the checker's model is compiled.
void writeTraceSection(std::ostream& out, ModelChecker& checker, const AbstractJob& job, Expression* goal);

}  // namespace server

// The verdict and result section of a query reply, written from a finished job.
//
// writeVerdict writes "ok" and the status letter, each on its own line.
// writeResultSection writes what the checker left: the message line ("M ",
// the message with its dots doubled, a backslash and a newline; only for a
// non-empty message), the result lines ("R [lower,upper]" for probability
// intervals, "R value ± half-width" or "R ~ value" for expectations) and one
// payload of plot records (possibly empty: its terminator alone). Numbers are
// written in a fresh stream's default format (six significant digits).
// alpha and epsilon are those of the option set; alpha lies strictly between
// 0 and 1 whenever statistics were computed.
// writeNoTrace writes the trace section of a job that stored no trace.
#pragma once

#include "check/abstract_job.h"

#include <iosfwd>
#include <string>

void writeVerdict(std::ostream& out, const AbstractJob& job);
void writeResultSection(std::ostream& out, const AbstractJob& job, const std::string& message, double alpha,
                        double epsilon);
void writeNoTrace(std::ostream& out);

// The checker routines of the comparison, expected-value, simulation and MITL
// property types (11, 12, 13 and 14, 15). Each makes its statistical checker,
// connects a verdict sink to it, sends "verifier:SYSTEM", "verifier:SILENT"
// and the query's keys (pointers into the job and the model checker's option
// copy), puts the initial concrete state into it, and answers found = the
// checker's verdict with no trace index. The checkers leave their results in
// the job and their text in the model checker's message.
//
// They share the routine frame of statistical_routines.h (StatisticalRun), so
// the checker's clean-up ("#time" removed, the running checker cleared) runs
// on every exit path, exceptions included.
// Pre (each routine): the model checker has prepared the search and the job
// (ModelChecker::check's order).
#pragma once

#include "check/check_result.h"

class AbstractJob;
class ModelChecker;

// Type 11: Pr[..](..) >= Pr[..](..).
CheckResult checkProbabilityComparison(ModelChecker& checker, AbstractJob& job);
// Type 12: E[bound; runs](max: e) and min.
CheckResult checkExpectation(ModelChecker& checker, AbstractJob& job);
// Types 13 and 14: simulate [bound] {e, ...} and the form that counts accepting runs.
CheckResult simulate(ModelChecker& checker, AbstractJob& job);
// Type 15: a formula of metric interval temporal logic.
CheckResult checkMitl(ModelChecker& checker, AbstractJob& job);

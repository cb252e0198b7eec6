// The checker routines of the liveness, leads-to and robust reachability
// property types, called by the model checker's dispatch once the job and
// the search are prepared.
//
//   checkLiveness            E[] p and A<> q (types 2 and 3): a witness run
//                            for the job's expression 0 (p, or not q)
//   checkLeadsTo             p --> q (types 4 and 46): a premise state from
//                            which q can be avoided for ever
//   checkRobustReachability  E<>* p and A[]* p (types 6 and 5): a state of
//                            the enlarged state space satisfying expression 0
//
// Each builds its checker for the one query, connects a sink that stops the
// search at the first find, sends the search settings and the query's keys,
// puts the start state (the initial state, with the zone of the job's start
// state when it has one) and answers what the sink holds: found, and the
// trace-store indices of the find (-1 without a trace store). A liveness or
// leads-to witness is a pair: for a cycle the state where it closes and the
// state that closes it, for a deadlock or an unbounded delay the same index
// twice; a robust find has only the first index.
// The start state belongs to the checker once it was put. Exceptions of the
// search pass on after the checker has been cleared; the running checker is
// set only while a routine runs.
#pragma once

#include "check/check_result.h"
#include "pipeline/filter.h"
#include "pipeline/successor.h"

class AbstractJob;
class ModelChecker;

CheckResult checkLiveness(ModelChecker& checker, AbstractJob& job);
// The premise search is the model checker's top stage ("reachability-filter").
CheckResult checkLeadsTo(ModelChecker& checker, AbstractJob& job);
// The same over a given premise search (not owned).
CheckResult checkLeadsTo(ModelChecker& checker, AbstractJob& job, pipeline::Filter<Successor, Successor>& premise);
CheckResult checkRobustReachability(ModelChecker& checker, AbstractJob& job);

// Whether an observed clock grows without bound over the states that satisfy
// a bound query's condition: the decision that a supremum is "< inf".
//
// The search explores the model once, with the observed clock x counted in a
// window of whole time units, and looks for a cycle along which x is never
// written and at least one time unit passes per turn, from which a state
// satisfying the condition is reachable without writing x. The argument that
// this decides the question exactly is the top comment of
// clock_growth_search.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

class AbstractJob;
class ModelChecker;

enum class ClockGrowth {
    Unbounded,  // the clock takes every value in states that satisfy the condition
    Bounded,    // its values there have a finite supremum
    Stopped,    // a stop request ended the search before it decided
};

// Pre: the checker is prepared for the job (a sup or inf query) and its
// extrapolation kind abstracts clocks (not kind 1); observed (>= 1) is the
// position of a clock expression in the job's list that can denote clock;
// floor is at least the largest constant of the model and the query, and no
// difference constraint of the model or the query mentions clock. The
// checker's extrapolation information is changed for the search and
// restored afterwards; the top stage and the trace store are not touched.
// Exceptions of the stages pass on after every state is released.
ClockGrowth observedClockGrowth(ModelChecker& checker, AbstractJob& job, size_t observed, int32_t clock, int32_t floor);

// The model facts a System carries for the engines that run it.
//
// Plain data owned by the System (`System::flags`). The compiler sets most of
// them once while it compiles a model (copying some from the parsed system the
// type checker marked); the checkers set the option-driven ones before a
// search. Each field says who sets it and who reads it; the System itself
// reads only clockRates (delays), clockCopies (finalising processes) and
// modest (applying updates).
#pragma once

#include <cstdint>

#include "model/sync_style.h"

struct SystemFlags {
    // Set by the checkers from the "modest" option; read by System::applyUpdates.
    bool modest = false;
    // Set by the compiler when the model declares channel priorities; read by the
    // query checker to choose the transition filter.
    bool prioritiesDeclared = false;
    // Set by the compiler when variables are compiled for the variable-compilation
    // mode of statistical simulation; read by the concrete semantics.
    bool variableCompilation = false;
    // Copied by the compiler from the parsed system (type checker); read by the
    // transition filters.
    VESK::SyncStyle syncMode = VESK::SyncStyle::None;
    // Copied by the compiler from the parsed system: an invariant has a clock
    // rate. Read by SymbolicState delays.
    bool clockRates = false;
    // Copied by the compiler: a clock guard on an edge synchronising on an urgent
    // channel. Read by the query checker.
    bool urgentClockGuard = false;
    // Set by the compiler when it compiles a clock-to-clock assignment; read by
    // System::finaliseProcesses (maximal constants).
    bool clockCopies = false;
    // Copied by the compiler: a clock guard on a broadcast-receiving edge. Read by
    // the query checker and trace regeneration to choose filters.
    bool broadcastClockGuard = false;
    // Copied by the compiler: a strict invariant. Read by the query checker.
    bool strictInvariant = false;
    // Copied by the compiler: a strict lower bound on a controllable edge. Read by
    // the query checker.
    bool strictControllableBound = false;
    // Set by SymbolicState when a delay stops a clock; read by the query checker.
    bool stopWatchUsed = false;
    // Set and read by the query checker around one job.
    bool jobFlag = false;
    // Set by the compiler when a clock constraint has a double bound; read by the
    // query checker.
    bool doubleConstraints = false;
    // Set by the compiler when a clock starts at a non-zero value; read by the
    // query checker (symbolic queries need zero starts).
    bool nonZeroClockStart = false;
    // Set by the compiler's code generator; read by the query checker.
    bool codeGeneratorMarker = false;
    // Set by the compiler: a guard involves doubles, so no symbolic queries.
    bool nonSymbolic = false;
    // Set by the compiler; read by the concrete delay sampler: never reuse a
    // cached delay.
    bool resample = false;
    // Set by the compiler: the global declarations hold state.
    bool globalState = false;
    // Set by the code generator for non-linear arithmetic on clocks; cleared and
    // read by the query checker around the compilation of a query.
    bool nonLinear = false;
    // Set by the compiler: an invariant involves a double or a non-constant rate.
    bool floatingInvariant = false;
    // Set by the property preparation when an observed expression involves
    // doubles; with floatingInvariant it makes the concrete delay step time.
    bool observedTimeStepping = false;
    // Set by the compiler: clock expressions outside guards.
    bool clockOutsideGuards = false;
};

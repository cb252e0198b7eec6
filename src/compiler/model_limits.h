// Limits on what one model may declare, and the messages that refuse a model
// beyond them.
//
// The compiler checks them while it compiles, before anything of that size
// is allocated: a declaration's cells and clocks once its type is laid out
// (sizes known, nothing allocated), a function frame before its variables are
// declared, the processes of the system line before the first one is
// compiled, an edge's select values before it is expanded, and the
// repetitions of a partially instantiated process once the first instance
// shows what one costs; a scalar set's size before its records are made. A
// model beyond a limit is a CompileError at the declaration (the free
// parameter, the select) that crosses it.
//
// Why these figures (each well above real models, which hold some thousands
// of cells, tens of processes and tens of clocks):
//   cells      every integer, boolean, double, constant, channel, meta
//              variable and array element takes one variable slot. A state
//              holds a 32-bit word for each state cell, so at 2^22 cells one
//              state is 16 MiB, and a search holds many states at once; the
//              compiled model itself takes about a hundred bytes per cell.
//   processes  every state holds a location slot per process and every
//              successor step scans the edges of every process; at 2^12
//              processes that is 32 KiB of slots per state and thousands of
//              edges per step, while loading takes well under a second.
//   clocks     one zone over n clocks is a matrix of (n + 1)^2 32-bit bounds,
//              and closing it costs (n + 1)^3 steps; at 1023 declared clocks
//              (dimension 1024 with the reference clock) one zone is 4 MiB.
//   scalars    a scalar set keeps a record per element for symmetry
//              reduction: it may have as many elements as a model has
//              cells, no more.
//   edges      the edges of the processes with their select values
//              expanded: one compiled edge (its records and the code of its
//              labels) takes about a kilobyte, and each one is tried in every
//              state its source location is in; 2^18 edges take some 300 MB.
// Together they bound one state of a model to 16 MiB of variables, 32 KiB of
// locations and one zone of 4 MiB.
//
// Counting: cells are the variable slots of one list (the model's own, or
// the instances spawned while simulating, each list on its own); clocks are
// the model's declared clocks, without the reference clock "t(0)" and the
// clocks of spawned instances; processes are the processes of the system
// line after partial instantiation, and edges theirs (not those of spawned
// instances).
#pragma once

#include <cstdint>
#include <string>

namespace model_limits {

inline constexpr int64_t kMaxVariableCells = int64_t{1} << 22;
inline constexpr int64_t kMaxProcesses = int64_t{1} << 12;
inline constexpr int64_t kMaxClocks = 1023;
inline constexpr int64_t kMaxEdges = int64_t{1} << 18;

// The limits a Compiler checks: these, unless a test sets smaller ones.
struct ModelLimits {
    int64_t variableCells = kMaxVariableCells;
    int64_t processes = kMaxProcesses;
    int64_t clocks = kMaxClocks;
    int64_t edges = kMaxEdges;
};

// "The model would have N variable cells (...); at most L are allowed" and
// the like, N the count the model would reach.
std::string tooManyCells(int64_t cells, int64_t limit);
std::string tooManyProcesses(int64_t processes, int64_t limit);
std::string tooManyClocks(int64_t clocks, int64_t limit);
std::string tooManyEdges(int64_t edges, int64_t limit);
std::string tooManyScalarsetElements(int64_t elements, int64_t limit);

// a * b + c, or kSaturated when that exceeds it (a, b, c >= 0).
inline constexpr int64_t kSaturated = int64_t{1} << 62;
int64_t saturatedMultiplyAdd(int64_t a, int64_t b, int64_t c);

}  // namespace model_limits

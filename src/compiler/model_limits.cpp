// The limits of model_limits.h: their messages, and the Compiler's checks
// that refuse a declaration, a function frame or a system line beyond them
// before anything of that size is allocated.
#include "compiler/model_limits.h"

#include "compiler/compiler.h"
#include "model/instance.h"
#include "model/system.h"
#include "model/template.h"
#include "runtime/runtime_errors.h"

#include <algorithm>

using namespace VESK;

namespace model_limits {

// Each message states the count the model would reach beside the limit; the callers below pass
// counts built with saturatedMultiplyAdd, so an overflowing model reports 2^62 rather than a
// wrapped figure.
std::string tooManyCells(int64_t cells, int64_t limit) {
    return "The model would have " + std::to_string(cells) +
           " variable cells (array elements and meta variables included); at most " + std::to_string(limit) +
           " are allowed";
}

std::string tooManyProcesses(int64_t processes, int64_t limit) {
    return "The system would have " + std::to_string(processes) + " processes; at most " + std::to_string(limit) +
           " are allowed";
}

std::string tooManyClocks(int64_t clocks, int64_t limit) {
    return "The model would have " + std::to_string(clocks) + " clocks; at most " + std::to_string(limit) +
           " are allowed";
}

std::string tooManyEdges(int64_t edges, int64_t limit) {
    return "The model would have " + std::to_string(edges) + " edges (with their select values expanded); at most " +
           std::to_string(limit) + " are allowed";
}

std::string tooManyScalarsetElements(int64_t elements, int64_t limit) {
    return "The scalar set would have " + std::to_string(elements) + " elements; at most " + std::to_string(limit) +
           " are allowed";
}

// Tests b against (kSaturated - c) / a before multiplying, so a * b never overflows int64.
// Example: a = 2^31, b = 2^32, c = 0: 2^62 / 2^31 = 2^31 < b, so kSaturated is returned. With a =
// 0 the test is skipped and only c counts.
int64_t saturatedMultiplyAdd(int64_t a, int64_t b, int64_t c) {
    if (a != 0 && b > (kSaturated - c) / a) return kSaturated;
    // Once the test passes, a * b + c is at most kSaturated; the min only caps a c above
    // kSaturated when a is 0.
    return std::min(a * b + c, kSaturated);
}

}  // namespace model_limits

namespace {

// CompileError takes 32-bit positions, so the span's ends are narrowed here.
[[noreturn]] void refuseAt(const std::string& message, const textspan_t& span) {
    throw CompileError(message, static_cast<int32_t>(span.start), static_cast<int32_t>(span.end));
}

// Counts the inclusive range in 64 bits so that to - from + 1 cannot overflow int32; a reversed
// range counts 0, e.g. 5..3 gives -1, then 0.
int64_t elementCount(int32_t from, int32_t to) { return std::max<int64_t>(int64_t{to} - from + 1, 0); }

}  // namespace

// A reference owns no clock, a record sums its fields, and an array multiplies its element's
// clocks by its index count: clocks over 0..3 give 4 * 1 = 4.
int64_t Compiler::clocksOf(const Symbol& s) const {
    if (s.isReference()) return 0;
    const type_t& type = s.getType();
    if (type.hasKind(NK_CLOCK)) return 1;
    if (type.hasKind(NK_RECORD)) {
        int64_t clocks = 0;
        for (Symbol* child = s.getFirstChild(); child != nullptr; child = child->getNextSibling()) {
            // With a = 1 the call is a saturated addition.
            clocks = model_limits::saturatedMultiplyAdd(1, clocksOf(*child), clocks);
        }
        return clocks;
    }
    // An array with no element symbol counts no clocks and falls through to 0.
    if (type.hasKind(NK_ARRAY) && s.getFirstChild() != nullptr) {
        return model_limits::saturatedMultiplyAdd(elementCount(s.getArrayLower(), s.getArrayUpper()),
                                                  clocksOf(*s.getFirstChild()), 0);
    }
    return 0;
}

// Static declarations are checked against the model's list and dynamic ones against the spawned
// instances' list, each on its own. Example: limit 4194304, 4194300 held, 5 new cells gives
// 4194305 and is refused.
void Compiler::requireCells(int64_t cells, bool dynamic, const textspan_t& span) const {
    const int64_t held = dynamic ? system_->getDynamicVariableCount() : system_->getStaticVariableCount();
    const int64_t total = model_limits::saturatedMultiplyAdd(1, cells, held);
    if (total > limits_.variableCells) refuseAt(model_limits::tooManyCells(total, limits_.variableCells), span);
}

void Compiler::requireClocks(int64_t clocks, const textspan_t& span) const {
    // The reference clock "t(0)" is the first clock of every model.
    const int64_t declared = model_limits::saturatedMultiplyAdd(1, clocks, system_->getClockCount()) - 1;
    // With getClockCount() 1 (the reference clock only) and 3 new clocks, declared is 4 - 1 = 3.
    if (declared > limits_.clocks) refuseAt(model_limits::tooManyClocks(declared, limits_.clocks), span);
}

// The refusal points at the declaration's type; clocks are checked only for static declarations,
// since spawned instances' clocks are not counted.
void Compiler::requireRoomFor(const Symbol& s, bool dynamic) const {
    const textspan_t span = s.getType().span();
    requireCells(s.getSize(), dynamic, span);
    if (!dynamic) requireClocks(clocksOf(s), span);
}

void Compiler::requireEdges(int64_t edges, const textspan_t& span) const {
    const int64_t total = model_limits::saturatedMultiplyAdd(1, edges, compiledEdges_);
    if (total > limits_.edges) refuseAt(model_limits::tooManyEdges(total, limits_.edges), span);
}

// Scales one instance's cost by the number of repeats and adds it to what the static list, the
// clocks and the compiled edges hold now: 10 cells per instance and 100 repeats add 1000 cells.
void Compiler::requireRoomForRepeats(const InstanceCost& one, int64_t repeats, const textspan_t& span) const {
    requireCells(model_limits::saturatedMultiplyAdd(one.cells, repeats, 0), false, span);
    requireClocks(model_limits::saturatedMultiplyAdd(one.clocks, repeats, 0), span);
    requireEdges(model_limits::saturatedMultiplyAdd(one.edges, repeats, 0), span);
}

// A snapshot in the field order cells, clocks, edges: the next static variable id, the clock count
// and the edges compiled so far.
Compiler::InstanceCost Compiler::instanceCostSoFar() const {
    return {nextVariableId(false), system_->getClockCount(), compiledEdges_};
}

// Multiplies the sizes of the select ranges; an empty range counts as 1 so it cannot zero the
// product. Selects over 0..2 and 1..4 give 3 * 4 = 12 expansions.
int64_t Compiler::selectCombinations(const edgedef_t& edge) {
    int64_t combinations = 1;
    for (const auto& [from, to] : boundRanges(edge.select)) {
        combinations = model_limits::saturatedMultiplyAdd(combinations, std::max<int64_t>(elementCount(from, to), 1),
                                                          0);
    }
    return combinations;
}

// Where an edge's expansions are declared: the bounds of its first select's
// range (the reader gives select types no place of their own), else nowhere
// in particular.
textspan_t Compiler::selectSpan(const edgedef_t& edge) {
    if (edge.select.isNull() || edge.select.count() == 0) return NO_SPAN;
    const type_t type = edge.select.entry(0).declaredType();
    // A select type that is not a range uses its own span; a range spans from its lower bound's
    // start to its upper bound's end.
    if (!type.hasKind(NK_RANGE)) return type.span();
    const auto [lower, upper] = type.bounds();
    return textspan_t{lower.span().start, upper.span().end};
}

// Unlike clocksOf, evaluates the type's declared bounds as constants rather than reading bounds
// stored on the symbol. An array over 0..1 of arrays over 0..2 gives 2 * (3 * 1) = 6 cells; a
// reference or any other leaf takes 1.
int64_t Compiler::declaredCells(Symbol* s) {
    const type_t& type = s->getType();
    if (s->isReference()) return 1;
    if (type.hasKind(NK_ARRAY) && s->getFirstChild() != nullptr) {
        const auto [lower, upper] = type.indexType().bounds();
        const int64_t count = elementCount(evaluateConstant(lower), evaluateConstant(upper));
        return model_limits::saturatedMultiplyAdd(count, declaredCells(s->getFirstChild()), 0);
    }
    if (type.hasKind(NK_RECORD)) {
        int64_t cells = 0;
        for (Symbol* child = s->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
            cells = model_limits::saturatedMultiplyAdd(1, declaredCells(child), cells);
        }
        return cells;
    }
    return 1;
}

// Where an instance's repetitions are declared: its first unbound parameter,
// else the instance itself.
textspan_t Compiler::instanceSpan(const instancedef_t& instance) {
    if (instance.unboundCount > 0 && !instance.parameters.isNull() && instance.parameters.count() > 0) {
        return instance.parameters.entry(0).declaredType().span();
    }
    return instance.binding.isNull() ? NO_SPAN : instance.binding.declaredType().span();
}

// The product of the index ranges of the process's unbound-parameter levels
// (laid out by compileTypes), saturated.
int64_t Compiler::instancesOf(const instancedef_t& process) const {
    // Walks down the first-child chain one level per unbound parameter, multiplying each level's
    // index count: levels over 0..3 and 0..1 give 4 * 2 = 8. A missing symbol, or a chain that
    // ends early, stops the product there.
    Symbol* level = root_->lookup(process.binding);
    int64_t instances = 1;
    for (int32_t k = 0; k < process.unboundCount && level != nullptr; ++k) {
        instances = model_limits::saturatedMultiplyAdd(instances,
                                                       elementCount(level->getArrayLower(), level->getArrayUpper()), 0);
        level = level->getFirstChild();
    }
    return instances;
}

// The number of processes the system line makes.
void Compiler::requireProcessRoom() {
    // The running total is checked after each process, so the refusal points at the instance whose
    // repetitions first cross the limit.
    int64_t total = 0;
    for (const instancedef_t& process : parsed_->processList()) {
        total = model_limits::saturatedMultiplyAdd(1, instancesOf(process), total);
        if (total > limits_.processes) {
            refuseAt(model_limits::tooManyProcesses(total, limits_.processes), instanceSpan(process));
        }
    }
}

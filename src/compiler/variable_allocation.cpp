// Variable allocation and initial values: compile-time evaluation of
// initialisers into the two initial-value queues, and the walk that turns
// each leaf of a layout subtree into the run-time variable its type asks for
// (constant, state, meta or double variable, clock, channel, packed boolean
// array), consuming the queued values in the same leaf order.
#include "compiler/compiler.h"

#include "compiler/scratch_code.h"
#include "runtime/channel_table.h"
#include "runtime/element_name.h"
#include "runtime/process.h"
#include "runtime/runtime_errors.h"

#include <algorithm>

using namespace VESK;

namespace {

bool isConstantType(const type_t& type) { return type.hasKind(NK_CONSTANT); }
bool isMetaType(const type_t& type) { return type.hasKind(NK_META); }

}  // namespace

// Compiles e into scratch code ending in a halt, runs it with no state and collects the integer
// results and all double results. With reference set, e is compiled as a designator, and the
// answer says whether it named a node. The scratch code's variables are kept only in that case.
// Otherwise isDoubleValued picks between the double and the integer emitter.
bool Compiler::evaluateValues(const expression_t& e, std::vector<int32_t>& ints, std::vector<double>& doubles,
                              bool reference) {
    ScratchCode scratch(*this, dynamicTemplate_);
    const CodePosition pos{static_cast<int32_t>(e.span().start), static_cast<int32_t>(e.span().end)};
    Symbol* target = nullptr;
    if (reference) {
        target = emitExpression(e);
    } else if (isDoubleValued(e)) {
        emitDoubleValue(e, true);
    } else {
        emitValue(e);
    }
    program_->emit(pos, bytecode::kHalt);
    const int32_t top = program_->execute(nullptr, scratch.start());
    ints.clear();
    // Integer results are read from slot 1 up to the top the run answered, so a top of 0 leaves
    // ints empty.
    for (int32_t k = 1; k <= top; ++k) ints.push_back(program_->intResult(k));
    const auto results = program_->doubleResults();
    doubles.assign(results.begin(), results.end());
    if (target != nullptr) scratch.keepVariables();
    return target != nullptr;
}

// Refills both queues with the values for the leaves below s, and compileVariables must consume
// them in the same leaf order. A non-reference without an initialiser gets default values queued
// directly. A reference without one gets a default initialiser, which is evaluated like a written
// one.
void Compiler::evaluateInitialValues(Symbol* s, bool dynamic) {
    intQueue_.reset();
    doubleQueue_.reset();
    expression_t initialiser = s->getInitialiser();
    if (initialiser.isNull() && !s->isReference()) {
        queueDefaultValues(s, 1);
        return;
    }
    if (initialiser.isNull()) initialiser = defaultInitialiser(s);
    std::vector<int32_t> ints;
    std::vector<double> doubles;
    const bool designates = evaluateValues(initialiser, ints, doubles, s->isReference());
    const auto start = static_cast<int32_t>(initialiser.span().start);
    const auto end = static_cast<int32_t>(initialiser.span().end);
    if (s->isReference() && !designates) {
        // A reference bound to a value designates constants made for it.
        const int32_t first = nextVariableId(dynamic);
        // first was read before these additions, so the single queued value is the id of the first
        // constant; e.g. with next id 40 and ints 5 and 6, the constants take 40 and 41 and 40 is
        // queued.
        for (int32_t v : ints) system_->addConstant(v, dynamic);
        for (double d : doubles) system_->addConstantFP(d, dynamic);
        intQueue_.push(first, start, end);
        return;
    }
    // Each queued value carries the initialiser's span, so a later range error points at the
    // initialiser.
    for (int32_t v : ints) intQueue_.push(v, start, end);
    for (double d : doubles) doubleQueue_.push(d, start, end);
}

// Gives s the next id of its list as absolute offset, creates the variables of its whole subtree,
// then records as size the ids consumed; e.g. starting at 10 and ending with next id 13 gives size
// 3. A reference takes a single constant holding the queued value.
bool Compiler::compileVariables(Process* process, const std::string& prefix, Symbol* s, bool dynamic) {
    const std::string fullName = prefix + s->getName();
    s->setAbsoluteOffset(nextVariableId(dynamic));
    bool state = false;
    if (s->isReference()) {
        Variable* v = system_->addConstant(intQueue_.next().value, dynamic);
        addToProcessLists(process, s, v, dynamic);
    } else {
        state = compileLeaf(process, fullName, s, dynamic);
    }
    s->setSize(nextVariableId(dynamic) - s->getAbsoluteOffset());
    // Inside a process the answer is false, so only declarations outside any process report a
    // state variable to the caller.
    return process == nullptr && state;
}

// One Symbol that is no reference, by its declared type. An element of a
// run of array elements (run not null) is named by the run, not fullName.
bool Compiler::compileLeaf(Process* process, const std::string& fullName, Symbol* s, bool dynamic, ElementRun* run) {
    const type_t& type = s->getType();
    if (type.hasKind(NK_CLOCK)) {
        // Clock initial values come from the double queue, not the integer queue.
        const double initial = doubleQueue_.next().value;
        Variable* clock = system_->addClock(leafName(fullName, run), initial, dynamic);
        if (type.hasKind(NK_HYBRID)) clock->setHybrid(true);
        // A single clock starting away from zero sets the system-wide flag.
        if (initial != 0.0) system_->flags.nonZeroClockStart = true;
        if (process != nullptr) process->clocks.push_back(clock);
        // The clock just added is the last one, hence the count minus one.
        scalarsets_.noteClock(system_->getClockCount() - 1);
        // A clock reports state unless it is outside a run and named "t(0)".
        return run != nullptr || fullName != "t(0)";
    }
    if (type.hasKind(NK_CHANNEL)) {
        // Inside a run the channel is named through the run by the id it is about to take, which
        // the constant added below then occupies.
        const std::string name = run != nullptr ? run->nameOf(nextVariableId(dynamic)) : fullName;
        const int32_t channel = addChannel(type.hasKind(NK_URGENT), type.hasKind(NK_BROADCAST), name);
        // The channel's variable is a constant holding the number addChannel answered; channels
        // never report state.
        system_->addConstant(channel, dynamic);
        return false;
    }
    if (type.hasKind(NK_DOUBLE)) {
        const double value = doubleQueue_.next().value;
        // Constant doubles become FP constants and report no state.
        if (isConstantType(type)) {
            system_->addConstantFP(value, dynamic);
            return false;
        }
        Variable* v = isMetaType(type) ? system_->addSystemMetaFPVariable(leafName(fullName, run), value, dynamic)
                                       : system_->addFPVariable(leafName(fullName, run), value, dynamic);
        // Only dynamically compiled processes list their double variables.
        if (process != nullptr && dynamic) process->doubleVariables.push_back(v);
        return !isMetaType(type);
    }
    if (type.hasKind(NK_INT) || type.hasKind(NK_SCALAR)) {
        return compileInteger(process, leafName(fullName, run), s, dynamic, false);
    }
    if (type.hasKind(NK_BOOL)) return compileInteger(process, leafName(fullName, run), s, dynamic, true);
    // Fields are compiled in order with the record's name and a dot as prefix; the record reports
    // state when any field does.
    if (type.hasKind(NK_RECORD)) {
        bool state = false;
        for (Symbol* child = s->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
            state |= compileVariables(process, fullName + ".", child, dynamic);
        }
        return state;
    }
    if (type.hasKind(NK_ARRAY)) {
        const type_t element = type.elementType();
        // Arrays of non-constant booleans are packed into bit variables; every other array is
        // compiled element by element.
        if (element.hasKind(NK_BOOL) && !element.isFullyConstant()) {
            return compilePackedBooleans(process, fullName, s, dynamic);
        }
        return compileArray(process, fullName, s, dynamic);
    }
    if (type.hasKind(NK_LOCATION)) {
        compileLocation(s, dynamic, process);
        return false;
    }
    if (type.hasKind(NK_FUNCTION)) {
        compileFunction(s, dynamic);
        return false;
    }
    // Any other kind takes no variable and reports no state.
    return false;
}

// Consumes exactly one queued value. Booleans get range 0..1. Other integers take the element
// bounds of s, and an initial value outside them is an error at the initialiser's span. Only plain
// state variables report state and are registered with the scalarset tracking. Constants are never
// added to the process lists.
bool Compiler::compileInteger(Process* process, VariableName name, Symbol* s, bool dynamic, bool boolean) {
    const type_t& type = s->getType();
    const auto entry = intQueue_.next();
    int32_t value = entry.value;
    int32_t lower = 0;
    int32_t upper = 1;
    if (boolean) {
        // E.g. a queued 5 becomes 1.
        value = value != 0 ? 1 : 0;
    } else {
        std::tie(lower, upper) = elementBoundsOf(s);
        if (value < lower || value > upper) throw CompileError("$Initial_value_out_of_range", entry.start, entry.end);
    }
    if (isConstantType(type)) {
        system_->addConstant(value, dynamic);
        return false;
    }
    if (isMetaType(type)) {
        Variable* v = system_->addSystemMetaVariable(std::move(name), lower, upper, value, dynamic);
        addToProcessLists(process, s, v, dynamic);
        return false;
    }
    Variable* v = system_->addStateVariable(std::move(name), lower, upper, value, dynamic);
    scalarsets_.addVariable(type, v);
    addToProcessLists(process, s, v, dynamic);
    return true;
}

// Takes one queued value per element, from lower to upper bound, as bits, and creates one bit
// variable per element, meta or plain by the element type. Dynamic processes list them as state
// variables. Only plain bits are registered with the scalarsets, each under its own index. The
// answer is always true.
bool Compiler::compilePackedBooleans(Process* process, const std::string& fullName, Symbol* s, bool dynamic) {
    const int32_t from = s->getArrayLower();
    const int32_t to = s->getArrayUpper();
    requireOrderedArrayBounds(*s);
    std::vector<bool> bits;
    // The 64-bit counter keeps i <= to from overflowing when to is the largest int32 value.
    for (int64_t i = from; i <= to; ++i) bits.push_back(intQueue_.next().value != 0);
    const type_t element = s->getType().elementType();
    const bool meta = isMetaType(element);
    const std::vector<Variable*> variables = meta ? system_->addMetaBitVariables(fullName, from, bits)
                                                  : system_->addBitVariables(fullName, from, bits);
    if (process != nullptr && dynamic) {
        for (Variable* v : variables) process->stateVariables.push_back(v);
    }
    if (!meta) {
        scalarsets_.enterScope(s->getType().indexType());
        for (int32_t i = from; i <= to; ++i) {
            scalarsets_.pushIndex(i);
            scalarsets_.addVariable(element, variables[static_cast<size_t>(i - from)]);
            scalarsets_.popIndex();
            // Breaking at the last index keeps the int32 counter from stepping past to when to is
            // the largest int32 value.
            if (i == to) break;
        }
        scalarsets_.leaveScope();
    }
    return true;
}

// Compiles each index from lower to upper bound against the one element node, whose offset is
// rewritten for every element. Elements that are single variables go through compileElement and
// share one run; others are compiled recursively with the index in their name. The array reports
// state when any element does.
bool Compiler::compileArray(Process* process, const std::string& fullName, Symbol* s, bool dynamic) {
    const int32_t from = s->getArrayLower();
    const int32_t to = s->getArrayUpper();
    requireOrderedArrayBounds(*s);
    bool state = false;
    Symbol* element = s->getFirstChild();
    // Elements that are single variables share one name record.
    base::ObjectRef<ElementRun> run;
    // The run starts at the next id, where compileElement will place the first element.
    if (isSingleVariable(*element)) run = new ElementRun(fullName, from, nextVariableId(dynamic), true);
    repeatingElement(element, [&] {
        scalarsets_.enterScope(s->getType().indexType());
        // The 64-bit counter keeps the loop from overflowing when to is the largest int32 value.
        for (int64_t i = from; i <= to; ++i) {
            const auto index = static_cast<int32_t>(i);
            scalarsets_.pushIndex(index);
            state |= run ? compileElement(process, run.get(), element, dynamic)
                         : compileVariables(process, elementName(fullName, index), element, dynamic);
            scalarsets_.popIndex();
        }
        scalarsets_.leaveScope();
    });
    // Each element set the element node's offset to its own; the node
    // describes every element, at offset 0 of the array.
    s->getFirstChild()->setOffset(0);
    return state;
}

// One element of a run: compileVariables for an element that is a single
// variable, named by the run.
bool Compiler::compileElement(Process* process, ElementRun* run, Symbol* element, bool dynamic) {
    // Places the element at the next id and requires it to take exactly one; e.g. at id 20 the
    // next id afterwards must be 21, else Bug is thrown. The empty full name leaves the naming to
    // the run.
    const int32_t id = nextVariableId(dynamic);
    element->setAbsoluteOffset(id);
    const bool state = compileLeaf(process, std::string(), element, dynamic, run);
    if (nextVariableId(dynamic) != id + 1) throw Bug("An array element took other than one variable");
    element->setSize(1);
    return process == nullptr && state;
}

// True only for a non-reference node without children of a kind that compileLeaf turns into
// exactly one variable or constant.
bool Compiler::isSingleVariable(const Symbol& element) {
    if (element.isReference() || element.getFirstChild() != nullptr) return false;
    const type_t& type = element.getType();
    return type.hasKind(NK_CLOCK) || type.hasKind(NK_CHANNEL) || type.hasKind(NK_DOUBLE) || type.hasKind(NK_INT) ||
           type.hasKind(NK_SCALAR) || type.hasKind(NK_BOOL);
}

// With a run, the run itself names the variable; otherwise the plain full name does.
VariableName Compiler::leafName(const std::string& fullName, ElementRun* run) {
    return run != nullptr ? VariableName(run) : VariableName(fullName);
}

// Equal bounds pass and give a one-element array; e.g. bounds [3,2] throw at the type's span.
void Compiler::requireOrderedArrayBounds(const Symbol& symbol) {
    if (symbol.getArrayLower() <= symbol.getArrayUpper()) return;
    const textspan_t& span = symbol.getType().span();
    throw CompileError("$Upper_bound_must_be_larger_than_lower_bound", static_cast<int32_t>(span.start),
                       static_cast<int32_t>(span.end));
}

// Only dynamically compiled processes keep these lists; parameters go to parameterVariables,
// everything else to stateVariables.
void Compiler::addToProcessLists(Process* process, Symbol* s, Variable* variable, bool dynamic) {
    if (process == nullptr || !dynamic) return;
    (s->isParameter() ? process->parameterVariables : process->stateVariables).push_back(variable);
}

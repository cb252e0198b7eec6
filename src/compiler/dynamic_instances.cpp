// Instances of dynamic templates, spawned while a run is simulated.
//
// An instance is compiled the first time one is needed and recycled after it
// exits: the concrete state's instance record of the template (live count,
// the processes with the live ones first, the process numbers of the live
// ones) keeps every process compiled for it, and a spawn takes the first one
// past the live ones before it compiles another. A new instance appends its
// variables, clocks and location slot to the System, and the spawning state
// grows to the System's new sizes. Every spawn, new or recycled, starts the
// instance afresh: initial values, the arguments in its parameters, its
// initial location.
//
// Constant parameters, and values computed at compile time from parameters
// (initialisers, ranges and sizes), are fixed when an instance is compiled:
// an instance of such a template is recycled only for a spawn with the
// arguments it was compiled with, and other arguments compile another one.
//
// Code compiled for an instance has ids of the System's instance range built
// in, which nothing registered later moves (see the layout in system.h); the
// instance's hidden variables, temporaries and return slots are instance
// variables too, so a spawn never changes the static part of the running
// state.
//
// The layout node of each compiled instance is kept, so that member
// expressions that code compiled later asks of the template (quantifiers with
// member access in a later query or in a later instance's labels) are
// compiled for the instances that already exist.
#include "compiler/compiler.h"

#include "model/system.h"
#include "runtime/clock_variable.h"
#include "runtime/concrete_state.h"
#include "runtime/fp_variable.h"
#include "runtime/location.h"
#include "runtime/process.h"
#include "runtime/runtime_errors.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

using namespace VESK;

namespace {

// Sets the compiler's dynamic-template mode and the current Symbol for one
// instance compile and restores both, also when the compile throws.
class DynamicCompileScope {
public:
    DynamicCompileScope(bool& flag, Compiler& compiler)
        : flag_(flag), compiler_(compiler), symbol_(compiler.getCurrentSymbol()) {
        flag_ = true;
    }
    ~DynamicCompileScope() {
        flag_ = false;
        compiler_.setCurrentSymbol(symbol_);
    }
    DynamicCompileScope(const DynamicCompileScope&) = delete;
    DynamicCompileScope& operator=(const DynamicCompileScope&) = delete;

private:
    bool& flag_;
    Compiler& compiler_;
    Symbol* symbol_;
};

void growOrFail(ExtensibleIntArray& array, int32_t size) {
    if (array.size() < size && !array.grow(size - array.size())) {
        throw Bug("Failed to allocate space for extended variable vector");
    }
}

void growOrFail(ExtensibleDoubleArray& array, int32_t size) {
    if (array.size() < size && !array.grow(size - array.size())) {
        throw Bug("Failed to allocate space for extended variable vector");
    }
}

// New clocks start at 0.0 after the old values; the extra-clock count grows.
void growClocks(ClockValues& clocks, int32_t total) {
    if (clocks.totalCount >= total) return;
    void* p = std::calloc(static_cast<size_t>(total), sizeof(double));
    if (p == nullptr) throw std::bad_alloc();
    auto* values = static_cast<double*>(p);
    std::memcpy(values, clocks.values, sizeof(double) * static_cast<size_t>(clocks.totalCount));
    std::free(clocks.values);
    clocks.values = values;
    clocks.extraCount += total - clocks.totalCount;
    clocks.totalCount = total;
}

bool mentionsAny(const expression_t& e, const scope_t& names) {
    if (e.isNull()) return false;
    if (e.nodeKind() == NK_IDENTIFIER) {
        for (uint32_t k = 0; k < names.count(); ++k) {
            if (e.binding() == names.entry(k)) return true;
        }
    }
    for (uint32_t k = 0; k < e.operandCount(); ++k) {
        if (mentionsAny(e.operandAt(k), names)) return true;
    }
    return false;
}

// Whether compile-time values of the template's instances depend on the
// parameters: a parameter is constant, a range or size depends on a name, or
// an initialiser of a local mentions a parameter.
bool argumentSensitive(const templatedef_t& t) {
    if (t.parameters.isNull() || t.parameters.count() == 0) return false;
    if (!t.restricted.empty()) return true;
    for (uint32_t k = 0; k < t.parameters.count(); ++k) {
        if (t.parameters.entry(k).declaredType().hasKind(NK_CONSTANT)) return true;
    }
    for (const variabledef_t& v : t.declarations.variables) {
        if (mentionsAny(v.initialiser, t.parameters)) return true;
    }
    return false;
}

}  // namespace

templatedef_t& Compiler::dynamicTemplateAt(int32_t dynamicTemplate) const {
    if (dynamicTemplate < 0 || static_cast<size_t>(dynamicTemplate) >= system_->dynamicTemplates.size()) {
        throw Bug("No dynamic template " + std::to_string(dynamicTemplate));
    }
    return *system_->dynamicTemplates[static_cast<size_t>(dynamicTemplate)];
}

int32_t Compiler::parameterCount(int32_t dynamicTemplate) {
    const templatedef_t& t = dynamicTemplateAt(dynamicTemplate);
    return t.parameters.isNull() ? 0 : static_cast<int32_t>(t.parameters.count());
}

int32_t Compiler::spawnProcess(int32_t dynamicTemplate, std::span<const int32_t> arguments, PublicState& state) {
    ConcreteState* concrete = state.asConcrete();
    if (concrete == nullptr) throw Bug("Spawn on a state that is not concrete");
    templatedef_t& t = dynamicTemplateAt(dynamicTemplate);
    checkArguments(t, arguments);
    DynamicInstances& record = instanceRecord(*concrete, dynamicTemplate);
    ProcessRef process = pooledInstance(t, record, arguments);
    if (!process) {
        process = compileDynamicInstance(t, arguments);
        // Live instances come first: the new one goes before the exited ones.
        const auto live = static_cast<size_t>(record.liveCount);
        record.processes.push_back(process);
        if (record.processes.size() - 1 != live) {
            std::swap(record.processes[live], record.processes.back());
            record.processes.back()->poolPosition = static_cast<int32_t>(record.processes.size() - 1);
        }
    }
    completeMemberExpressions();
    fitState(*concrete, *process);
    process->poolPosition = record.liveCount;
    record.slots.push_back(process->getNumber());
    ++record.liveCount;
    startInstance(t, *concrete, *process, arguments);
    return process->getNumber();
}

// The first exited instance of the record that serves these arguments, moved
// to the position after the live ones; null when none does.
ProcessRef Compiler::pooledInstance(const templatedef_t& t, DynamicInstances& record,
                                    std::span<const int32_t> arguments) {
    const auto live = static_cast<size_t>(record.liveCount);
    if (live >= record.processes.size()) return ProcessRef();
    if (!argumentSensitive(t)) return record.processes[live];
    for (size_t k = live; k < record.processes.size(); ++k) {
        const auto compiled = compiledArguments_.find(record.processes[k].get());
        if (compiled == compiledArguments_.end() ||
            !std::equal(arguments.begin(), arguments.end(), compiled->second.begin(), compiled->second.end())) {
            continue;
        }
        std::swap(record.processes[k], record.processes[live]);
        record.processes[k]->poolPosition = static_cast<int32_t>(k);
        return record.processes[live];
    }
    return ProcessRef();
}

// A state that carries no records yet gets its own, one per dynamic template.
DynamicInstances& Compiler::instanceRecord(ConcreteState& state, int32_t dynamicTemplate) {
    std::vector<DynamicInstances>* records = state.getInstances();
    if (records == nullptr) {
        state.setInstances(new std::vector<DynamicInstances>(system_->dynamicTemplates.size()), true);
        records = state.getInstances();
    }
    if (records->size() <= static_cast<size_t>(dynamicTemplate)) records->resize(system_->dynamicTemplates.size());
    return (*records)[static_cast<size_t>(dynamicTemplate)];
}

ProcessRef Compiler::compileDynamicInstance(templatedef_t& t, std::span<const int32_t> arguments) {
    DynamicCompileScope scope(dynamicTemplate_, *this);
    Symbol* node = root_->layoutProcess(&t);
    setCurrentSymbol(node);
    std::vector<int32_t> values(arguments.begin(), arguments.end());
    if (!t.parameters.isNull() && values.size() > t.parameters.count()) values.resize(t.parameters.count());
    ProcessRef process;
    try {
        process = compileProcess(t.binding.name(), node, values, true);
        if (!process) throw Bug("No process compiled for dynamic template " + t.binding.name());
        process->slot = process->getNumber();
        instanceNodes_.emplace_back(process.get(), node);
        compiledArguments_[process.get()] = std::vector<int32_t>(arguments.begin(), arguments.end());
        compileMemberExpressions(*process, node);
    } catch (const CannotEvaluateExpression& e) {
        currentDynamicProcess_ = nullptr;
        const auto [start, end] = e.getPosition();
        throw CompileError(e.what(), start, end);
    } catch (...) {
        currentDynamicProcess_ = nullptr;
        throw;
    }
    setCurrentSymbol(node->getParent());
    process->finalise(*system_, false, true);
    currentDynamicProcess_ = nullptr;
    return process;
}

// The template's member expressions that the process has not compiled yet,
// in list order, with the process's layout node current.
void Compiler::compileMemberExpressions(Process& process, Symbol* node) {
    const templatedef_t& t = dynamicTemplateAt(process.dynamicTemplateIndex);
    if (process.memberExpressions.size() >= t.compilerExpressions.size()) return;
    Symbol* const previous = current_;
    setCurrentSymbol(node);
    const bool wasDynamic = dynamicTemplate_;
    dynamicTemplate_ = true;
    try {
        // The list may grow while its entries are compiled: index, do not iterate.
        for (size_t k = process.memberExpressions.size(); k < t.compilerExpressions.size(); ++k) {
            process.memberExpressions.push_back(compileExpression(t.compilerExpressions[k]));
        }
    } catch (...) {
        dynamicTemplate_ = wasDynamic;
        setCurrentSymbol(previous);
        throw;
    }
    dynamicTemplate_ = wasDynamic;
    setCurrentSymbol(previous);
}

void Compiler::completeMemberExpressions() {
    for (size_t k = 0; k < instanceNodes_.size(); ++k) {
        compileMemberExpressions(*instanceNodes_[k].first, instanceNodes_[k].second);
    }
}

// Grows the state to the System's sizes: the variable words and floats of
// every compiled instance, the clocks, one location slot per process. The
// static part must be the System's: instance words and clocks follow it.
void Compiler::fitState(ConcreteState& state, const Process& process) {
    if (state.getVariableArray().fixed != system_->getStateWords() ||
        state.getFloatArray().fixed != system_->getStaticFloats() ||
        state.getClockValues().clockCount != system_->getClockCount()) {
        throw Bug("A spawn on a state whose static part is not the System's");
    }
    growOrFail(state.getVariableArray(), system_->getStateWords() + system_->getDynamicStateWords());
    growOrFail(state.getFloatArray(), system_->getStaticFloats() + system_->getDynamicFloats());
    ClockValues& clocks = state.getClockValues();
    growClocks(clocks, clocks.clockCount + system_->getExtraClockCount());
    const int32_t slots = process.getNumber() + 1;
    if (state.getSlotCount() < slots && !state.growLocationVector(slots - state.getSlotCount())) {
        throw Bug("Failed to allocate space for extended location vector");
    }
}

// A value outside the range of its parameter's type is a fault of the running
// model, found before anything is compiled or the state or the record change.
void Compiler::checkArguments(const templatedef_t& t, std::span<const int32_t> arguments) {
    const size_t n = t.parameters.isNull() ? 0 : std::min<size_t>(arguments.size(), t.parameters.count());
    for (size_t k = 0; k < n; ++k) {
        const binding_t& parameter = t.parameters.entry(static_cast<uint32_t>(k));
        const type_t type = parameter.declaredType();
        if (!type.hasKind(NK_INT) && !type.hasKind(NK_SCALAR)) continue;
        const auto [lower, upper] = integerBounds(type, type.hasKind(NK_CONSTANT));
        if (arguments[k] < lower || arguments[k] > upper) {
            throw CannotEvaluateExpression("Assignment of value '" + std::to_string(arguments[k]) + "' to variable '" +
                                               t.binding.name() + "." + parameter.name() + "' is out of range",
                                           0, kWholeText);
        }
    }
}

// Parameters that are no constants have a variable each, in parameter order;
// constant ones hold the value the instance was compiled with.
void Compiler::startInstance(const templatedef_t& t, ConcreteState& state, Process& process,
                             std::span<const int32_t> arguments) {
    for (Variable* v : process.stateVariables) v->setInitialValue(state, v->getInitialValue());
    const size_t n = t.parameters.isNull() ? 0 : std::min<size_t>(arguments.size(), t.parameters.count());
    size_t next = 0;
    for (size_t k = 0; k < n && next < process.parameterVariables.size(); ++k) {
        if (t.parameters.entry(static_cast<uint32_t>(k)).declaredType().hasKind(NK_CONSTANT)) continue;
        process.parameterVariables[next++]->setInitialValue(state, arguments[k]);
    }
    for (Variable* c : process.clocks) {
        c->setInitialDoubleValue(state, static_cast<ClockVariable*>(c)->getInitialDoubleValue());
    }
    for (Variable* d : process.doubleVariables) {
        if (auto* fp = dynamic_cast<FPVariable*>(d)) d->setInitialDoubleValue(state, fp->getInitialDoubleValue());
    }
    state.setLocation(process.getNumber(), process.getInitialLocation());
}

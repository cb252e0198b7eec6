/*
 * Registers the compiled model's variables, clocks, processes and system-wide updates, keeping the
 * role id lists and the word, float and clock counts in step. It also lends out symbolic states
 * from a pool that the System owns. Every registration passes through addVariable, which empties
 * the pool first, so no pooled state keeps an outdated shape. Instance storage follows the static
 * part, so taking a static word, float or ordinary clock moves every instance index up by one
 * through the shift helpers. The checkers' "#time" and "#tau" clocks can only be removed while
 * each is still the last static variable.
 */
#include "runtime/system.h"

#include "runtime/bit_variables.h"
#include "runtime/clock_variable.h"
#include "runtime/comma_expression.h"
#include "runtime/constant_variables.h"
#include "runtime/fp_variable.h"
#include "runtime/increment_variable.h"
#include "runtime/location_variable.h"
#include "runtime/runtime_errors.h"
#include "runtime/state_variables.h"
#include "runtime/symbolic_state.h"
#include "runtime/system_meta_variables.h"

#include "runtime/channel_table.h"

#include <boost/format.hpp>

#include <algorithm>
#include <climits>

System::System() = default;

// Deletes the pooled states, which the System owns.
System::~System() { drainFreeStatePool(); }

void System::accept(ModelVisitor& visitor) {
    // Only the static processes are visited, and they come before the System itself.
    for (const ProcessRef& process : processes_) process->accept(visitor);
    visitor.visitSystem(this);
}

// --- registration ----------------------------------------------------------------------

Variable* System::addVariable(Variable* variable, bool dynamic) {
    // The pool is drained for every registration, constants included, so a pooled state never has
    // an older shape.
    drainFreeStatePool();
    // Taken before the limit check, so the new variable is released if the throw happens.
    VariableRef hold(variable);
    // Static ids must stay below kInstanceIdBase, where the instance range starts.
    if (!dynamic && getStaticVariableCount() >= kInstanceIdBase) {
        throw RuntimeError("The model has too many variables");
    }
    const int32_t id = nextVariableId(dynamic);
    variable->setId(id);
    variable->reads.insert(id);
    if (dynamic) {
        variable->setDynamic(true);
        dynamicVariables_.push_back(hold);
    } else {
        variables_.push_back(hold);
    }
    return variable;
}

// Instance words follow the static ones. With 3 static words and an instance variable at word 3, a
// new static word takes word 3 and the instance variable moves to word 4.
void System::shiftInstanceWords(int32_t delta) {
    for (int32_t id : dynamicStateVariableIds_) {
        auto* v = static_cast<StateVariable*>(getVariable(id));
        v->setIndex(v->getIndex() + delta);
    }
}

void System::shiftInstanceFloats(int32_t delta) {
    for (int32_t id : dynamicFloatIds_) {
        auto* v = static_cast<FPVariable*>(getVariable(id));
        v->setIndex(v->getIndex() + delta);
    }
}

void System::shiftExtraClockIndices(int32_t delta) {
    for (int32_t id : extraClocks_) {
        auto* clock = static_cast<ClockVariable*>(getVariable(id));
        clock->setIndex(clock->getIndex() + delta);
    }
}

Variable* System::addConstant(int32_t value, bool dynamic) {
    return addVariable(new ConstantVariable(value, dynamic), dynamic);
}

Variable* System::addConstantFP(double value, bool dynamic) {
    return addVariable(new ConstantFPVariable(value), dynamic);
}

Variable* System::addLocationVariable(int32_t process, Location* location, bool dynamic) {
    return addVariable(new LocationVariable(location->getName(), process, location), dynamic);
}

Variable* System::addSystemMetaVariable(VariableName name, int32_t min, int32_t max, int32_t value, bool dynamic) {
    Variable* v = addVariable(new SystemMetaVariable(value, min, max, std::move(name)), dynamic);
    systemMetaIds_.push_back(v->getId());
    return v;
}

Variable* System::addSystemMetaFPVariable(VariableName name, double value, bool dynamic) {
    return addVariable(new SystemMetaFPVariable(value, std::move(name)), dynamic);
}

Variable* System::addStateMetaVariable(VariableName name, int32_t min, int32_t max, int32_t value) {
    Variable* v = addVariable(new StateMetaVariable(value, min, max, std::move(name), metaWords_), false);
    ++metaWords_;
    stateMetaIds_.push_back(v->getId());
    initialisation_.push_back(v->getId());
    return v;
}

Variable* System::addStateVariable(VariableName name, int32_t min, int32_t max, int32_t value, bool dynamic) {
    // A static variable takes word stateWords_, which is the first instance word, so
    // shiftInstanceWords moves the instances up before the count grows. An instance variable takes
    // the word after all existing words.
    const int32_t word = dynamic ? stateWords_ + dynamicStateWords_ : stateWords_;
    Variable* v = addVariable(new StateVariable(value, min, max, std::move(name), word), dynamic);
    if (dynamic) {
        ++dynamicStateWords_;
        dynamicStateVariableIds_.push_back(v->getId());
        dynamicInitialisation_.push_back(v->getId());
    } else {
        shiftInstanceWords(1);
        ++stateWords_;
        stateVariableIds_.push_back(v->getId());
        initialisation_.push_back(v->getId());
    }
    return v;
}

Variable* System::addFPVariable(VariableName name, double value, bool dynamic) {
    // Uses the same layout as the state words, applied to the float array.
    const int32_t index = dynamic ? staticFloats_ + dynamicFloats_ : staticFloats_;
    Variable* v = addVariable(new FPVariable(value, std::move(name), index), dynamic);
    if (dynamic) {
        ++dynamicFloats_;
        dynamicFloatIds_.push_back(v->getId());
        dynamicInitialisation_.push_back(v->getId());
    } else {
        shiftInstanceFloats(1);
        ++staticFloats_;
        floatIds_.push_back(v->getId());
        initialisation_.push_back(v->getId());
    }
    return v;
}

Variable* System::addClock(VariableName name, double initialValue, bool extra) {
    // An ordinary clock gets the next ordinary index, after the reference clock 0. Extra clocks
    // follow all ordinary ones and move up when an ordinary clock is added.
    const int32_t index = extra ? getClockCount() + getExtraClockCount() : getClockCount();
    if (!extra) shiftExtraClockIndices(1);
    Variable* v = addVariable(new ClockVariable(std::move(name), index, initialValue), extra);
    (extra ? extraClocks_ : clocks_).push_back(v->getId());
    return v;
}

std::vector<Variable*> System::addBitVariables(std::string name, int32_t firstIndex, const std::vector<bool>& values) {
    std::vector<Variable*> result;
    // One run names all the bits; it is built with the id that the first bit is about to take.
    const base::ObjectRef<ElementRun> run(new ElementRun(std::move(name), firstIndex, nextVariableId(false), false));
    for (size_t i = 0; i < values.size(); ++i) {
        // Bits are packed 32 to a word: a new word opens at each multiple of 32, and each bit goes
        // into the word just opened (stateWords_ - 1). For example, 40 values fill bits 0-31 of
        // word w and bits 0-7 of word w + 1. An empty vector opens no word.
        const auto bit = static_cast<int32_t>(i % 32);
        if (bit == 0) {
            shiftInstanceWords(1);
            ++stateWords_;
        }
        Variable* v = addVariable(
            new StateBitVariable(VariableName(run.get()), bit, values[i] ? 1 : 0, stateWords_ - 1), false);
        stateVariableIds_.push_back(v->getId());
        initialisation_.push_back(v->getId());
        result.push_back(v);
    }
    return result;
}

std::vector<Variable*> System::addMetaBitVariables(std::string name, int32_t firstIndex,
                                                   const std::vector<bool>& values) {
    std::vector<Variable*> result;
    const base::ObjectRef<ElementRun> run(new ElementRun(std::move(name), firstIndex, nextVariableId(false), false));
    for (size_t i = 0; i < values.size(); ++i) {
        // Meta bits are not packed: each one is a system meta variable of its own, ranging over
        // 0..1.
        result.push_back(addSystemMetaVariable(VariableName(run.get()), 0, 1, values[i] ? 1 : 0, false));
    }
    return result;
}

Variable* System::addProcess(const ProcessRef& process, bool dynamic) {
    // Instance processes are numbered after all static ones; the returned constant holds the
    // number.
    const int32_t number = dynamic ? getProcessCount() + getDynamicProcessCount() : getProcessCount();
    process->setNumber(number);
    (dynamic ? dynamicProcesses_ : processes_).push_back(process);
    return addConstant(number, dynamic);
}

void System::chainUpdate(ExpressionRef& slot, const ExpressionRef& update) {
    // The first update is stored as is. Each later one wraps the chain so far as the left operand
    // of a comma expression, so updates run in the order they were added.
    if (!slot) {
        slot = update;
    } else {
        slot = ExpressionRef(new CommaExpression(slot, update));
    }
}

void System::addGlobalUpdate(const ExpressionRef& update) { chainUpdate(globalUpdate_, update); }

void System::addStepUpdate(const ExpressionRef& update) { chainUpdate(stepUpdate_, update); }

// The variables from `from` to the end of its range go, and their ids leave
// the role lists, so that a later variable with a reused id is listed once.
// The clock lists are left: the time and tau clocks leave them by their own
// operations, and no other clock is ever removed.
void System::eraseVariables(int32_t from) {
    const bool dynamic = from >= kInstanceIdBase;
    std::vector<VariableRef>& list = dynamic ? dynamicVariables_ : variables_;
    const auto first = static_cast<size_t>(dynamic ? from - kInstanceIdBase : from);
    // A start past the end of the list removes nothing.
    if (first >= list.size()) return;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(first), list.end());
    // In the static range, only ids from 'from' up to kInstanceIdBase go. For example, from 10
    // removes static ids 10, 11, ... but no instance id.
    auto gone = [&](int32_t id) { return id >= from && (dynamic || id < kInstanceIdBase); };
    for (std::vector<int32_t>* ids : {&stateVariableIds_, &dynamicStateVariableIds_, &stateMetaIds_, &systemMetaIds_,
                                      &initialisation_, &dynamicInitialisation_, &floatIds_, &dynamicFloatIds_}) {
        std::erase_if(*ids, gone);
    }
}

void System::removeVariablesFrom(int32_t id) {
    drainFreeStatePool();
    // A negative id is clamped to 0, which removes every static variable.
    eraseVariables(std::max(id, 0));
}

// --- channel priorities --------------------------------------------------------------------

void System::setChannelPriority(const std::vector<int32_t>& higher, const std::vector<int32_t>& lower) {
    // A dimension of 0 means the relation is not made yet. It is then sized to the channel count
    // at that moment.
    if (priorities_.getDimension() == 0) priorities_ = ChannelPriorities(getChannelCount());
    priorities_.setChannelPriority(higher, lower);
}

void System::closePriorities(const std::vector<bool>& mentioned) {
    if (priorities_.getDimension() == 0) priorities_ = ChannelPriorities(getChannelCount());
    priorities_.closePriorities(mentioned);
}

bool System::checkPriorities(std::string& message) {
    if (priorities_.getDimension() == 0) priorities_ = ChannelPriorities(getChannelCount());
    return priorities_.checkPriorities(message);
}

bool System::hasPriority(int32_t a, int32_t b) const {
    const int32_t dim = priorities_.getDimension();
    // A channel number outside the relation outranks nothing and is outranked by nothing.
    return a >= 0 && b >= 0 && a < dim && b < dim && priorities_.outranks(a, b);
}

// --- special variables -----------------------------------------------------------------------

Variable* System::lastStaticVariable() const { return variables_.empty() ? nullptr : variables_.back().get(); }

bool System::lastStaticIs(const char* name) const {
    const Variable* last = lastStaticVariable();
    return last != nullptr && last->hasName(name);
}

Variable* System::addTimeClock() {
    drainFreeStatePool();
    if (!hasTimeClock()) {
        // Records the clock index the new clock gets, before addClock grows the list.
        timeClockPosition_ = getClockCount();
        return addClock("#time", 0.0, false);
    }
    // A second call only returns the existing "#time", which must still be both the last clock and
    // the last static variable.
    if (timeClockPosition_ != getClockCount() - 1 || !lastStaticIs("#time")) {
        throw Bug("Add: #time is not the last variable!");
    }
    return lastStaticVariable();
}

void System::removeTimeClock() {
    drainFreeStatePool();
    if (!hasTimeClock()) return;
    if (timeClockPosition_ != getClockCount() - 1 || !lastStaticIs("#time")) {
        throw Bug("Remove: #time is not the last variable!");
    }
    eraseVariables(getStaticVariableCount() - 1);
    // eraseVariables leaves the clock lists alone, so the clock id is popped here and the extra
    // clocks move back down by one.
    clocks_.pop_back();
    shiftExtraClockIndices(-1);
    timeClockPosition_ = -1;
}

void System::removeTau(int32_t clockCount) {
    drainFreeStatePool();
    // clockCount is the count before "#tau" was added, so "#tau" must be the only clock added
    // since and also the last static variable.
    if (getClockCount() != clockCount + 1 || !lastStaticIs("#tau")) {
        throw Bug("Remove: #tau is not the last variable!");
    }
    eraseVariables(getStaticVariableCount() - 1);
    clocks_.pop_back();
    shiftExtraClockIndices(-1);
}

void System::addDepthVariable() {
    if (findVariable("#depth") != nullptr) return;
    Variable* depth = addStateMetaVariable("#depth", 0, INT32_MAX, 0);
    // The step update increments it, so it counts steps. Because it is looked up by name, a second
    // call adds nothing.
    addStepUpdate(ExpressionRef(new IncrementVariable(depth)));
}

void System::addDistVariable() {
    if (findVariable("#dist") != nullptr) return;
    // Covers the full int range and starts at 0; no update is attached here.
    addStateMetaVariable("#dist", INT32_MIN, INT32_MAX, 0);
}

// --- lookups -------------------------------------------------------------------------------------

Process* System::getProcess(int32_t number) const {
    // There is no range check: numbers at or above the static count index the instance processes.
    if (number < getProcessCount()) return processes_[number].get();
    return dynamicProcesses_[number - getProcessCount()].get();
}

Variable* System::getVariable(int32_t id) const {
    if (id < kInstanceIdBase) return variables_[id].get();
    return dynamicVariables_[id - kInstanceIdBase].get();
}

bool System::hasVariable(int32_t id) const {
    if (id < 0) return false;
    // Each range is checked against its own list, so ids in the gap between the two ranges are
    // absent.
    if (id < kInstanceIdBase) return id < getStaticVariableCount();
    return id - kInstanceIdBase < getDynamicVariableCount();
}

Variable* System::getClockVariable(int32_t position) const {
    // A position is an index into the ordinary list and then the extra list, not a variable id.
    if (position < getClockCount()) return getVariable(clocks_[position]);
    return getVariable(extraClocks_[position - getClockCount()]);
}

std::vector<Variable*> System::getClockVariables() const {
    std::vector<Variable*> result;
    result.reserve(clocks_.size() + extraClocks_.size());
    for (int32_t p = 0; p < getClockCount() + getExtraClockCount(); ++p) result.push_back(getClockVariable(p));
    return result;
}

Variable* System::findVariable(const std::string& name) const {
    // Only static variables are searched, and the first one with that name wins.
    for (const VariableRef& v : variables_) {
        if (v->hasName(name)) return v.get();
    }
    return nullptr;
}

std::set<int32_t> System::collectClocks(const VariableSet& ids) const {
    std::set<int32_t> clocks;
    for (int32_t id : ids) {
        // Ids of removed variables are skipped and non-clock variables are filtered out. The
        // result holds clock indices, not ids.
        if (!hasVariable(id)) continue;
        if (auto* clock = dynamic_cast<ClockVariable*>(getVariable(id))) clocks.insert(clock->getIndex());
    }
    return clocks;
}

void System::finaliseProcesses() {
    // Only the static processes are finalised, each with the clockCopies flag.
    for (const ProcessRef& process : processes_) process->finalise(*this, flags.clockCopies, false);
}

void System::checkHybridClocks() {
    for (const ProcessRef& process : processes_) process->checkHybridClocks(*this);
}

// --- pool ------------------------------------------------------------------------------------------

SymbolicState* System::takeState() {
    // A pooled state comes back with stale contents, which the caller must fill.
    if (pool_.empty()) return new SymbolicState(this);
    SymbolicState* state = pool_.back();
    pool_.pop_back();
    return state;
}

void System::drainFreeStatePool() {
    for (SymbolicState* state : pool_) delete state;
    // Swapping with an empty pool drops the pointers that were just deleted.
    FreeStatePool().swap(pool_);
}

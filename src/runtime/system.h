// The compiled, executable form of one model.
//
// Representation: counted references to the static processes (index = process
// number) and to those of dynamic templates (numbered after the static ones);
// the static variables and the variables of dynamic instances in two lists;
// id lists by role (state, meta, floating-point, clocks, initialisation); word
// and float counts of the state arrays; the model facts the engines consult
// (public flags); the channel priority relation; the system-wide updates run
// before and after the edges' updates of a step; the location table; and the
// pool of free symbolic states, which the System owns together with every
// state in it.
//
// Layout. The static part (the model's variables, then whatever queries and
// checks add: hidden variables, temporaries, "#time", "#tau") and the instance
// part (variables of dynamic instances, compiled while runs spawn them) grow
// independently:
//   ids     static variable k has id k; instance variable k has id
//           kInstanceIdBase + k. An id never changes, so code compiled for an
//           instance stays valid whatever is registered after it.
//   words   a state's variable array holds the static state words, then the
//           instance words; its float array the static floats, then the
//           instance floats; its clock valuation the ordinary clocks (0 the
//           reference clock), then the extra clocks of the instances; its
//           meta array static words only. An instance variable's word, float
//           or clock index follows the static part: when that grows (or an
//           ordinary clock goes), the System renumbers the instance
//           variables. Code has ids built in and reads words and clock
//           indices through the variables, so nothing compiled moves.
//   slots   process numbers and location slots: the static processes, then
//           the instances (queries add no process).
// A state has the shape of the System when it was made or last grown by a
// spawn; a spawn registers instance variables only, so the static part of a
// running state never changes under it.
//
// Every registration that changes the shape of a state (a clock, a state, meta
// or floating-point variable) first drains the pool, so a pooled state always
// has the current dimensions.
#pragma once

#include "runtime/channel_priorities.h"
#include "runtime/expression.h"
#include "runtime/location_table.h"
#include "runtime/model_visitor.h"
#include "runtime/process.h"
#include "runtime/system_flags.h"
#include "runtime/variable.h"

#include "model/expression.h"

#include <cstdint>
#include <deque>
#include <iosfwd>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

class ConcreteState;
class DiscreteState;
class PublicState;
class SymbolicState;
namespace dbm {
class fed_t;
}
namespace VESK {
struct templatedef_t;
}

using FreeStatePool = std::deque<SymbolicState*>;
using VariableRef = base::ObjectRef<Variable>;

struct ProgressMeasure {
    ExpressionRef guard;  // may be null
    ExpressionRef measure;
};

struct GanttRow {
    std::string name;
    std::vector<std::pair<ExpressionRef, ExpressionRef>> entries;  // (predicate, value)
};

class System : public base::Object, public ModelElement {
public:
    System();
    ~System() override;
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    void accept(ModelVisitor& visitor) override;

    // --- registration (the compiler) ------------------------------------------------
    Variable* addVariable(Variable* variable, bool dynamic);
    Variable* addConstant(int32_t value, bool dynamic);
    Variable* addConstantFP(double value, bool dynamic);
    Variable* addLocationVariable(int32_t process, Location* location, bool dynamic);
    Variable* addSystemMetaVariable(VariableName name, int32_t min, int32_t max, int32_t value, bool dynamic);
    Variable* addSystemMetaFPVariable(VariableName name, double value, bool dynamic);
    Variable* addStateMetaVariable(VariableName name, int32_t min, int32_t max, int32_t value);
    Variable* addStateVariable(VariableName name, int32_t min, int32_t max, int32_t value, bool dynamic);
    Variable* addFPVariable(VariableName name, double value, bool dynamic);
    Variable* addClock(VariableName name, double initialValue, bool extra);
    std::vector<Variable*> addBitVariables(std::string name, int32_t firstIndex, const std::vector<bool>& values);
    std::vector<Variable*> addMetaBitVariables(std::string name, int32_t firstIndex, const std::vector<bool>& values);
    Variable* addProcess(const ProcessRef& process, bool dynamic);
    // Throws RuntimeError above the location table's limit.
    void reserveLocations(int64_t count) { locations_.reserve(count); }
    void addGlobalUpdate(const ExpressionRef& update);
    void addStepUpdate(const ExpressionRef& update);
    // Removes the variables from that id to the end of its range (static or
    // instance); the words they had stay unused.
    void removeVariablesFrom(int32_t id);

    // --- channel priorities ----------------------------------------------------------
    // The relation is sized to the channel table on first use.
    void setChannelPriority(const std::vector<int32_t>& higher, const std::vector<int32_t>& lower);
    void closePriorities(const std::vector<bool>& mentioned);
    bool checkPriorities(std::string& message);
    // Whether channel a outranks channel b (0: the default level).
    bool hasPriority(int32_t a, int32_t b) const;
    const ChannelPriorities& getPriorities() const { return priorities_; }
    // Whether the last successful check found a total priority order.
    bool hasTotalPriorityOrder() const { return priorities_.isTotal(); }

    // --- special variables (the checkers) ---------------------------------------------
    Variable* addTimeClock();
    void removeTimeClock();
    bool hasTimeClock() const { return timeClockPosition_ != -1; }
    int32_t getTimeClockPosition() const { return timeClockPosition_; }
    // clockCount: the clock count noted before "#tau" was added.
    void removeTau(int32_t clockCount);
    void addDepthVariable();
    void addDistVariable();

    // --- lookups -------------------------------------------------------------------------
    Process* getProcess(int32_t number) const;
    Variable* getVariable(int32_t id) const;
    // Pre: 0 <= position < clock count + extra clock count.
    Variable* getClockVariable(int32_t position) const;
    // The clock variables by position: ordinary clocks, then extra clocks.
    std::vector<Variable*> getClockVariables() const;
    Variable* findVariable(const std::string& name) const;
    // Whether a variable has that id.
    bool hasVariable(int32_t id) const;
    // The variable lists by id: id k is getStaticVariables()[k] below
    // kInstanceIdBase, else getDynamicVariables()[k - kInstanceIdBase]. The
    // spans move when variables are added or removed.
    std::span<const VariableRef> getStaticVariables() const { return variables_; }
    std::span<const VariableRef> getDynamicVariables() const { return dynamicVariables_; }
    std::set<int32_t> collectClocks(const VariableSet& ids) const;

    int32_t getProcessCount() const { return static_cast<int32_t>(processes_.size()); }
    int32_t getDynamicProcessCount() const { return static_cast<int32_t>(dynamicProcesses_.size()); }
    int32_t getStaticVariableCount() const { return static_cast<int32_t>(variables_.size()); }
    int32_t getDynamicVariableCount() const { return static_cast<int32_t>(dynamicVariables_.size()); }
    // The number of variables (not an id bound: the two ranges are apart).
    int32_t getVariableCount() const { return getStaticVariableCount() + getDynamicVariableCount(); }
    // The id the next variable of that part gets.
    int32_t nextVariableId(bool dynamic) const {
        return dynamic ? kInstanceIdBase + getDynamicVariableCount() : getStaticVariableCount();
    }
    // Ordinary clocks, the reference clock included.
    int32_t getClockCount() const { return static_cast<int32_t>(clocks_.size()); }
    int32_t getExtraClockCount() const { return static_cast<int32_t>(extraClocks_.size()); }
    int32_t getStateWords() const { return stateWords_; }
    int32_t getDynamicStateWords() const { return dynamicStateWords_; }
    int32_t getMetaWords() const { return metaWords_; }
    int32_t getStaticFloats() const { return staticFloats_; }
    int32_t getDynamicFloats() const { return dynamicFloats_; }

    const std::vector<ProcessRef>& getProcesses() const { return processes_; }
    const std::vector<ProcessRef>& getDynamicProcesses() const { return dynamicProcesses_; }
    const std::vector<int32_t>& getStateVariableIds() const { return stateVariableIds_; }
    const std::vector<int32_t>& getDynamicStateVariableIds() const { return dynamicStateVariableIds_; }
    const std::vector<int32_t>& getStateMetaIds() const { return stateMetaIds_; }
    const std::vector<int32_t>& getSystemMetaIds() const { return systemMetaIds_; }
    const std::vector<int32_t>& getInitialisationList() const { return initialisation_; }
    const std::vector<int32_t>& getDynamicInitialisationList() const { return dynamicInitialisation_; }
    const std::vector<int32_t>& getFloatIds() const { return floatIds_; }
    const std::vector<int32_t>& getDynamicFloatIds() const { return dynamicFloatIds_; }
    const std::vector<int32_t>& getClockIds() const { return clocks_; }
    const std::vector<int32_t>& getExtraClockIds() const { return extraClocks_; }
    Expression* getGlobalUpdate() const { return globalUpdate_.get(); }
    Expression* getStepUpdate() const { return stepUpdate_.get(); }
    LocationTable& getLocationTable() { return locations_; }
    const LocationTable& getLocationTable() const { return locations_; }

    // --- whole-system operations ---------------------------------------------------------
    void finaliseProcesses();
    void checkHybridClocks();

    // --- states (the pool) ---------------------------------------------------------------
    // A state from the pool (stale contents) or a new one.
    SymbolicState* takeState();
    // Pre: state belongs to this System and is not pooled.
    void giveBack(SymbolicState* state) { pool_.push_back(state); }
    void drainFreeStatePool();
    size_t getPoolSize() const { return pool_.size(); }

    // --- services for states and engines -------------------------------------------------
    // Throws InitialStateUndefinedException (the state back in the pool).
    SymbolicState* makeInitialSymbolicState(const uint8_t* mask = nullptr);
    // A new state owned by the caller; throws InitialStateUndefinedException.
    ConcreteState* makeInitialConcreteState();
    bool checkInvariants(PublicState& state, const uint8_t* mask = nullptr);
    void applyUpdates(PublicState& state, Edge* const* transition);
    void computeResets(PublicState& source, Edge* const* transition, dbm::fed_t& zone, Expression* extra = nullptr,
                       int32_t group = -1, const uint8_t* mask = nullptr);
    // bits: 2 * W words, W = ceil(clock count / 32). True when a clock is stopped.
    bool getStoppedClocks(PublicState& state, uint32_t* bits);
    // Words of one half of the getStoppedClocks buffer.
    int32_t getClockWords() const { return (getClockCount() + 31) / 32; }
    std::ostream& printLocations(PublicState& state, std::ostream& out, const uint8_t* mask = nullptr);
    std::ostream& printVariableValues(PublicState& state, std::ostream& out);
    std::ostream& printState(PublicState& state, std::ostream& out, const uint8_t* mask = nullptr);
    std::ostream& printVariables(std::ostream& out) const;
    void resetStatistics();
    void printStatistics(std::ostream& out);

    // The model facts of this System (system_flags.h says who sets and reads each).
    SystemFlags flags;
    std::vector<ProgressMeasure> progressMeasures;
    std::vector<GanttRow> ganttRows;
    std::vector<VESK::templatedef_t*> dynamicTemplates;  // the parsed records; not owned
    std::vector<std::vector<VESK::expression_t>> templateExpressions;

private:
    Variable* registerVariable(Variable* variable, bool dynamic);
    void shiftInstanceWords(int32_t delta);
    void shiftInstanceFloats(int32_t delta);
    void shiftExtraClockIndices(int32_t delta);
    void eraseVariables(int32_t from);
    Variable* lastStaticVariable() const;
    bool lastStaticIs(const char* name) const;
    void chainUpdate(ExpressionRef& slot, const ExpressionRef& update);
    void evaluate(Expression* expression, PublicState& state) const;

    std::unique_ptr<int32_t[]> scratch_;
    int32_t scratchWords_ = 0;
    std::vector<ProcessRef> processes_;
    std::vector<ProcessRef> dynamicProcesses_;
    std::vector<VariableRef> variables_;
    std::vector<VariableRef> dynamicVariables_;
    std::vector<int32_t> stateVariableIds_;
    std::vector<int32_t> dynamicStateVariableIds_;
    std::vector<int32_t> stateMetaIds_;
    std::vector<int32_t> systemMetaIds_;
    std::vector<int32_t> initialisation_;
    std::vector<int32_t> dynamicInitialisation_;
    std::vector<int32_t> dynamicFloatIds_;
    std::vector<int32_t> floatIds_;
    std::vector<int32_t> clocks_;
    std::vector<int32_t> extraClocks_;
    int32_t timeClockPosition_ = -1;
    int32_t stateWords_ = 0;
    int32_t dynamicStateWords_ = 0;
    int32_t metaWords_ = 0;
    int32_t staticFloats_ = 0;
    int32_t dynamicFloats_ = 0;
    ChannelPriorities priorities_;
    ExpressionRef globalUpdate_;
    ExpressionRef stepUpdate_;
    LocationTable locations_;
    FreeStatePool pool_;
};

using SystemRef = base::ObjectRef<System>;

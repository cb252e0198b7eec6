// The model compiler: one parsed, type-checked model turned into the run-time
// System and the bytecode Program that runs its guards, invariants, updates
// and functions.
//
// Ownership: a Compiler owns the System, the Program, the layout tree (the
// root Symbol) and the range analyser, and embeds the scalarset record that
// symmetry reduction reads. It keeps a plain pointer to the parsed system,
// which must outlive it. The Program calls back into the Compiler to spawn
// dynamic process instances (ProcessSpawner); the Program holds a plain
// pointer, so the Compiler must outlive every run of its Program.
//
// State while compiling: the current Symbol is the layout scope in which names
// are looked up (the analyser always follows it); the two initial-value queues
// carry the values of one top-level Symbol from evaluateInitialValues to the
// compileVariables call that follows; the dynamic-template flag sends every new
// variable to the System's dynamic list; the quantifier maps bind the names of
// dynamic quantifiers to their hidden variables and templates.
//
// Switches (compile-only dump, bytecode debugging output, full priority order,
// optimiser off) come from base::EnvironmentSwitches handed to the
// constructor. The dumps go to the output stream given with setDumpStream
// (standard output by default); after the compile-only dump the compile-only
// hook ends the process with status 0 (tests install their own hook).
//
// Dynamic process instances are compiled when a run first spawns one and
// recycled afterwards (dynamic_instances.cpp); the layout node of each stays
// with the Compiler.
//
// Failures: model faults are CompileError (message key, source span); a
// CannotEvaluateExpression raised while compiling the model is rethrown as a
// CompileError with its message and position; internal faults are Bug.
#pragma once

#include "base/environment_switches.h"
#include "base/object.h"
#include "compiler/analyser_context.h"
#include "compiler/code_context.h"
#include "compiler/hidden_variables.h"
#include "compiler/initial_value_queue.h"
#include "compiler/model_limits.h"
#include "compiler/program.h"
#include "compiler/scalarset_info.h"
#include "compiler/symbol.h"
#include "model/expression.h"
#include "model/interval.h"
#include "model/statement_visitor.h"
#include "runtime/system.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <list>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

class ConcreteState;
class ExpressionAnalyser;
class Location;
class MitlFactory;
class Process;
struct DynamicInstances;

namespace VESK {
class TimedAutomataSystem;
struct edgedef_t;
struct instancedef_t;
struct ganttdef_t;
struct iodecldef_t;
struct progressdef_t;
struct templatedef_t;
}  // namespace VESK

class Compiler : public base::Object, public AnalyserContext, public VESK::StatementVisitor, public ProcessSpawner {
public:
    // Pre: the parsed system passed the type check and outlives the Compiler.
    Compiler(VESK::TimedAutomataSystem& parsed, const base::EnvironmentSwitches& switches);
    ~Compiler() override;
    Compiler(const Compiler&) = delete;
    Compiler& operator=(const Compiler&) = delete;

    // ---- the compile driver (compiler.cpp) ----
    // Compiles the whole model; call once. Answers the run-time System.
    SystemRef compileModel();
    // Value of an integer expression that depends on no state. Leaves the
    // program and the variables as they were.
    int32_t evaluateConstant(const VESK::expression_t& e) override;
    // The constant range of a bounded type (lower bound evaluated first):
    // {lowest, highest}; highest < lowest for an empty range.
    std::pair<int32_t, int32_t> constantRange(const VESK::type_t& type);
    // Whether an edge update of a process assigns a non-zero value to a clock.
    bool hasNonZeroClockAssignment();
    ScalarsetInfo* getScalarsetInfo() { return &scalarsets_; }
    bool hasScalarsets() const { return !scalarsets_.isEmpty(); }
    // The integer interval the range analyser gives the expression.
    VESK::interval_t getRange(const VESK::expression_t& e);

    // ---- accessors ----
    VESK::TimedAutomataSystem& getParsedSystem() const { return *parsed_; }
    const ProgramRef& getProgram() const { return program_; }
    // Pre: compileModel has begun.
    System& getSystem() const { return *system_; }
    Symbol* getRootSymbol() const { return root_.get(); }
    Symbol* getCurrentSymbol() const { return current_; }
    void setCurrentSymbol(Symbol* symbol);
    // The variable with that id (static list below kInstanceIdBase, else
    // dynamic); null when there is none.
    Variable* getVariable(int32_t id) override;
    // Removes the variables from that id on in its list (static or dynamic),
    // with the hidden variables pooled among them.
    void removeVariablesFrom(int32_t id);
    // Whether e designates a clock variable: a clock, an element or member of
    // one, or the clock member of a dynamic process. Sums and other clock
    // arithmetic are numbers.
    static bool designatesClock(const VESK::expression_t& e);
    InitialValueQueue<int32_t>::Entry nextQueuedInt() { return intQueue_.next(); }
    InitialValueQueue<double>::Entry nextQueuedDouble() { return doubleQueue_.next(); }
    const base::EnvironmentSwitches& switches() const { return switches_; }
    // The limits on what the model may declare (model_limits.h); tests set
    // smaller ones before compileModel.
    void setLimits(const model_limits::ModelLimits& limits) {
        limits_ = limits;
        scalarsets_.setElementLimit(limits.variableCells);
    }
    // Where the compile-only dump and the debugging output go (default: std::cout).
    void setDumpStream(std::ostream& out) { dump_ = &out; }
    // Run after the compile-only dump instead of ending the process.
    void setCompileOnlyHook(std::function<void()> hook) { compileOnlyHook_ = std::move(hook); }

    // ---- hidden variables of queries (hidden_variables.h) ----
    // Starts the compilation of one query: hidden variables that earlier
    // queries took are free to be taken again. Pre: no code compiled for an
    // earlier query is evaluated after this call.
    void beginQuery() { hidden_.beginQuery(); }
    void endQuery() { hidden_.endQuery(); }
    const HiddenVariables& hiddenVariables() const { return hidden_; }

    // ---- types and variable declarations (variable_types.cpp) ----
    void compileTypes(Symbol* symbol);
    void declareVariable(const std::string& prefix, Symbol* symbol, bool dynamic);
    VESK::expression_t defaultInitialiser(Symbol* symbol);
    // The default value of an integer or scalar type: its lower bound when
    // its range holds no 0, else 0.
    int32_t defaultIntegerValue(const VESK::type_t& type);
    // Queues the values of the Symbol's default initialiser `times` times in
    // a row, as evaluating defaultInitialiser would. Pre: compileTypes ran.
    void queueDefaultValues(Symbol* symbol, int64_t times);

    // ---- variable allocation and initial values (variable_allocation.cpp) ----
    bool evaluateValues(const VESK::expression_t& e, std::vector<int32_t>& ints, std::vector<double>& doubles,
                        bool reference);
    void evaluateInitialValues(Symbol* symbol, bool dynamic);
    bool compileVariables(Process* process, const std::string& prefix, Symbol* symbol, bool dynamic);

    // ---- expression code generator (expression_code*.cpp) ----
    // Null: the code left a value; otherwise the code left the id of the first
    // cell of the object the Symbol describes.
    Symbol* emitExpression(const VESK::expression_t& e);
    void emitValue(const VESK::expression_t& e);
    Symbol* emitReference(const VESK::expression_t& e);
    VESK::expression_t substituteConstant(const VESK::expression_t& e, const VESK::binding_t& binding,
                                          int32_t value) override;
    // Adds one side of a clock comparison, walked with its sign (the left
    // side positive, the right side negative), to the normal form i - j < or
    // <= bound: its clocks to i and j, its other terms to the bound.
    void splitClockComparison(VESK::expression_t& i, VESK::expression_t& j, VESK::expression_t& bound,
                              const VESK::expression_t& side, bool sign);

    // ---- numeric operand emission (numeric_operands.cpp) ----
    void emitDoubleValue(const VESK::expression_t& e, bool convertIntegers);
    void emitOperation(const VESK::expression_t& e, CodePosition pos, int32_t intOp, int32_t doubleOp,
                       int32_t secondOp);
    void emitClockConstraint(const VESK::expression_t& x, const VESK::expression_t& y, bool negate,
                             const VESK::expression_t& bound, bool strict);
    // An ordering comparison of clocks with real numbers (isClockComparison)
    // emitted as a clock test (clockCompare) of x - y against a real bound;
    // false, and nothing emitted, for any other comparison.
    bool emitClockValueTest(const VESK::expression_t& e, CodePosition pos);

    // ---- helpers of the location, edge and clock-constraint compilers ----
    ExpressionRef makeConstantExpression(int32_t value);
    VESK::expression_t clockGuardPart(const VESK::expression_t& guard) const;

    // ---- processes, locations, edges, clock constraints, selects and gantt rows ----
    // ---- (process_compiler.cpp, location_compiler.cpp, edge_compiler.cpp,     ----
    // ---- clock_constraints.cpp, select_expansion.cpp, gantt_rows.cpp)        ----
    // One process per instance; for an instance with unbound parameters one
    // per combination of their values (then the answer is null). `indices`
    // holds the values bound so far; it is restored before return.
    ProcessRef compileProcess(const std::string& name, Symbol* symbol, std::vector<int32_t>& indices, bool dynamic);
    // The location of a location Symbol, into `process` (a dynamic instance)
    // or the last static process.
    void compileLocation(Symbol* symbol, bool dynamic, Process* process);
    // Pre: the record has a source and a target location.
    EdgeRef compileEdge(Process* process, const VESK::edgedef_t& edge);
    EdgeRef compileBranchEdge(Process* process, const VESK::edgedef_t& into, const VESK::edgedef_t& out);
    // One record per combination of the select values, first select fastest.
    std::deque<VESK::edgedef_t> expandSelect(const VESK::edgedef_t& edge);
    // A comparison (kinds < .. >) whose type is not integer-like, or one that
    // isClockComparison accepts, as a clock constraint, a rewritten
    // conjunction/disjunction, or a rate entry of the current location (then
    // the constant 1).
    ExpressionRef compileClockConstraint(const VESK::expression_t& e);
    // Whether e compares clocks: a comparison (kinds < .. >) whose sides are
    // sums and differences of clocks and of numbers that involve no clock,
    // with one clock at most on each side of the normal form x - y < c and
    // one at least. Such a comparison of a clock with a real number has an
    // integer-like type.
    static bool isClockComparison(const VESK::expression_t& e);

    // ---- functions, statements, predicates and bound expressions ----
    // ---- (functions developer: function_compiler.cpp, statement_code.cpp, ----
    // ---- bound_expressions.cpp, predicates.cpp)                           ----
    // The frame (entry constant, "return" slot, parameters, locals) and the
    // code of a function. A function that calls itself is a CompileError
    // (frames are static); a non-void body that can end without a return
    // raises a run-time error there instead of running on.
    void compileFunction(Symbol* symbol, bool dynamic);
    // Pre: the local's frame variables exist. Assigns the value to the local.
    void emitLocalInitialiser(Symbol* local, const VESK::expression_t& value);
    // An integer (or, with isDouble, a double) value as a run-time expression;
    // foreach and dynamic sums over process instances become their own nodes.
    ExpressionRef makeExpression(const VESK::expression_t& e, bool isDouble);
    // A formula as a tree of constraint expressions; `deadlock` stands for
    // the deadlock atom. Formula kinds it cannot translate are CompileErrors.
    ExpressionRef compilePredicate(const VESK::expression_t& e, const ExpressionRef& deadlock);
    // The supremum / infimum expression of one clock of a sup / inf query.
    ExpressionRef compileClockSup(const VESK::expression_t& e);
    ExpressionRef compileClockInf(const VESK::expression_t& e);

    // ---- formulas of metric interval temporal logic (mitl_formulas.cpp) ----
    // The formula tree of a parsed formula (kinds 147..154), its nodes made by
    // the factory; sub-formulas first, left before right. A node of another
    // kind is a Bug "Not an MITL formula"; a quantifier over a name that is no
    // dynamic template a Bug "temp should not be NULL at this time"; errors of
    // the atoms' predicates and the bounds' evaluation pass through.
    ExpressionRef compileMitl(const VESK::expression_t& e, MitlFactory& factory);

    // ---- stand-alone expressions, I/O declarations, priority entries ----
    ExpressionRef compileExpression(const VESK::expression_t& e);
    void compileIODeclarations(const std::list<VESK::iodecldef_t>& declarations);
    void compileProgressMeasures(const std::list<VESK::progressdef_t>& measures);
    void compileGanttChart(const std::list<VESK::ganttdef_t>& charts);
    void resolvePriorityEntry(const VESK::expression_t& e, std::vector<int32_t>& out, std::vector<bool>& mentioned);
    int32_t enumerateChannels(int32_t channel, const VESK::type_t& type, std::vector<int32_t>& out,
                              std::vector<bool>& mentioned);

    // ---- dynamic process instances (dynamic_instances.cpp) ----
    // ProcessSpawner: the bytecode machine's spawn hook. spawnProcess reuses
    // the first exited instance of the state's record of the template (for a
    // template whose compile-time values depend on its parameters, the first
    // one compiled with the same arguments) or compiles a new one (growing the state), starts it with the arguments in
    // its parameters and answers its process number. Pre: the state is
    // concrete (Bug otherwise). An argument outside its parameter's range is a
    // CannotEvaluateExpression; a fault in the instance's labels a CompileError.
    int32_t parameterCount(int32_t dynamicTemplate) override;
    int32_t spawnProcess(int32_t dynamicTemplate, std::span<const int32_t> arguments, PublicState& state) override;
    // One new instance of the template: a layout node below the root, the
    // process registered as dynamic in the System, its member expressions.
    ProcessRef compileDynamicInstance(VESK::templatedef_t& t, std::span<const int32_t> arguments);

    // ---- statements of function bodies ----
    int32_t onEmptyStatement(VESK::EmptyStatement* s) override;
    int32_t onExprStatement(VESK::ExprStatement* s) override;
    int32_t onAssertStatement(VESK::AssertStatement* s) override;
    int32_t onForStatement(VESK::ForStatement* s) override;
    int32_t onIterationStatement(VESK::IterationStatement* s) override;
    int32_t onWhileStatement(VESK::WhileStatement* s) override;
    int32_t onDoWhileStatement(VESK::DoWhileStatement* s) override;
    int32_t onBlockStatement(VESK::BlockStatement* s) override;
    int32_t onSwitchStatement(VESK::SwitchStatement* s) override;
    int32_t onCaseStatement(VESK::CaseStatement* s) override;
    int32_t onDefaultStatement(VESK::DefaultStatement* s) override;
    int32_t onIfStatement(VESK::IfStatement* s) override;
    int32_t onBreakStatement(VESK::BreakStatement* s) override;
    int32_t onContinueStatement(VESK::ContinueStatement* s) override;
    int32_t onReturnStatement(VESK::ReturnStatement* s) override;

private:
    // compiler.cpp
    void compileDriver();
    void compileGlobalDeclarations();
    void reserveLocations();
    void compileProcesses();
    void compileSystemUpdates();
    void copyParsedFlags();
    bool updateAssignsNonZeroClock(const VESK::expression_t& e);
    // The number the next variable will get: static count, plus the dynamic
    // count when dynamic is set.
    int32_t nextVariableId(bool dynamic) const;
    // channel_priority_pass.cpp
    void compileChannelPriorities();
    // standalone_expressions.cpp: one line of the expressions section of the
    // compile-only dump (nothing when the switch is off).
    void dumpExpression(int32_t start, const VariableSet& reads, const VariableSet& writes,
                        const VESK::expression_t& e);
    // functions developer: bound_expressions.cpp, predicates.cpp, function_compiler.cpp
    ExpressionRef makeDynamicIteration(const VESK::expression_t& e);
    ExpressionRef unfoldQuantifier(const VESK::expression_t& e, const ExpressionRef& deadlock);
    ExpressionRef makeClockBound(const VESK::expression_t& e, bool supremum);
    void emitMissingReturn(Symbol* function, bool dynamic);
    // process, location, edge, clock-constraint, select and gantt steps
    // (process_compiler.cpp .. gantt_rows.cpp)
    void compileInstances(const std::string& name, Symbol* frame, std::vector<int32_t>& indices,
                          const VESK::instancedef_t& instance);
    void compileFrame(Process* process, const std::string& processName, Symbol* frame, bool dynamic);
    void buildEdges(Process* process, const VESK::templatedef_t& templ);
    void dumpLocation(const Location& location, const VESK::expression_t& invariant, int32_t locationVariable);
    std::set<int32_t> synchronisationChannels(const VESK::expression_t& sync);
    ExpressionRef compileClockOperand(const VESK::expression_t& clock, VariableSet& reads, std::set<int32_t>& clocks);
    ExpressionRef compileRateEquation(const VESK::expression_t& e);
    // [lower, upper] of every name of the scope (range or scalar-set types).
    std::vector<std::pair<int32_t, int32_t>> boundRanges(const VESK::scope_t& names);
    // A copy of e with name k of the scope replaced by values[k].
    VESK::expression_t bindValues(const VESK::expression_t& e, const VESK::scope_t& names,
                                  const std::vector<int32_t>& values);
    void addGanttPair(GanttRow& row, const VESK::expression_t& predicate, const VESK::expression_t& value);
    // mitl_formulas.cpp
    ExpressionRef compileMitlQuantifier(const VESK::expression_t& e, MitlFactory& factory);
    // dynamic_instances.cpp
    VESK::templatedef_t& dynamicTemplateAt(int32_t dynamicTemplate) const;
    DynamicInstances& instanceRecord(ConcreteState& state, int32_t dynamicTemplate);
    ProcessRef pooledInstance(const VESK::templatedef_t& t, DynamicInstances& record,
                              std::span<const int32_t> arguments);
    void compileMemberExpressions(Process& process, Symbol* node);
    void completeMemberExpressions();
    void fitState(ConcreteState& state, const Process& process);
    void checkArguments(const VESK::templatedef_t& t, std::span<const int32_t> arguments);
    static void startInstance(const VESK::templatedef_t& t, ConcreteState& state, Process& process,
                              std::span<const int32_t> arguments);
    // compile_dump.cpp
    void writeCompileOnlyDump();
    void writeDebugOutput();

    // expression_code*.cpp
    Symbol* emitByKind(const VESK::expression_t& e, CodePosition pos);
    Symbol* emitLogical(const VESK::expression_t& e, CodePosition pos);
    Symbol* emitComparison(const VESK::expression_t& e, CodePosition pos);
    Symbol* emitIdentifier(const VESK::expression_t& e, CodePosition pos);
    Symbol* emitIndex(const VESK::expression_t& e, CodePosition pos);
    Symbol* emitMember(const VESK::expression_t& e, CodePosition pos);
    Symbol* emitIncrement(const VESK::expression_t& e, CodePosition pos);
    Symbol* emitCompoundAssignment(const VESK::expression_t& e, CodePosition pos);
    Symbol* emitAssignment(const VESK::expression_t& e, CodePosition pos);
    Symbol* emitList(const VESK::expression_t& e, CodePosition pos);
    Symbol* emitConditional(const VESK::expression_t& e, CodePosition pos);
    Symbol* emitCall(const VESK::expression_t& e, CodePosition pos);
    void storeArgument(Symbol* parameter, bool yieldedReference, CodePosition pos);
    void emitClockComparison(const VESK::expression_t& e, CodePosition pos);
    void emitQuantifier(const VESK::expression_t& e, CodePosition pos);
    void emitDynamicProcessKind(const VESK::expression_t& e, CodePosition pos);
    void emitDynamicQuantifier(const VESK::expression_t& e, CodePosition pos);
    void emitDynamicMember(const VESK::expression_t& e, CodePosition pos);
    VESK::templatedef_t* dynamicTemplateNamed(const std::string& name, const char* missing) const;
    // Whether e's value is a double (double, clock difference, or clock
    // arithmetic that is no clock reference).
    static bool isDoubleValued(const VESK::expression_t& e);

    // variable_allocation.cpp
    bool compileLeaf(Process* process, const std::string& fullName, Symbol* symbol, bool dynamic,
                     ElementRun* run = nullptr);
    bool compileInteger(Process* process, VariableName name, Symbol* symbol, bool dynamic, bool boolean);
    // One element of an array whose elements are single variables, named by
    // the run; a Bug when it takes other than one variable.
    bool compileElement(Process* process, ElementRun* run, Symbol* element, bool dynamic);
    // Whether every element of that type is one variable: a leaf that is no
    // reference, of a type compileLeaf gives one variable.
    static bool isSingleVariable(const Symbol& element);
    static VariableName leafName(const std::string& fullName, ElementRun* run);
    bool compilePackedBooleans(Process* process, const std::string& fullName, Symbol* symbol, bool dynamic);
    bool compileArray(Process* process, const std::string& fullName, Symbol* symbol, bool dynamic);
    void addToProcessLists(Process* process, Symbol* symbol, Variable* variable, bool dynamic);
    // Throws a CompileError at the symbol's type when its array bounds are reversed.
    static void requireOrderedArrayBounds(const Symbol& symbol);
    // Bounds of an integer type: its range, or the unranged default.
    std::pair<int32_t, int32_t> integerBounds(const VESK::type_t& type, bool constant);
    // integerBounds of the Symbol's type, evaluated once for all elements of
    // the array being allocated or declared.
    std::pair<int32_t, int32_t> elementBoundsOf(Symbol* symbol);
    // Runs body with element as the repeated element of the array at hand
    // (elementBoundsOf), and puts the previous one back afterwards, also
    // when body throws.
    template <typename Body>
    void repeatingElement(const Symbol* element, Body&& body) {
        RepeatedElement outer{element, std::nullopt};
        std::swap(outer, repeatedElement_);
        try {
            body();
        } catch (...) {
            repeatedElement_ = outer;
            throw;
        }
        repeatedElement_ = outer;
    }
    // variable_types.cpp: declareVariable's arrays and single variables.
    void declareArray(const std::string& name, Symbol* symbol, bool dynamic);
    void declareLeaf(VariableName name, Symbol* symbol, bool dynamic);

    // model_limits.cpp: refusals of what would take the model beyond the
    // limits of model_limits.h (CompileError at the span given or named).
    // The clocks of a laid-out subtree (references hold none).
    int64_t clocksOf(const Symbol& symbol) const;
    // The variables declareVariable allocates for the subtree.
    int64_t declaredCells(Symbol* symbol);
    // Room for that many more variables in the list the flag selects.
    void requireCells(int64_t cells, bool dynamic, const VESK::textspan_t& span) const;
    // Room for that many more clocks of the model.
    void requireClocks(int64_t clocks, const VESK::textspan_t& span) const;
    // Room for a top-level Symbol laid out by compileTypes, at its type.
    void requireRoomFor(const Symbol& symbol, bool dynamic) const;
    // Room for that many more edges of the model's processes.
    void requireEdges(int64_t edges, const VESK::textspan_t& span) const;
    // What compiling one instance took: variables, clocks, edges (the
    // difference of two readings of instanceCostSoFar).
    struct InstanceCost {
        int64_t cells = 0;
        int64_t clocks = 0;
        int64_t edges = 0;
    };
    InstanceCost instanceCostSoFar() const;
    // Room for that many more instances like one that took that.
    void requireRoomForRepeats(const InstanceCost& one, int64_t repeats, const VESK::textspan_t& span) const;
    // The number of edges the edge expands into (reversed ranges count one).
    int64_t selectCombinations(const VESK::edgedef_t& edge);
    static VESK::textspan_t selectSpan(const VESK::edgedef_t& edge);
    // Where an instance's repetitions are declared: its first unbound
    // parameter's type, else the instance's own type.
    static VESK::textspan_t instanceSpan(const VESK::instancedef_t& instance);
    // The instances a process of the system line makes: the product of the
    // index ranges of its unbound-parameter levels (saturated). Pre: the
    // global declarations are compiled (the parameter levels are laid out).
    int64_t instancesOf(const VESK::instancedef_t& process) const;
    // Room for the processes of the system line. Pre: as instancesOf.
    void requireProcessRoom();

    bool dynamicTemplate_ = false;
    ScalarsetInfo scalarsets_;
    VESK::TimedAutomataSystem* parsed_;
    SystemRef system_;
    ProgramRef program_;
    base::ObjectRef<ExpressionAnalyser> analyser_;
    Symbol* current_ = nullptr;
    base::ObjectRef<Symbol> root_;
    InitialValueQueue<int32_t> intQueue_;
    InitialValueQueue<double> doubleQueue_;
    // The element node of the innermost array being allocated, and its
    // integer bounds once evaluated (compileArray sets and restores it).
    struct RepeatedElement {
        const Symbol* element = nullptr;
        std::optional<std::pair<int32_t, int32_t>> bounds;
    };
    RepeatedElement repeatedElement_;
    Location* currentLocation_ = nullptr;
    std::map<std::string, Variable*> quantifierVariables_;
    std::map<std::string, VESK::templatedef_t*> quantifierTemplates_;
    Process* currentDynamicProcess_ = nullptr;
    // Every compiled dynamic instance with its layout node, in compile order.
    std::vector<std::pair<Process*, Symbol*>> instanceNodes_;
    // The arguments each dynamic instance was compiled with.
    std::map<const Process*, std::vector<int32_t>> compiledArguments_;
    HiddenVariables hidden_;
    // The Symbol of the function whose body is being compiled (null outside);
    // a call of it from its own body is refused.
    Symbol* currentFunction_ = nullptr;

    base::EnvironmentSwitches switches_;
    model_limits::ModelLimits limits_;
    // Edges built for the static processes so far.
    int64_t compiledEdges_ = 0;
    std::ostream* dump_;
    std::function<void()> compileOnlyHook_;
    // Lines of the compile-only dump, filled while the model is compiled.
    std::ostringstream locationsDump_;
    std::ostringstream edgesDump_;
    std::ostringstream expressionsDump_;
    std::vector<int32_t> initialLocations_;
    bool compiled_ = false;
};

using CompilerRef = base::ObjectRef<Compiler>;

// The builder of whole models: turns the structural callbacks of the
// modelling grammar and of the XML document walk into a parsed system.
//
// Types, expressions, declarations, functions and statements are built by
// the statement builder below it; this class adds templates with their
// locations, branchpoints and edges, instantiations, the system line with
// process priorities, channel priorities, progress measures, gantt charts,
// I/O declarations, before/after updates, dynamic templates, and the
// instance lines, messages, conditions and updates of live sequence charts.
//
// State besides the inherited stacks and frames:
// - priorityLevel: the number of "<" separators met on the system line;
// - currentEdge: the edge whose labels are being read (a record of the
//   system), or null when there is none or its ends were refused; the labels
//   of an edge without record are read and dropped;
// - the frame counts at which the open template and edge began, so that
//   their ends close exactly the scopes they opened and any left open
//   inside them, and an end without a beginning closes nothing;
// - currentGantt: the gantt chart being built, owned until ganttDeclEnd
//   hands a copy to the system;
// - currentIODecl: the I/O declaration being filled (a record of the
//   system), open from its first exprSync to declIO;
// - the chart records whose texts come next: currentInstanceLine (the line
//   being named), currentMessage, currentCondition and currentUpdate; each
//   is null when there is none or its declaration was refused, and the text
//   that follows is then dropped. They point into the chart template's
//   queues, which never move their elements (system_builder_lsc.cpp);
// - the frame count before an instance line's argument scope was entered,
//   0 when none is open.
//
// Problems of the model are recorded as diagnostics at the builder's current
// range, never thrown; only process() throws, and the system's record
// operations throw VESK::TypeException for duplicate names.
//
// Every pop tolerates a short stack: an operation whose operands the reader
// did not deliver takes empty expressions instead of reading past the stack.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "reader/statement_builder.h"

namespace VESK {

class SystemBuilder : public StatementBuilder {
public:
    explicit SystemBuilder(TimedAutomataSystem& system);
    ~SystemBuilder() override;

    // System declarations.
    void declProgress(bool hasGuard) override;
    void ganttDeclStart(const char* name) override;
    void ganttDeclSelect(const char* name) override;
    void ganttDeclEnd() override;
    void ganttStart() override;
    void ganttEntrySelect(const char* name) override;
    void ganttEntryEnd() override;

    // Templates, locations and edges.
    void procBegin(const char* name, bool isTimedAutomaton, const std::string& type, const std::string& mode) override;
    void procEnd() override;
    void procState(const char* name, bool hasInvariant, bool hasRate) override;
    void procStateCommit(const char* name) override;
    void procStateUrgent(const char* name) override;
    void procStateInit(const char* name) override;
    void procEdgeBegin(const char* source, const char* target, bool controllable, const char* actionName) override;
    void procEdgeEnd(const char* source, const char* target) override;
    void procSelect(const char* name) override;
    void procGuard() override;
    void procSync(int32_t direction) override;
    void procUpdate() override;
    void procProb() override;
    void procBranchpoint(const char* name) override;

    // Live sequence charts (system_builder_lsc.cpp).
    void procInstanceLine() override;
    void instanceName(const char* name, bool hasArguments) override;
    void instanceNameBegin(const char* name) override;
    void instancNameEnd(const char* name, uint32_t arguments) override;
    void procMessage(const char* source, const char* target, int32_t location, bool inPrechart) override;
    void procMessage(int32_t direction) override;
    void procCondition(std::vector<std::string> anchors, int32_t location, bool inPrechart, bool hot) override;
    void procCondition() override;
    void procLscUpdate(const char* anchor, int32_t location, bool inPrechart) override;
    void procLscUpdate() override;
    void hasPrechart(bool present) override;

    // I/O declarations.
    void exprSync(int32_t direction) override;
    void declIO(const char* name, uint32_t count, uint32_t syncs) override;

    // Instantiation, system line, priorities and dynamic templates.
    void instantiationBegin(const char* name, uint32_t parameters, const char* templateName) override;
    void instantiationEnd(const char* name, uint32_t parameters, const char* templateName, uint32_t arguments) override;
    void process(const char* name) override;
    void documentComplete() override;
    void beforeUpdate() override;
    void afterUpdate() override;
    void beginChanPriority() override;
    void addChanPriority(char separator) override;
    void defaultChanPriority() override;
    void incProcPriority() override;
    void procPriority(const char* name) override;
    void declDynamicTemplate(const char* name) override;

    // Where the inherited declaration callbacks place variables and
    // functions: inside a function body its locals, else the declarations of
    // the current template or the global ones.
    variabledef_t& addVariable(const type_t& type, const char* name, const expression_t& initialiser) override;
    bool addFunction(const type_t& type, const char* name) override;
    declarations_t& currentDeclarations();

    int32_t processPriorityLevel() const { return priorityLevel; }

protected:
    // The top expression, or an empty one when the stack is empty.
    expression_t takeExpression();
    // The top count expressions in stack order (deepest first); never more
    // than the stack holds.
    std::vector<expression_t> takeExpressions(uint32_t count);
    // Takes the count arguments of an instantiation of templ into arguments;
    // when count differs from the template's open parameters, reports it,
    // drops the arguments and answers false.
    bool takeTemplateArguments(const binding_t& templ, uint32_t count, std::vector<expression_t>& arguments);
    // Declares a select symbol of the type on top of the type stack in scope.
    void addSelectSymbol(const char* name, const scope_t& scope);
    // Whether name is a location or branchpoint; binding set when found.
    bool findEdgeEnd(const char* name, binding_t& binding) const;
    void markLocation(const char* name, nodekind_t prefix, nodekind_t conflicting);
    void beginDynamicBody(templatedef_t& templ);
    // The template or instance record a binding of kind 142 or 145 names.
    static instancedef_t& instanceRecord(const binding_t& binding);
    // Leaves scopes until depth frames remain (never the global one).
    void leaveScopesDownTo(size_t depth);
    // Whether name is a chart instance line; binding set when found.
    bool findInstanceLine(const char* name, binding_t& binding) const;
    // Closes an instance line's argument scope left open by a reading that
    // broke off; answers that scope, or a null scope when none was open.
    scope_t closeInstanceNameScope();
    void clearChartRecords();

    int32_t priorityLevel = 0;
    edgedef_t* currentEdge = nullptr;
    // Frame counts before the open template's and edge's scopes were
    // entered; 0 when none is open.
    size_t templateDepth = 0;
    size_t edgeDepth = 0;
    std::unique_ptr<ganttdef_t> currentGantt;
    iodecldef_t* currentIODecl = nullptr;
    instancelinedef_t* currentInstanceLine = nullptr;
    messagedef_t* currentMessage = nullptr;
    conditiondef_t* currentCondition = nullptr;
    lscupdatedef_t* currentUpdate = nullptr;
    size_t instanceNameDepth = 0;
};

}  // namespace VESK

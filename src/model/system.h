// The parsed system: everything one loaded model consists of.
//
// Global declarations (whose root scope starts with the global clock
// "t(0)"), the templates (automaton, chart and dynamic), instantiations, the
// processes of the system line, priorities, the before/after-update
// expressions, the feature flags the type checker raises for the compiler,
// the synchronisation style, the diagnostics and the position index. All
// records live in lists that never move their elements; bindings carry
// plain pointers to them. The system is never copied.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "model/declarations.h"
#include "model/instance.h"
#include "model/positions.h"
#include "model/sync_style.h"
#include "model/template.h"

namespace VESK {

class SystemVisitor;

// At most this many error records and as many warning records are kept; past
// that the last record of the list is a summary, "... and N more errors"
// (or warnings), with no position, that counts the records left out. A reply
// that lists them thus stays linear in the size of the document.
inline constexpr size_t kMaxDiagnosticRecords = 1000;

// The summary record for `count` records left out: "... and N more " and the
// plural ("errors", "warnings"), with marks past every position.
diagnostic_t leftOutSummary(uint64_t count, const std::string& plural);

struct chanprioritydef_t {
    expression_t head;                                 // null stands for "default"
    std::list<std::pair<char, expression_t>> entries;  // separator ',' or '<', channel
};

class TimedAutomataSystem {
public:
    TimedAutomataSystem();
    virtual ~TimedAutomataSystem();
    TimedAutomataSystem(const TimedAutomataSystem&) = delete;
    TimedAutomataSystem& operator=(const TimedAutomataSystem&) = delete;

    // Containers, for reading and for the builders' in-place edits.
    std::list<templatedef_t>& templates() { return templates_; }
    std::list<templatedef_t>& dynamicTemplates() { return dynamicTemplates_; }
    std::list<instancedef_t>& instances() { return instances_; }
    std::list<instancedef_t>& chartInstances() { return chartInstances_; }
    std::list<instancedef_t>& processList() { return processes_; }
    declarations_t& globalDeclarations() { return globals_; }
    std::list<chanprioritydef_t>& chanPriorityList() { return chanPriorities_; }
    std::vector<diagnostic_t>& errorList() { return errors_; }
    std::vector<diagnostic_t>& warningList() { return warnings_; }
    const PositionIndex& positionIndex() const { return positions_; }
    const std::list<templatedef_t>& templates() const { return templates_; }
    const std::list<templatedef_t>& dynamicTemplates() const { return dynamicTemplates_; }
    const std::list<instancedef_t>& processList() const { return processes_; }
    const declarations_t& globalDeclarations() const { return globals_; }
    const std::list<chanprioritydef_t>& chanPriorityList() const { return chanPriorities_; }
    const std::vector<diagnostic_t>& errorList() const { return errors_; }
    const std::vector<diagnostic_t>& warningList() const { return warnings_; }
    const expression_t& beforeUpdateExpr() const { return beforeUpdate_; }
    const expression_t& afterUpdateExpr() const { return afterUpdate_; }

    bool anyErrors() const { return !errors_.empty(); }
    bool anyWarnings() const { return !warnings_.empty(); }
    void discardErrors() {
        errors_.clear();
        errorsLeftOut_ = 0;
    }
    void discardWarnings() {
        warnings_.clear();
        warningsLeftOut_ = 0;
    }

    expression_t& beforeUpdateExpr() { return beforeUpdate_; }
    void assignBeforeUpdate(const expression_t& e) { beforeUpdate_ = e; }
    expression_t& afterUpdateExpr() { return afterUpdate_; }
    void assignAfterUpdate(const expression_t& e) { afterUpdate_ = e; }

    int32_t translationMarker() const { return translationMarker_; }
    void setTranslationMarker(int32_t marker) { translationMarker_ = marker; }
    const std::string& observerName() const { return observerName_; }
    void setObserverName(const std::string& name) { observerName_ = name; }

    // Feature flags (only ever raised).
    void noteUrgentClockGuard() { urgentClockGuard_ = true; }
    bool sawUrgentClockGuard() const { return urgentClockGuard_; }
    bool declaresChanPriorities() const { return priorities_; }
    void noteStrictInvariant() { strictInvariant_ = true; }
    bool sawStrictInvariant() const { return strictInvariant_; }
    void noteClockRate() { clockRate_ = true; }
    bool sawClockRate() const { return clockRate_; }
    void noteStrictLowerBoundControllable() { strictLowerControllable_ = true; }
    bool sawStrictLowerBoundControllable() const { return strictLowerControllable_; }
    void noteBroadcastClockGuard() { broadcastClockGuard_ = true; }
    bool sawBroadcastClockGuard() const { return broadcastClockGuard_; }

    // Synchronisation style: 0 none, 1 input/output, 2 CSP, -1 mixed.
    SyncStyle syncStyle() const { return syncStyle_; }
    void setSyncStyle(SyncStyle style) { syncStyle_ = style; }

    // Declarations (see declaration.cpp).
    variabledef_t& declareVariableIn(std::list<variabledef_t>& variables, scope_t scope, const type_t& type,
                                     const std::string& name);
    variabledef_t& declareVariable(declarations_t& block, const type_t& type, const std::string& name,
                                   const expression_t& initialiser);
    variabledef_t& declareLocalVariable(functiondef_t& function, scope_t scope, const type_t& type,
                                        const std::string& name, const expression_t& initialiser);
    bool declareFunction(declarations_t& block, const type_t& type, const std::string& name, functiondef_t*& function);
    void appendProgressMeasure(declarations_t& block, const expression_t& guard, const expression_t& measure);
    void appendGanttChart(declarations_t& block, const ganttdef_t& chart);
    iodecldef_t& appendIODeclaration();

    // Templates.
    templatedef_t& declareTemplate(const std::string& name, const scope_t& parameters, bool isTA,
                                   const std::string& type, const std::string& mode);
    templatedef_t& declareDynamicTemplate(const std::string& name, const scope_t& parameters);
    templatedef_t* findDynamicTemplate(const std::string& name);
    const std::vector<templatedef_t*>& dynamicTemplateTable();

    // Instantiation and the system line.
    instancedef_t& recordInstantiation(const std::string& name, instancedef_t& templ, const scope_t& parameters,
                                       const std::vector<expression_t>& arguments);
    instancedef_t& recordLscInstantiation(const std::string& name, instancedef_t& templ, const scope_t& parameters,
                                          const std::vector<expression_t>& arguments);
    void bindInstanceLine(instancelinedef_t& line, instancedef_t& templ, const scope_t& parameters,
                          const std::vector<expression_t>& arguments);
    instancedef_t& enlistProcess(const instancedef_t& instance);
    void withdrawProcess(const binding_t& process);

    // Priorities.
    void openChanPriority(const expression_t& head);
    void extendChanPriority(char separator, const expression_t& channel);
    void setProcessPriority(const std::string& name, int32_t level);
    int32_t processPriorityOf(const std::string& name) const;

    // Positions and diagnostics. Reports never throw for want of positions:
    // with an empty index both ends get an empty mark.
    void recordPosition(uint32_t position, int32_t offset, int32_t line, const std::string& path);
    const linemark_t& lineAt(uint32_t position) const;
    void reportError(uint32_t start, uint32_t end, const std::string& message, const std::string& context = "");
    void reportWarning(uint32_t start, uint32_t end, const std::string& message);

    // Walks the whole system with the visitor (see traversal.cpp).
    void traverse(SystemVisitor& visitor);
    void visitScope(SystemVisitor& visitor, const scope_t& scope);

private:
    void fillInstance(instancedef_t& record, instancedef_t& templ, const scope_t& parameters,
                      const std::vector<expression_t>& arguments);
    instancedef_t& appendInstance(std::list<instancedef_t>& list, const std::string& name, const type_t& type);
    diagnostic_t makeDiagnostic(uint32_t start, uint32_t end, const std::string& message,
                                const std::string& context) const;
    // Appends the record, or counts it in the summary once the list is full.
    static void keepDiagnostic(std::vector<diagnostic_t>& list, uint64_t& leftOut, diagnostic_t diagnostic,
                               const char* plural);

    std::string observerName_;
    bool urgentClockGuard_ = false;
    bool priorities_ = false;
    bool strictInvariant_ = false;
    bool clockRate_ = false;
    bool strictLowerControllable_ = false;
    bool broadcastClockGuard_ = false;
    SyncStyle syncStyle_ = SyncStyle::None;
    std::list<chanprioritydef_t> chanPriorities_;
    std::map<std::string, int32_t> processPriorities_;
    std::list<templatedef_t> templates_;
    std::list<templatedef_t> dynamicTemplates_;
    std::vector<templatedef_t*> dynamicTable_;
    std::list<instancedef_t> instances_;
    std::list<instancedef_t> chartInstances_;
    int32_t translationMarker_ = 0;
    std::list<instancedef_t> processes_;
    declarations_t globals_;
    expression_t beforeUpdate_;
    expression_t afterUpdate_;
    std::vector<diagnostic_t> errors_;
    std::vector<diagnostic_t> warnings_;
    uint64_t errorsLeftOut_ = 0;  // records the error summary counts; 0 while there is none
    uint64_t warningsLeftOut_ = 0;
    PositionIndex positions_;
};

}  // namespace VESK

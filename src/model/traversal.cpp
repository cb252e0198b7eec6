// Walking a parsed system with a SystemVisitor: global declarations first,
// then every template (its scope, edges and chart parts), then the processes
// and instances of the global scope, then the global I/O declarations,
// progress measures and gantt charts.
#include "model/system.h"
#include "model/system_visitor.h"

namespace VESK {

namespace {

bool isVariableKind(const type_t& t) {
    return t.hasKind(NK_INT) || t.hasKind(NK_DOUBLE) || t.hasKind(NK_BOOL) || t.hasKind(NK_CLOCK) ||
           t.hasKind(NK_CHANNEL) || t.hasKind(NK_SCALAR) || t.hasKind(NK_RECORD);
}

template <typename Record>
Record& recordOf(const binding_t& b) {
    return *static_cast<Record*>(b.payloadMutable());
}

}  // namespace

void TimedAutomataSystem::visitScope(SystemVisitor& visitor, const scope_t& scope) {
    for (uint32_t i = 0; i < scope.count(); ++i) {
        binding_t b = scope.entry(i);
        type_t declared = b.declaredType();
        if (declared.kindCode() == NK_TYPEDEF) {
            visitor.onTypeDefinition(b);
            continue;
        }
        // Records are reached through the payload; a binding without one
        // (a parameter, a select variable) has nothing to present.
        if (b.payload() == nullptr) continue;
        type_t t = declared.innermostElement();
        if (isVariableKind(t)) {
            visitor.onVariable(recordOf<variabledef_t>(b));
        } else if (t.hasKind(NK_LOCATION)) {
            visitor.onLocation(recordOf<locationdef_t>(b));
        } else if (t.hasKind(NK_FUNCTION)) {
            visitor.onFunction(recordOf<functiondef_t>(b));
        } else if (t.hasKind(NK_INSTANCE_LINE)) {
            visitor.onInstanceLine(recordOf<instancelinedef_t>(b));
        }
    }
}

namespace {

void visitTemplate(TimedAutomataSystem& system, SystemVisitor& visitor, templatedef_t& t) {
    if (!visitor.onTemplateStart(t)) return;
    system.visitScope(visitor, t.declarations.scope);
    for (edgedef_t& e : t.edges) visitor.onEdge(e);
    for (messagedef_t& m : t.messages) visitor.onMessage(m);
    for (lscupdatedef_t& u : t.updates) visitor.onLscUpdate(u);
    for (conditiondef_t& c : t.conditions) visitor.onCondition(c);
    visitor.onTemplateEnd(t);
}

}  // namespace

void TimedAutomataSystem::traverse(SystemVisitor& visitor) {
    visitor.onSystemStart(*this);
    visitScope(visitor, globals_.scope);
    for (templatedef_t& t : templates_) visitTemplate(*this, visitor, t);
    for (templatedef_t& t : dynamicTemplates_) visitTemplate(*this, visitor, t);
    for (uint32_t i = 0; i < globals_.scope.count(); ++i) {
        binding_t b = globals_.scope.entry(i);
        if (b.payload() == nullptr) continue;
        type_t t = b.declaredType().innermostElement();
        if (t.hasKind(NK_PROCESS) || t.hasKind(NK_PROCESS_SET)) {
            visitor.onProcess(recordOf<instancedef_t>(b));
        } else if (t.hasKind(NK_INSTANCE) || t.hasKind(NK_LSC_INSTANCE)) {
            visitor.onInstance(recordOf<instancedef_t>(b));
        }
    }
    for (iodecldef_t& io : globals_.ioDeclarations) visitor.onIoDeclaration(io);
    for (progressdef_t& p : globals_.progress) visitor.onProgressMeasure(p);
    for (ganttdef_t& g : globals_.ganttCharts) visitor.onGanttChart(g);
    visitor.onSystemEnd(*this);
}

}  // namespace VESK

// Visitor over a whole parsed system; see TimedAutomataSystem::traverse for
// the order of the calls. Every default does nothing; onTemplateStart
// answers true (visit the template).
#pragma once

#include "model/declarations.h"
#include "model/lsc.h"
#include "model/symbols.h"
#include "model/template.h"

namespace VESK {

class TimedAutomataSystem;

class SystemVisitor {
public:
    virtual ~SystemVisitor() = default;
    virtual void onSystemStart(TimedAutomataSystem&) {}
    virtual void onSystemEnd(TimedAutomataSystem&) {}
    virtual void onVariable(variabledef_t&) {}
    virtual bool onTemplateStart(templatedef_t&) { return true; }
    virtual void onTemplateEnd(templatedef_t&) {}
    virtual void onLocation(locationdef_t&) {}
    virtual void onEdge(edgedef_t&) {}
    virtual void onInstance(instancedef_t&) {}
    virtual void onProcess(instancedef_t&) {}
    virtual void onFunction(functiondef_t&) {}
    virtual void onTypeDefinition(binding_t) {}
    virtual void onIoDeclaration(iodecldef_t&) {}
    virtual void onProgressMeasure(progressdef_t&) {}
    virtual void onGanttChart(ganttdef_t&) {}
    virtual void onInstanceLine(instancelinedef_t&) {}
    virtual void onMessage(messagedef_t&) {}
    virtual void onCondition(conditiondef_t&) {}
    virtual void onLscUpdate(lscupdatedef_t&) {}
};

}  // namespace VESK

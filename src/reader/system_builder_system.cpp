// System builder: instantiation, the system line, priorities, progress
// measures, gantt charts, I/O declarations, before/after updates and
// dynamic templates (see system_builder.h).
#include <boost/format.hpp>

#include "model/model_exceptions.h"
#include "reader/system_builder.h"

namespace VESK {

namespace {

// Accepts both automaton templates (NK_INSTANCE) and chart templates (NK_LSC_INSTANCE). The
// instantiation calls use it, while process() admits only NK_INSTANCE.
bool isTemplateKind(const binding_t& binding) {
    nodekind_t kind = binding.declaredType().kindCode();
    return kind == NK_INSTANCE || kind == NK_LSC_INSTANCE;
}

// int or bool (also by reference), or a reference to a broadcast channel.
bool isDynamicParameterType(const type_t& type) {
    // int and bool are tested with hasKind. A broadcast channel counts only as the first child of
    // an NK_REF type, and childCount is checked first so that child(0) is never asked of an empty
    // reference.
    if (type.hasKind(NK_INT) || type.hasKind(NK_BOOL)) return true;
    return type.kindCode() == NK_REF && type.childCount() > 0 && type.child(0).hasKind(NK_BROADCAST);
}

}  // namespace

// A duplicate name is only reported. The nested scope is still entered so that the leaveScope in
// instantiationEnd stays balanced. The parameters collected in parameterFrame move into that
// scope, where the argument expressions can see them, and parameterFrame starts empty for the next
// declaration.
void SystemBuilder::instantiationBegin(const char* name, uint32_t, const char* templateName) {
    if (topFrame().positionOfName(name) >= 0) {
        reportError(boost::str(boost::format("$Duplicate_definition_of %1%") % name));
    }
    binding_t templ;
    if (!findSymbol(templateName, templ) || !isTemplateKind(templ)) reportError("$Not_a_template");
    scope_t own = scope_t::makeNested(topFrame());
    own.appendAll(parameterFrame);
    enterScope(own);
    parameterFrame = scope_t::makeRoot();
}

// open is the number of the template type's children, the parameters still unbound. On a mismatch
// the count expressions are popped anyway to keep the expression stack in step. For example, a
// template with 2 open parameters given 3 arguments reports too many, drops 3 expressions and
// answers false.
bool SystemBuilder::takeTemplateArguments(const binding_t& templ, uint32_t count,
                                          std::vector<expression_t>& arguments) {
    uint32_t open = templ.declaredType().childCount();
    if (count != open) {
        reportError(count < open ? "$Too_few_arguments" : "$Too_many_arguments");
        takeExpressions(count);
        return false;
    }
    arguments = takeExpressions(count);
    return true;
}

// The top frame is taken before leaving it: it is the scope entered by instantiationBegin and
// holds the instantiation's own parameters. A bad template name was already reported there, so
// here its arguments are only dropped.
void SystemBuilder::instantiationEnd(const char* name, uint32_t, const char* templateName, uint32_t count) {
    scope_t parameters = topFrame();
    leaveScope();
    binding_t templ;
    if (!findSymbol(templateName, templ) || !isTemplateKind(templ)) {
        takeExpressions(count);
        return;
    }
    std::vector<expression_t> arguments;
    if (!takeTemplateArguments(templ, count, arguments)) return;
    instancedef_t& record = instanceRecord(templ);
    // Any kind other than NK_INSTANCE that passed isTemplateKind is NK_LSC_INSTANCE, so it becomes
    // a chart instantiation.
    instancedef_t& instance = templ.declaredType().kindCode() == NK_INSTANCE
                                  ? system.recordInstantiation(name, record, parameters, arguments)
                                  : system.recordLscInstantiation(name, record, parameters, arguments);
    // The loop is bounded by both lengths. For each template parameter in the restricted set, the
    // dependencies of its matching argument are added to the new instance's restricted set.
    for (uint32_t i = 0; i < arguments.size() && i < record.parameters.count(); ++i) {
        if (record.restricted.count(record.parameters.entry(i)) != 0) {
            collectParameterDependencies(instance.restricted, arguments[i]);
        }
    }
}

void SystemBuilder::process(const char* name) {
    binding_t binding;
    // Unlike procPriority, an unknown or non-automaton name here throws TypeException instead of
    // being reported and skipped.
    if (!findSymbol(name, binding)) throw TypeException(boost::format("$No_such_process: %1%") % name);
    if (binding.declaredType().kindCode() != NK_INSTANCE) {
        throw TypeException(boost::format("$Not_a_template: %1%") % binding.spelling());
    }
    system.enlistProcess(instanceRecord(binding));
    procPriority(name);
}

// Each priority separator raises the level by one, so processes named after it get the next
// number.
void SystemBuilder::incProcPriority() { ++priorityLevel; }

// Only checks that the name exists, not its kind.
void SystemBuilder::procPriority(const char* name) {
    binding_t binding;
    if (findSymbol(name, binding)) {
        system.setProcessPriority(name, priorityLevel);
    } else {
        reportError(boost::str(boost::format("$No_such_process: %1%") % name));
    }
}

void SystemBuilder::beginChanPriority() { system.openChanPriority(takeExpression()); }

void SystemBuilder::addChanPriority(char separator) { system.extendChanPriority(separator, takeExpression()); }

// Pushes a null expression that a following beginChanPriority or addChanPriority takes like any
// other entry.
void SystemBuilder::defaultChanPriority() { pushFragment(expression_t()); }

void SystemBuilder::declProgress(bool hasGuard) {
    // The measure is popped first, so the parser pushed it after the guard.
    expression_t measure = takeExpression();
    expression_t guard = hasGuard ? takeExpression() : expression_t();
    system.appendProgressMeasure(currentDeclarations(), guard, measure);
}

// The nested scope entered here collects the chart's select symbols and becomes its parameters in
// ganttDeclEnd.
void SystemBuilder::ganttDeclStart(const char* name) {
    currentGantt = std::make_unique<ganttdef_t>();
    currentGantt->name = name;
    currentGantt->parameters = scope_t::makeRoot();
    enterScope(scope_t::makeNested(topFrame()));
}

void SystemBuilder::ganttDeclSelect(const char* name) { addSelectSymbol(name, topFrame()); }

void SystemBuilder::ganttStart() { enterScope(scope_t::makeNested(topFrame())); }

void SystemBuilder::ganttEntrySelect(const char* name) { addSelectSymbol(name, topFrame()); }

// The value is popped before the condition, so the condition was pushed first. The entry's scope
// is left even when no chart is open, keeping the frames balanced.
void SystemBuilder::ganttEntryEnd() {
    ganttentry_t entry;
    entry.select = topFrame();
    entry.value = takeExpression();
    entry.condition = takeExpression();
    leaveScope();
    if (currentGantt) currentGantt->entries.push_back(entry);
}

void SystemBuilder::ganttDeclEnd() {
    scope_t parameters = topFrame();
    leaveScope();
    if (!currentGantt) return;
    currentGantt->parameters = parameters;
    system.appendGanttChart(currentDeclarations(), *currentGantt);
    // Resetting here lets a later stray entry find no chart instead of appending to this one.
    currentGantt.reset();
}

void SystemBuilder::exprSync(int32_t direction) {
    // An I/O declaration is created on the first sync after the previous one closed. Direction 0
    // adds an input, 1 an output and 2 a csp channel; any other value pops the expression and
    // drops it.
    if (!currentIODecl) currentIODecl = &system.appendIODeclaration();
    expression_t channel = takeExpression();
    switch (direction) {
    case 0: currentIODecl->inputs.push_back(channel); break;
    case 1: currentIODecl->outputs.push_back(channel); break;
    case 2: currentIODecl->csp.push_back(channel); break;
    default: break;
    }
}

// The arguments are the last count expressions of the stack, never more than
// it holds. Parameters declared in a list after the instance name push no
// expression; they are dropped so they cannot reach the next template or
// instantiation.
void SystemBuilder::declIO(const char* name, uint32_t count, uint32_t) {
    if (!currentIODecl) currentIODecl = &system.appendIODeclaration();
    currentIODecl->instanceName = name;
    currentIODecl->parameters = takeExpressions(count);
    // Clearing the pointer closes this declaration, so the next sync opens a new one.
    currentIODecl = nullptr;
    if (parameterFrame.count() != 0) parameterFrame = scope_t::makeRoot();
}

void SystemBuilder::beforeUpdate() { system.assignBeforeUpdate(takeExpression()); }

void SystemBuilder::afterUpdate() { system.assignAfterUpdate(takeExpression()); }

void SystemBuilder::declDynamicTemplate(const char* name) {
    if (topFrame().positionOfName(name) >= 0) {
        reportError(boost::str(boost::format("$Duplicate_definition_of %1%") % name));
    }
    // Bad parameter types and duplicates are only reported; the template is still declared with
    // the whole frame.
    for (uint32_t i = 0; i < parameterFrame.count(); ++i) {
        if (!isDynamicParameterType(parameterFrame.entry(i).declaredType())) {
            reportError(
                "Parameters to a dynamic template must be either booleans or integers and cannot be references");
        }
    }
    system.declareDynamicTemplate(name, parameterFrame);
    parameterFrame = scope_t::makeRoot();
}

void SystemBuilder::documentComplete() {}

}  // namespace VESK

// Adding declarations to declaration blocks and templates. Records are
// appended first and their names declared with the record as payload; a
// name already bound in the same scope is then reported by throwing
// TypeException("$Duplicate_definition_of NAME"), the record staying added.
#include "model/model_exceptions.h"
#include "model/system.h"

namespace VESK {

namespace {

// boost::format puts the name in place of %1%, so a clash on x reports "$Duplicate_definition_of
// x".
[[noreturn]] void duplicate(const std::string& name) {
    throw TypeException(boost::format("$Duplicate_definition_of %1%") % name);
}

bool boundIn(const scope_t& scope, const std::string& name) { return scope.positionOfName(name) != -1; }

}  // namespace

variabledef_t& TimedAutomataSystem::declareVariableIn(std::list<variabledef_t>& variables, scope_t scope,
                                                      const type_t& type, const std::string& name) {
    // The check must run before declare, because once declared the name would always be found.
    bool existed = boundIn(scope, name);
    // emplace_back on a std::list never moves earlier records, so &record stays valid as the
    // binding's payload.
    variabledef_t& record = variables.emplace_back();
    record.binding = scope.declare(name, type, &record);
    if (existed) duplicate(name);
    return record;
}

variabledef_t& TimedAutomataSystem::declareVariable(declarations_t& block, const type_t& type, const std::string& name,
                                                    const expression_t& initialiser) {
    // A duplicate throws inside declareVariableIn, before the initialiser is set, so the record
    // that stays added has no initialiser.
    variabledef_t& record = declareVariableIn(block.variables, block.scope, type, name);
    record.initialiser = initialiser;
    return record;
}

variabledef_t& TimedAutomataSystem::declareLocalVariable(functiondef_t& function, scope_t scope, const type_t& type,
                                                         const std::string& name, const expression_t& initialiser) {
    variabledef_t& record = declareVariableIn(function.localVariables, scope, type, name);
    record.initialiser = initialiser;
    return record;
}

bool TimedAutomataSystem::declareFunction(declarations_t& block, const type_t& type, const std::string& name,
                                          functiondef_t*& function) {
    // Unlike variables, a duplicate function is reported through the false result and not by
    // throwing; function points to the new record either way.
    bool existed = boundIn(block.scope, name);
    functiondef_t& record = block.functions.emplace_back();
    function = &record;
    record.binding = block.scope.declare(name, type, &record);
    return !existed;
}

void TimedAutomataSystem::appendProgressMeasure(declarations_t& block, const expression_t& guard,
                                                const expression_t& measure) {
    block.progress.push_back(progressdef_t{guard, measure});
}

void TimedAutomataSystem::appendGanttChart(declarations_t& block, const ganttdef_t& chart) {
    block.ganttCharts.push_back(chart);
}

// IO declarations always go to the global declarations, never to a template's block.
iodecldef_t& TimedAutomataSystem::appendIODeclaration() { return globals_.ioDeclarations.emplace_back(); }

// --- templates ------------------------------------------------------------

locationdef_t& templatedef_t::declareLocation(const std::string& name, const expression_t& invariant,
                                              const expression_t& expRate) {
    bool existed = boundIn(declarations.scope, name);
    locationdef_t& location = locations.emplace_back();
    location.binding = declarations.scope.declare(name, type_t::makePrimitive(NK_LOCATION), &location);
    // The number is the location's index in the template's list, counted after the append, so the
    // first location gets 0.
    location.number = static_cast<int32_t>(locations.size() - 1);
    location.invariant = invariant;
    location.expRate = expRate;
    // A duplicate still leaves a numbered location behind, so later locations keep counting past
    // it.
    if (existed) duplicate(name);
    return location;
}

branchpointdef_t& templatedef_t::declareBranchpoint(const std::string& name) {
    bool existed = boundIn(declarations.scope, name);
    branchpointdef_t& branchpoint = branchpoints.emplace_back();
    branchpoint.binding = declarations.scope.declare(name, type_t::makePrimitive(NK_BRANCHPOINT), &branchpoint);
    // Branchpoints are numbered in a sequence of their own, separate from the locations.
    branchpoint.number = static_cast<int32_t>(branchpoints.size() - 1);
    if (existed) duplicate(name);
    return branchpoint;
}

namespace {

// Resolves an edge end to the record its binding carries as payload. A null binding leaves both
// pointers null, and any type that is not a location is read as a branchpoint.
void setEnd(const binding_t& b, locationdef_t*& location, branchpointdef_t*& branchpoint) {
    location = nullptr;
    branchpoint = nullptr;
    if (b.isNull()) return;
    if (b.declaredType().hasKind(NK_LOCATION)) {
        location = static_cast<locationdef_t*>(b.payloadMutable());
    } else {
        branchpoint = static_cast<branchpointdef_t*>(b.payloadMutable());
    }
}

}  // namespace

edgedef_t& templatedef_t::declareEdge(const binding_t& source, const binding_t& target, bool controllable,
                                      const std::string& actname) {
    // Numbers continue from the last edge's number rather than from the list size; edges numbered
    // 0 and 5 make the next one 6.
    int32_t number = edges.empty() ? 0 : edges.back().number + 1;
    edgedef_t& edge = edges.emplace_back();
    edge.number = number;
    edge.controllable = controllable;
    edge.actname = actname;
    setEnd(source, edge.src, edge.srcb);
    setEnd(target, edge.dst, edge.dstb);
    return edge;
}

void templatedef_t::absorbVariables(const templatedef_t& source, templatedef_t& target) {
    // A copy first: absorbing a template into itself must not walk a growing list.
    std::list<variabledef_t> copies = source.declarations.variables;
    // Each copy keeps the source's binding handle, so the target scope refers to the same binding
    // entries as the source, and no duplicate check is made.
    for (const variabledef_t& v : copies) {
        target.declarations.variables.push_back(v);
        target.declarations.scope.append(v.binding);
    }
}

}  // namespace VESK

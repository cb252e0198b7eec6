// System builder: construction, templates, locations, branchpoints, edges
// and select symbols (see system_builder.h).
#include "reader/system_builder.h"

#include <boost/format.hpp>

#include <algorithm>

namespace VESK {

namespace {

std::string duplicateMessage(const char* name) {
    return boost::str(boost::format("$Duplicate_definition_of %1%") % name);
}

}  // namespace

SystemBuilder::SystemBuilder(TimedAutomataSystem& sys) : StatementBuilder(sys) {}

SystemBuilder::~SystemBuilder() = default;

// An empty stack yields a null expression, so a callback whose operand never arrived still runs.
expression_t SystemBuilder::takeExpression() {
    if (fragments.empty()) return expression_t();
    expression_t top = fragments.back();
    fragments.pop_back();
    return top;
}

std::vector<expression_t> SystemBuilder::takeExpressions(uint32_t count) {
    // With count 3 and only 2 fragments on the stack, both are taken, deepest first, and the stack
    // is left empty.
    size_t taken = std::min<size_t>(count, fragments.size());
    std::vector<expression_t> result(fragments.end() - static_cast<std::ptrdiff_t>(taken), fragments.end());
    fragments.resize(fragments.size() - taken);
    return result;
}

instancedef_t& SystemBuilder::instanceRecord(const binding_t& binding) {
    return *static_cast<instancedef_t*>(binding.payloadMutable());
}

declarations_t& SystemBuilder::currentDeclarations() {
    return currentTemplate ? currentTemplate->declarations : system.globalDeclarations();
}

variabledef_t& SystemBuilder::addVariable(const type_t& type, const char* name, const expression_t& initialiser) {
    // Inside a function body, variables go to the innermost frame of that function.
    if (currentFunction) {
        return system.declareLocalVariable(*currentFunction, topFrame(), type, name, initialiser);
    }
    return system.declareVariable(currentDeclarations(), type, name, initialiser);
}

bool SystemBuilder::addFunction(const type_t& type, const char* name) {
    functiondef_t* function = nullptr;
    bool fresh = system.declareFunction(currentDeclarations(), type, name, function);
    // currentFunction is set to whatever record the system hands back, even when the name was not
    // fresh. The caller then reports the duplicate and still builds the body.
    currentFunction = function;
    return fresh;
}

// The body of a template declared ahead as dynamic: its parameters must
// match the declaration's, and the body sees the declaration's parameters.
void SystemBuilder::beginDynamicBody(templatedef_t& templ) {
    // A template without a parameter scope counts as having 0 parameters.
    uint32_t declared = templ.parameters.isNull() ? 0 : templ.parameters.count();
    if (declared != parameterFrame.count()) {
        reportError("Inconsistent parameters");
    } else {
        for (uint32_t i = 0; i < declared; ++i) {
            binding_t expected = templ.parameters.entry(i);
            binding_t given = parameterFrame.entry(i);
            // Parameters are compared pairwise by name and outer kind only. A mismatch is only
            // reported, and the template is still marked defined and opened.
            if (expected.name() != given.name() ||
                expected.declaredType().kindCode() != given.declaredType().kindCode()) {
                reportError("Inconsistent parameters");
            }
        }
    }
    templ.isDefined = 1;
    currentTemplate = &templ;
}

void SystemBuilder::procBegin(const char* name, bool isTimedAutomaton, const std::string& type,
                              const std::string& mode) {
    clearChartRecords();
    if (templatedef_t* dynamic = system.findDynamicTemplate(name)) {
        beginDynamicBody(*dynamic);
    } else {
        // A duplicate name is only reported; a template of that name is still declared.
        if (topFrame().positionOfName(name) >= 0) reportError(duplicateMessage(name));
        // A name listed as a chart template is never declared as a timed automaton, whatever
        // isTimedAutomaton says. Timed automata receive empty type and mode strings.
        bool isChart = std::find(lscTemplateNames.begin(), lscTemplateNames.end(), name) != lscTemplateNames.end();
        bool isTA = isTimedAutomaton && !isChart;
        currentTemplate = isTA ? &system.declareTemplate(name, parameterFrame, true, std::string(), std::string())
                               : &system.declareTemplate(name, parameterFrame, false, type, mode);
    }
    // Records the frame count before the template's scope is entered, so procEnd can close exactly
    // down to it.
    templateDepth = frameCount();
    enterScope(currentTemplate->declarations.scope);
    // Gives the next declaration an empty parameter scope of its own.
    parameterFrame = scope_t::makeRoot();
}

void SystemBuilder::leaveScopesDownTo(size_t depth) {
    while (frameCount() > depth && frameCount() > 1) leaveScope();
}

// Scopes a reader left open inside the template (after an error it
// recovered from) are closed with it.
void SystemBuilder::procEnd() {
    currentTemplate = nullptr;
    currentEdge = nullptr;
    clearChartRecords();
    // A templateDepth of 0 means no template was opened, so an unmatched end closes nothing.
    if (templateDepth != 0) leaveScopesDownTo(templateDepth);
    templateDepth = 0;
    edgeDepth = 0;
    instanceNameDepth = 0;
}

void SystemBuilder::procState(const char* name, bool hasInvariant, bool hasRate) {
    // The rate was pushed after the invariant, so it is popped first. Without a template both are
    // still consumed.
    expression_t rate = hasRate ? takeExpression() : expression_t();
    expression_t invariant = hasInvariant ? takeExpression() : expression_t();
    if (currentTemplate) currentTemplate->declareLocation(name, invariant, rate);
}

void SystemBuilder::markLocation(const char* name, nodekind_t prefix, nodekind_t conflicting) {
    binding_t location;
    if (!findSymbol(name, location) || !location.declaredType().hasKind(NK_LOCATION)) {
        reportError("$Location_expected");
        return;
    }
    type_t type = location.declaredType();
    // With prefix NK_URGENT and conflicting NK_COMMITTED, an already committed location is
    // reported and its type is left unchanged.
    if (type.hasKind(conflicting)) {
        reportError("$States_cannot_be_committed_and_urgent_at_the_same_time");
        return;
    }
    location.setDeclaredType(type_t::makePrefixed(type, prefix, currentSpan()));
}

void SystemBuilder::procStateCommit(const char* name) { markLocation(name, NK_COMMITTED, NK_URGENT); }

void SystemBuilder::procStateUrgent(const char* name) { markLocation(name, NK_URGENT, NK_COMMITTED); }

void SystemBuilder::procStateInit(const char* name) {
    binding_t location;
    // The name must resolve to a location inside an open template. A branchpoint or an unknown
    // name is reported.
    if (currentTemplate && findSymbol(name, location) && location.declaredType().hasKind(NK_LOCATION)) {
        currentTemplate->init = location;
    } else {
        reportError("$Location_expected");
    }
}

void SystemBuilder::procBranchpoint(const char* name) {
    if (currentTemplate) currentTemplate->declareBranchpoint(name);
}

bool SystemBuilder::findEdgeEnd(const char* name, binding_t& binding) const {
    if (!findSymbol(name, binding)) return false;
    type_t type = binding.declaredType();
    return type.hasKind(NK_LOCATION) || type.hasKind(NK_BRANCHPOINT);
}

void SystemBuilder::procEdgeBegin(const char* source, const char* target, bool controllable, const char* actionName) {
    currentEdge = nullptr;
    // Recorded before any scope is entered, so procEdgeEnd also closes the scope of an edge that
    // was refused.
    edgeDepth = frameCount();
    binding_t from, to;
    if (!findEdgeEnd(source, from)) {
        reportError("$No_such_location_or_branchpoint_(source)");
    } else if (!findEdgeEnd(target, to)) {
        reportError("$No_such_location_or_branchpoint_(destination)");
    } else if (currentTemplate) {
        currentEdge = &currentTemplate->declareEdge(from, to, controllable, actionName);
        // An edge without labels keeps the constant 1 as its guard, update and probability weight.
        currentEdge->guard = integerConstant(1);
        currentEdge->assign = integerConstant(1);
        currentEdge->prob = integerConstant(1);
        // Select symbols of this edge are declared in this nested scope, which is visible only to
        // its labels.
        currentEdge->select = scope_t::makeNested(topFrame());
        enterScope(currentEdge->select);
        return;
    }
    // No edge: its labels are still read, into a scope of their own.
    enterScope(scope_t::makeNested(topFrame()));
}

void SystemBuilder::procEdgeEnd(const char*, const char*) {
    currentEdge = nullptr;
    // edgeDepth 0 means no edge is open, so an unmatched end closes nothing.
    if (edgeDepth != 0) leaveScopesDownTo(edgeDepth);
    edgeDepth = 0;
}

void SystemBuilder::procSelect(const char* name) { addSelectSymbol(name, topFrame()); }

void SystemBuilder::procGuard() {
    // Each label consumes its expression even without an edge record, which keeps the fragment
    // stack balanced.
    expression_t guard = takeExpression();
    if (currentEdge) currentEdge->guard = guard;
}

void SystemBuilder::procSync(int32_t direction) {
    expression_t channel = takeExpression();
    if (currentEdge) currentEdge->sync = expression_t::makeSync(channel, direction, currentSpan());
}

void SystemBuilder::procUpdate() {
    expression_t update = takeExpression();
    if (currentEdge) currentEdge->assign = update;
}

void SystemBuilder::procProb() {
    expression_t weight = takeExpression();
    if (currentEdge) currentEdge->prob = weight;
}

void SystemBuilder::addSelectSymbol(const char* name, const scope_t& scope) {
    // With no type delivered, nothing is declared.
    if (typeFragments.empty()) return;
    type_t type = popType();
    if (!type.hasKind(NK_CONSTANT)) type = type_t::makePrefixed(type, NK_CONSTANT, NO_SPAN);
    // Both checks must pass. A plain int without bounds fails only the second check and gets
    // "$Range_expected".
    if (!type.hasKind(NK_SCALAR) && !type.hasKind(NK_INT)) {
        reportError("$Scalar_set_or_integer_expected");
        return;
    }
    if (!type.hasKind(NK_RANGE)) {
        reportError("$Range_expected");
        return;
    }
    binding_t visible;
    // A visible symbol of the same name only causes a warning; the select symbol is still
    // declared.
    if (findSymbol(name, visible)) reportWarning(boost::str(boost::format("%1% $shadows_a_variable") % name));
    // declare needs a non-const scope, so a copy of the handle is taken.
    scope_t target = scope;
    target.declare(name, type, nullptr);
}

}  // namespace VESK

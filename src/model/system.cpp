// The parsed system: construction, templates, instantiation, the system
// line, priorities and diagnostics.
#include "model/system.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "model/model_exceptions.h"

namespace VESK {

namespace {

// A single empty mark with static lifetime, so lineAt can hand out a reference that stays valid
// after the call even when no positions were recorded.
const linemark_t kNoMark{};

// A null parameter scope is replaced by a fresh root scope, so the callers below can count, append
// and build types from it without testing for null.
scope_t orEmpty(const scope_t& scope) { return scope.isNull() ? scope_t::makeRoot() : scope; }

}  // namespace

TimedAutomataSystem::TimedAutomataSystem() {
    globals_.scope = scope_t::makeRoot();
    // The root scope is made just before this, so the clock takes the first global slot and every
    // later global declaration follows it.
    declareVariable(globals_, type_t::makePrimitive(NK_CLOCK, NO_SPAN), "t(0)", expression_t());
}

TimedAutomataSystem::~TimedAutomataSystem() = default;

// --- templates ------------------------------------------------------------

templatedef_t& TimedAutomataSystem::declareTemplate(const std::string& name, const scope_t& parameters, bool isTA,
                                                    const std::string& type, const std::string& mode) {
    scope_t params = orEmpty(parameters);
    // Automaton templates are bound with an instance type and charts with a chart-instance type;
    // both list the parameters as labelled children.
    type_t bindingType = isTA ? type_t::makeInstance(params) : type_t::makeLscInstance(params);
    // std::list keeps the element in place, so the references and the payload pointer taken below
    // stay valid as more templates are declared.
    templatedef_t& t = templates_.emplace_back();
    t.parameters = params;
    t.declarations.scope = scope_t::makeNested(globals_.scope);
    t.declarations.scope.appendAll(params);
    // A template points at itself; fillInstance copies this pointer, so every instance made from
    // it, directly or through another instance, reaches the defining template.
    t.templ = &t;
    // The payload is the template record seen as its instancedef_t base, so a global lookup of the
    // name yields the template as an instantiable record.
    t.binding = globals_.scope.declare(name, bindingType, static_cast<instancedef_t*>(&t));
    t.argumentCount = 0;
    // Every parameter starts unbound; an instantiation sets its own count from the parameters it
    // leaves open.
    t.unboundCount = static_cast<int32_t>(params.count());
    t.isTA = isTA;
    t.isDynamic = false;
    t.type = type;
    t.mode = mode;
    return t;
}

templatedef_t& TimedAutomataSystem::declareDynamicTemplate(const std::string& name, const scope_t& parameters) {
    scope_t params = orEmpty(parameters);
    type_t bindingType = type_t::makeInstance(params);
    templatedef_t& t = dynamicTemplates_.emplace_back();
    t.parameters = params;
    t.declarations.scope = scope_t::makeNested(globals_.scope);
    t.declarations.scope.appendAll(params);
    t.templ = &t;
    t.binding = globals_.scope.declare(name, bindingType, static_cast<instancedef_t*>(&t));
    t.unboundCount = static_cast<int32_t>(params.count());
    t.isTA = true;
    t.isDynamic = true;
    // The index is this template's position in dynamicTemplates_, taken after the append: the
    // third dynamic template gets 2, matching its slot in dynamicTemplateTable.
    t.dynamicIndex = static_cast<int32_t>(dynamicTemplates_.size() - 1);
    return t;
}

// Linear scan by binding name; the first match wins, and nullptr means no dynamic template has
// that name.
templatedef_t* TimedAutomataSystem::findDynamicTemplate(const std::string& name) {
    for (templatedef_t& t : dynamicTemplates_) {
        if (t.binding.name() == name) return &t;
    }
    return nullptr;
}

const std::vector<templatedef_t*>& TimedAutomataSystem::dynamicTemplateTable() {
    // The cached pointer table is rebuilt only when its length differs from the list's; the
    // pointers stay valid because list elements never move.
    if (dynamicTable_.size() != dynamicTemplates_.size()) {
        dynamicTable_.clear();
        for (templatedef_t& t : dynamicTemplates_) dynamicTable_.push_back(&t);
    }
    return dynamicTable_;
}

// --- instantiation --------------------------------------------------------

void TimedAutomataSystem::fillInstance(instancedef_t& record, instancedef_t& templ, const scope_t& parameters,
                                       const std::vector<expression_t>& arguments) {
    // The new record's unbound count is the number of parameters it still declares, not the number
    // of arguments given.
    record.unboundCount = static_cast<int32_t>(parameters.count());
    record.parameters = parameters;
    scope_t templateParams = templ.parameters;  // the template's own list, before appending
    scope_t shared = parameters;
    if (!templateParams.isNull() && templateParams != shared) shared.appendAll(templateParams);
    // The record starts from the template's existing argument map and then overrides the entries
    // for the positions given here.
    record.arguments = templ.arguments;
    record.argumentCount = static_cast<int32_t>(arguments.size());
    // Copies the template's own templ pointer rather than &templ, so an instance of an instance
    // still points at the defining template.
    record.templ = templ.templ;
    // Only as many arguments as the template has parameters are mapped: with parameters (a, b, c)
    // and arguments [1, 2], a maps to 1 and b to 2, while c keeps whatever templ.arguments held;
    // surplus arguments still count in argumentCount.
    uint32_t known = templateParams.isNull() ? 0 : templateParams.count();
    for (uint32_t i = 0; i < arguments.size() && i < known; ++i) {
        record.arguments[templateParams.entry(i)] = arguments[i];
    }
}

instancedef_t& TimedAutomataSystem::appendInstance(std::list<instancedef_t>& list, const std::string& name,
                                                   const type_t& type) {
    // The record is placed in the list before the binding is declared, so the payload pointer
    // refers to its final, stable address.
    instancedef_t& record = list.emplace_back();
    record.binding = globals_.scope.declare(name, type, &record);
    return record;
}

instancedef_t& TimedAutomataSystem::recordInstantiation(const std::string& name, instancedef_t& templ,
                                                        const scope_t& parameters,
                                                        const std::vector<expression_t>& arguments) {
    scope_t params = orEmpty(parameters);
    instancedef_t& record = appendInstance(instances_, name, type_t::makeInstance(params));
    fillInstance(record, templ, params, arguments);
    return record;
}

instancedef_t& TimedAutomataSystem::recordLscInstantiation(const std::string& name, instancedef_t& templ,
                                                           const scope_t& parameters,
                                                           const std::vector<expression_t>& arguments) {
    scope_t params = orEmpty(parameters);
    instancedef_t& record = appendInstance(chartInstances_, name, type_t::makeLscInstance(params));
    fillInstance(record, templ, params, arguments);
    return record;
}

void TimedAutomataSystem::bindInstanceLine(instancelinedef_t& line, instancedef_t& templ, const scope_t& parameters,
                                           const std::vector<expression_t>& arguments) {
    // Fills an existing instance line in place; unlike the two calls above, it adds no list entry
    // and declares no global name.
    fillInstance(line, templ, orEmpty(parameters), arguments);
}

instancedef_t& TimedAutomataSystem::enlistProcess(const instancedef_t& instance) {
    type_t type;
    // With nothing left unbound, the process type lists the template's declaration scope;
    // otherwise it becomes a process set carrying the children of the instance's declared type.
    if (instance.unboundCount == 0) {
        type = type_t::makeProcess(instance.templ ? instance.templ->declarations.scope : scope_t());
    } else {
        type = type_t::makeProcessSet(instance.binding.isNull() ? type_t() : instance.binding.declaredType());
    }
    // The process is a copy of the instance, whose binding is then replaced by a new global
    // declaration with the same spelling that points at the copy.
    instancedef_t& process = processes_.emplace_back(instance);
    std::string name = instance.binding.isNull() ? std::string() : instance.binding.spelling();
    process.binding = globals_.scope.declare(name, type, &process);
    return process;
}

void TimedAutomataSystem::withdrawProcess(const binding_t& process) {
    // The scope entry is dropped before the record its payload points at is erased; only the first
    // record with that binding is removed, and nothing is erased when none matches.
    globals_.scope.drop(process);
    auto it = std::find_if(processes_.begin(), processes_.end(),
                           [&](const instancedef_t& p) { return p.binding == process; });
    if (it != processes_.end()) processes_.erase(it);
}

// --- priorities -----------------------------------------------------------

void TimedAutomataSystem::openChanPriority(const expression_t& head) {
    priorities_ = true;
    // Each call opens a new group; later entries from extendChanPriority go into the most recently
    // opened group.
    chanPriorities_.emplace_back().head = head;
}

void TimedAutomataSystem::extendChanPriority(char separator, const expression_t& channel) {
    // An entry arriving with no group open first opens a group with a null head.
    if (chanPriorities_.empty()) openChanPriority(expression_t());
    chanPriorities_.back().entries.emplace_back(separator, channel);
}

void TimedAutomataSystem::setProcessPriority(const std::string& name, int32_t level) {
    // A level of 0 is still stored but does not raise the flag; a repeated name overwrites its
    // earlier level.
    if (level != 0) priorities_ = true;
    processPriorities_[name] = level;
}

int32_t TimedAutomataSystem::processPriorityOf(const std::string& name) const {
    auto it = processPriorities_.find(name);
    // Unknown names read as 0, the same as an explicit level of 0.
    return it == processPriorities_.end() ? 0 : it->second;
}

// --- positions and diagnostics --------------------------------------------

void TimedAutomataSystem::recordPosition(uint32_t position, int32_t offset, int32_t line, const std::string& path) {
    positions_.record(position, offset, line, path);
}

const linemark_t& TimedAutomataSystem::lineAt(uint32_t position) const {
    return positions_.isEmpty() ? kNoMark : positions_.locate(position);
}

diagnostic_t TimedAutomataSystem::makeDiagnostic(uint32_t start, uint32_t end, const std::string& message,
                                                 const std::string& context) const {
    diagnostic_t d;
    // Both the resolved line marks and the raw positions are kept on the record.
    d.end = lineAt(end);
    d.start = lineAt(start);
    d.startPosition = start;
    d.endPosition = end;
    d.message = message;
    d.context = context;
    return d;
}

void TimedAutomataSystem::keepDiagnostic(std::vector<diagnostic_t>& list, uint64_t& leftOut, diagnostic_t diagnostic,
                                         const char* plural) {
    // The list grows only while no summary exists and it is below the cap.
    if (leftOut == 0 && list.size() < kMaxDiagnosticRecords) {
        list.push_back(std::move(diagnostic));
        return;
    }
    // The last kept record gives way to the summary, which counts it too.
    leftOut = leftOut == 0 ? 2 : leftOut + 1;
    list.back() = leftOutSummary(leftOut, plural);
}

diagnostic_t leftOutSummary(uint64_t count, const std::string& plural) {
    diagnostic_t summary;
    // Marks past every position: the record points at no text.
    summary.start.position = UINT32_MAX;
    summary.end.position = UINT32_MAX;
    summary.endPosition = INT32_MAX;
    // A count of 5 with "errors" yields "... and 5 more errors".
    summary.message = "... and " + std::to_string(count) + " more " + plural;
    summary.leftOut = count;
    return summary;
}

void TimedAutomataSystem::reportError(uint32_t start, uint32_t end, const std::string& message,
                                      const std::string& context) {
    keepDiagnostic(errors_, errorsLeftOut_, makeDiagnostic(start, end, message, context), "errors");
}

void TimedAutomataSystem::reportWarning(uint32_t start, uint32_t end, const std::string& message) {
    // Warnings never carry a context.
    keepDiagnostic(warnings_, warningsLeftOut_, makeDiagnostic(start, end, message, ""), "warnings");
}

}  // namespace VESK

// Process preparation for the observer: instance lines named after compiled
// processes, processes expanded from free parameters declared as explicit
// instances, process numbers, and a private template per process (see
// translator.h).
#include <boost/format.hpp>

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "compiler/observer/chart_shape.h"
#include "compiler/observer/translator.h"

using namespace VESK;

namespace observer {

namespace {

// T(1,2) becomes T1_2: every comma an underscore, the first parentheses gone.
std::string expandedInstanceName(std::string name) {
    std::replace(name.begin(), name.end(), ',', '_');
    name.erase(name.find('('), 1);
    auto close = name.find(')');
    if (close != std::string::npos) name.erase(close, 1);
    return name;
}

}  // namespace

void Translator::prepare() {
    templateName_ = "obsTATemplate";
    senderName_ = "src";
    receiverName_ = "dst";
    committedName_ = "nxtCmt";
    fireName_ = "mayFire";
    suffix_ = "_o";
    declareIntVariable(senderName_);
    declareIntVariable(receiverName_);
    resolveInstanceLines();
    system.setTranslationMarker(1);
    instantiateExpandedProcesses();
    int32_t number = 1;
    for (const instancedef_t& process : system.processList()) processNumbers_[process.binding.name()] = number++;
    simregions_ = chart().buildSimregions();
    for (instancedef_t& process : system.processList()) {
        if (!isTemplateShared(process.templ)) continue;
        templatedef_t& copy = copyTemplate(*process.templ, process.binding.name());
        process.templ = &copy;
        process.binding.setDeclaredType(type_t::makeProcess(copy.declarations.scope));
    }
}

// The arguments of a line go in the order of its template's parameters.
void Translator::resolveInstanceLines() {
    std::vector<std::string> names;
    for (const CompiledProcess& p : services_.staticProcesses()) names.push_back(p.name);
    for (instancelinedef_t& line : chart().instanceLines) {
        std::string text = line.binding.name();
        if (line.templ != nullptr) {
            text = line.templ->binding.name();
            if (!line.arguments.empty()) {
                text += "(";
                bool first = true;
                const scope_t& parameters = line.templ->parameters;
                for (uint32_t i = 0; !parameters.isNull() && i < parameters.count(); ++i) {
                    auto it = line.arguments.find(parameters.entry(i));
                    if (it == line.arguments.end()) continue;
                    if (!first) text += ",";
                    text += substitutedCopy(it->second, chartInstance_).render();
                    first = false;
                }
                text += ")";
                line.binding.respell(text);
            }
        }
        if (std::find(names.begin(), names.end(), text) == names.end()) {
            throw std::runtime_error(boost::str(boost::format("$No_such_TA_process: %1%") % text));
        }
    }
}

void Translator::instantiateExpandedProcesses() {
    for (;;) {
        auto& processes = system.processList();
        auto it = std::find_if(processes.begin(), processes.end(), [](const instancedef_t& p) {
            return p.binding.declaredType().kindCode() == NK_PROCESS_SET;
        });
        if (it == processes.end()) break;
        system.withdrawProcess(it->binding);
    }
    const scope_t& chartScope = chart().declarations.scope;
    for (const CompiledProcess& process : services_.staticProcesses()) {
        // A process of the same name as its template hides the template's
        // binding; either record leads to the template.
        binding_t templ = resolve(process.templateName);
        const nodekind_t kind = templ.declaredType().kindCode();
        if ((kind != NK_INSTANCE && kind != NK_PROCESS) || templ.payload() == nullptr) {
            throw std::runtime_error("Unresolved symbol");
        }
        const instancedef_t& record = instanceRecord(templ);
        if (record.templ == nullptr) throw std::runtime_error("Unresolved symbol");
        instancelinedef_t* line = nullptr;
        for (instancelinedef_t& l : chart().instanceLines) {
            if (l.binding.name() == process.name) {
                line = &l;
                break;
            }
        }
        if (process.name.find('(') == std::string::npos) continue;
        // The process must stand for an instance line: one written with its
        // name, or one whose arguments (chart parameters among them) came
        // out as its name.
        binding_t written;
        if (!line && !chartScope.lookup(process.name, written)) throw std::runtime_error("Unresolved symbol");
        const std::string name = expandedInstanceName(process.name);
        instantiate(name, process.templateName, record.templ->unboundCount,
                    getMapping(*record.templ, process.arguments), 0);
        this->process(name.c_str());
        if (line) line->binding.respell(name);
    }
}

// Parameter names are looked up among the template's parameters, where they
// are declared; the global scope does not know them.
std::map<binding_t, expression_t> Translator::getMapping(
    const templatedef_t& t, const std::vector<std::pair<std::string, std::string>>& arguments) {
    std::map<binding_t, expression_t> mapping;
    for (const auto& [name, valueText] : arguments) {
        binding_t parameter;
        if (t.parameters.isNull() || !t.parameters.lookup(name, parameter)) {
            throw std::runtime_error("Unresolved symbol");
        }
        std::istringstream in(valueText);
        int32_t value = 0;
        if (!(in >> value)) throw std::runtime_error("Error in Translator::getMapping().");
        mapping[parameter] = expression_t::makeInt(value);
    }
    return mapping;
}

bool Translator::isTemplateShared(const templatedef_t* t) const {
    int32_t count = 0;
    for (const instancedef_t& process : system.processList()) {
        if (process.templ == t && ++count >= 2) return true;
    }
    return false;
}

// Labels are re-bound by name from the new edge's select scope outward, so a
// select variable shadows a template or global name as in the original.
templatedef_t& Translator::copyTemplate(const templatedef_t& t, const std::string& processName) {
    checkCopyable(t);
    const std::string name = processName + "Template";
    templatedef_t* remembered = currentTemplate;
    beginTemplateFrom(t, name);
    templatedef_t& copy = *currentTemplate;
    for (const locationdef_t& l : t.locations) {
        const std::string& locationName = l.binding.name();
        expression_t invariant = l.invariant;
        if (!invariant.isNull()) invariant = invariant.rebindToScope(copy.declarations.scope, scope_t());
        copy.declareLocation(locationName, invariant, expression_t());
        if (t.init == l.binding) procStateInit(locationName.c_str());
        const type_t type = l.binding.declaredType();
        if (type.hasKind(NK_COMMITTED)) {
            procStateCommit(locationName.c_str());
        } else if (type.hasKind(NK_URGENT)) {
            procStateUrgent(locationName.c_str());
        }
    }
    for (const edgedef_t& e : t.edges) {
        procEdgeBegin(e.src->binding.name().c_str(), e.dst->binding.name().c_str(), e.controllable, e.actname.c_str());
        if (!e.select.isNull() && e.select.count() > 0) {
            binding_t first = e.select.entry(0);
            pushType(first.declaredType());
            procSelect(first.name().c_str());
        }
        if (currentEdge) {
            const scope_t select = currentEdge->select;
            if (!e.guard.isNull()) currentEdge->guard = e.guard.rebindToScope(select, scope_t());
            if (!e.assign.isNull()) currentEdge->assign = e.assign.rebindToScope(select, scope_t());
            if (!e.sync.isNull()) currentEdge->sync = e.sync.rebindToScope(select, scope_t());
        }
        procEdgeEnd(nullptr, nullptr);
    }
    if (!t.restricted.empty() && &copy != &t) copy.restricted = t.restricted;
    copy.declarations.progress = t.declarations.progress;
    procEnd();
    currentTemplate = remembered;
    return copy;
}

}  // namespace observer

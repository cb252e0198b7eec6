// Models for the chart observer tests, read through the real reader.
//
// ObserverModel writes a document from automata (locations, first one
// initial, "!" before a name for committed and "~" for urgent; edges with
// select, guard, synchronisation and assignment texts), one chart (instance
// lines by name, messages and conditions at chart places, an optional
// prechart place) and the instantiation and system texts. TableServices
// answers the translation's questions to the compiled model from a table of
// processes (by default the system line's processes under their own names,
// which is how the compiler names processes without free parameters) and
// from the independent constant evaluator of model_testing.h. Probe opens
// the translator's passes and helpers to the tests. Finders return the
// records the tests look at by name and fail the test when there is none.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/model_testing.h"
#include "compiler/observer/observer_services.h"
#include "compiler/observer/translator.h"
#include "model/system.h"
#include "reader/load.h"

namespace observer_testing {

using model_testing::xmlEscaped;

struct EdgeText {
    std::string from, to, select, guard, sync, assign;
};

struct Automaton {
    std::string name;
    std::vector<std::string> locations;
    std::vector<EdgeText> edges;
    std::string parameters = "";
    std::string declarations = "";
    std::vector<std::string> branchpoints = {};
};

struct MessageText {
    std::string from, to;
    int place;
    std::string channel;
};

struct ConditionText {
    std::vector<std::string> anchors;
    int place;
    bool hot;
    std::string label;
};

struct Chart {
    std::string name = "C";
    std::vector<std::string> lines;
    std::vector<MessageText> messages;
    std::vector<ConditionText> conditions = {};
    int prechart = -1;  // place of the prechart's end; -1 for none
    std::string mode = "";
    std::string parameters = "";
};

inline std::string label(const std::string& kind, const std::string& text) {
    return text.empty() ? "" : "<label kind=\"" + kind + "\">" + xmlEscaped(text) + "</label>";
}

inline std::string automatonText(const Automaton& a) {
    std::string doc = "<template><name>" + a.name + "</name>";
    if (!a.parameters.empty()) doc += "<parameter>" + xmlEscaped(a.parameters) + "</parameter>";
    doc += "<declaration>" + xmlEscaped(a.declarations) + "</declaration>";
    auto id = [&](const std::string& n) { return a.name + "_" + n; };
    std::string init;
    for (std::string n : a.locations) {
        std::string flag;
        if (n[0] == '!') flag = "<committed/>";
        if (n[0] == '~') flag = "<urgent/>";
        if (!flag.empty()) n = n.substr(1);
        if (init.empty()) init = n;
        doc += "<location id=\"" + id(n) + "\"><name>" + n + "</name>" + flag + "</location>";
    }
    for (const std::string& b : a.branchpoints) doc += "<branchpoint id=\"" + id(b) + "\"/>";
    doc += "<init ref=\"" + id(init) + "\"/>";
    for (const EdgeText& e : a.edges) {
        doc += "<transition><source ref=\"" + id(e.from) + "\"/><target ref=\"" + id(e.to) + "\"/>" +
               label("select", e.select) + label("guard", e.guard) + label("synchronisation", e.sync) +
               label("assignment", e.assign) + "</transition>";
    }
    return doc + "</template>";
}

inline std::string chartText(const Chart& c) {
    std::string doc = "<lsc><name>" + c.name + "</name>";
    if (!c.parameters.empty()) doc += "<parameter>" + xmlEscaped(c.parameters) + "</parameter>";
    doc += "<type>universal</type>";
    if (!c.mode.empty()) doc += "<mode>" + c.mode + "</mode>";
    auto id = [&](const std::string& line) {
        for (size_t i = 0; i < c.lines.size(); ++i) {
            if (c.lines[i] == line) return "line" + std::to_string(i);
        }
        ADD_FAILURE() << "no instance line " << line;
        return std::string("none");
    };
    for (const std::string& line : c.lines) {
        doc += "<instance id=\"" + id(line) + "\"><name>" + line + "</name></instance>";
    }
    if (c.prechart >= 0) doc += "<prechart><lsclocation>" + std::to_string(c.prechart) + "</lsclocation></prechart>";
    for (const MessageText& m : c.messages) {
        doc += "<message><source ref=\"" + id(m.from) + "\"/><target ref=\"" + id(m.to) + "\"/><lsclocation>" +
               std::to_string(m.place) + "</lsclocation>" + label("message", m.channel) + "</message>";
    }
    for (const ConditionText& k : c.conditions) {
        doc += "<condition>";
        for (const std::string& a : k.anchors) doc += "<anchor instanceid=\"" + id(a) + "\"/>";
        doc += "<lsclocation>" + std::to_string(k.place) + "</lsclocation><temperature>" + (k.hot ? "hot" : "cold") +
               "</temperature>" + label("condition", k.label) + "</condition>";
    }
    return doc + "</lsc>";
}

struct ObserverModel {
    std::string globals;
    std::vector<Automaton> automata;
    Chart chart;
    std::string instantiation = "";
    std::string system;

    std::string document() const {
        std::string doc = "<nta><declaration>" + xmlEscaped(globals) + "</declaration>";
        for (const Automaton& a : automata) doc += automatonText(a);
        doc += chartText(chart);
        if (!instantiation.empty()) doc += "<instantiation>" + xmlEscaped(instantiation) + "</instantiation>";
        return doc + "<system>" + xmlEscaped(system) + "</system></nta>";
    }
    // Reads the document; every error fails the test.
    void load(VESK::TimedAutomataSystem& into) const {
        const std::string doc = document();
        EXPECT_EQ(VESK::loadXmlBuffer(doc.c_str(), into, true), 0);
        for (const VESK::diagnostic_t& d : into.errorList()) ADD_FAILURE() << d.message << " in " << doc;
    }
};

class TableServices : public observer::ObserverServices {
public:
    TableServices() = default;
    explicit TableServices(std::vector<observer::CompiledProcess> processes) : processes_(std::move(processes)) {}
    // The system line's processes under their own names.
    static TableServices of(const VESK::TimedAutomataSystem& system) {
        std::vector<observer::CompiledProcess> processes;
        for (const VESK::instancedef_t& p : system.processList()) {
            processes.push_back({p.binding.name(), p.templ->binding.name(), {}});
        }
        return TableServices(processes);
    }
    std::vector<observer::CompiledProcess> staticProcesses() const override { return processes_; }
    int32_t evaluateConstant(const VESK::expression_t& e) override { return model_testing::ConstantTable::valueOf(e); }

private:
    std::vector<observer::CompiledProcess> processes_;
};

struct Probe : observer::Composer {
    using Composer::Composer;
    using Translator::alternatives_;
    using Translator::chooseChannelSuffix;
    using Translator::negateCondition;
    using Translator::prepare;
};

inline const VESK::instancedef_t& instanceNamed(VESK::TimedAutomataSystem& system, const std::string& name) {
    VESK::binding_t b = model_testing::bindingOf(system.globalDeclarations().scope, name);
    return *static_cast<const VESK::instancedef_t*>(b.payload());
}

inline VESK::templatedef_t& templateNamed(VESK::TimedAutomataSystem& system, const std::string& name) {
    for (VESK::templatedef_t& t : system.templates()) {
        if (t.binding.name() == name) return t;
    }
    ADD_FAILURE() << "no template " << name;
    return system.templates().front();
}

inline std::vector<std::string> processNames(const VESK::TimedAutomataSystem& system) {
    std::vector<std::string> names;
    for (const VESK::instancedef_t& p : system.processList()) names.push_back(p.binding.name());
    return names;
}

inline std::vector<std::string> globalNames(const VESK::TimedAutomataSystem& system) {
    std::vector<std::string> names;
    for (const VESK::variabledef_t& v : system.globalDeclarations().variables) names.push_back(v.binding.name());
    return names;
}

// "source -> target | guard | sync | update" with empty parts left out as "".
inline std::string edgeText(const VESK::edgedef_t& e) {
    auto text = [](const VESK::expression_t& x) { return x.isNull() ? std::string() : x.render(); };
    return e.src->binding.name() + " -> " + e.dst->binding.name() + " | " + text(e.guard) + " | " + text(e.sync) +
           " | " + text(e.assign);
}

inline std::vector<std::string> edgeTexts(const VESK::templatedef_t& t) {
    std::vector<std::string> texts;
    for (const VESK::edgedef_t& e : t.edges) texts.push_back(edgeText(e));
    return texts;
}

// Location names with "!" in front of committed ones, in order.
inline std::vector<std::string> locationTexts(const VESK::templatedef_t& t) {
    std::vector<std::string> names;
    for (const VESK::locationdef_t& l : t.locations) {
        const VESK::type_t type = l.binding.declaredType();
        std::string flag = type.hasKind(VESK::NK_COMMITTED) ? "!" : type.hasKind(VESK::NK_URGENT) ? "~" : "";
        names.push_back(flag + l.binding.name());
    }
    return names;
}

// Three processes L1 -a-> L2 -b-> L3, and the chart "a then b" over them.
inline ObserverModel aThenB() {
    ObserverModel m;
    m.globals = "chan a, b;";
    m.automata = {{"L1", {"s0", "s1"}, {{"s0", "s1", "", "", "a!", ""}}},
                  {"L2", {"x0", "x1", "x2"}, {{"x0", "x1", "", "", "a?", ""}, {"x1", "x2", "", "", "b!", ""}}},
                  {"L3", {"y0", "y1"}, {{"y0", "y1", "", "", "b?", ""}}}};
    m.chart = Chart{"C", {"L1", "L2", "L3"}, {{"L1", "L2", 1, "a"}, {"L2", "L3", 2, "b"}}};
    m.system = "system L1, L2, L3;";
    return m;
}

}  // namespace observer_testing

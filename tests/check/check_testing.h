// Shared fixtures of the query-checking tests.
//
// QueryModelTest loads a small model document through the real reader and
// type checker (every load error fails the test), fills the process-wide
// channel table by hand as the compiled model would (and empties it again
// afterwards), and parses query texts with a PropertyBuilder over the model.
// The model: clock x; int i; bool p, q; one process P of a template with two
// locations and a transition A -> B whose guard, synchronisation and extra
// declarations each case may set; charts may follow the template.
// CheckedModelTest compiles a whole document with a ModelChecker.
#pragma once

#include "check/model_checker.h"
#include "check/property_builder.h"
#include "check/property_entry.h"
#include "compiler/model_testing.h"
#include "model/system.h"
#include "reader/load.h"
#include "runtime/channel_table.h"
#include "runtime/intern_table.h"
#include "runtime/process.h"
#include "runtime/symbolic_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace check_testing {

struct ModelText {
    std::string globals;  // appended to the common globals
    std::string guard;    // guard of the transition A -> B, "" for none
    std::string sync;     // synchronisation of that transition, "" for none
    std::string charts;   // further elements (charts) after the template, as document text
};

// A model whose only addition is global declarations.
inline ModelText withGlobals(const std::string& globals) {
    ModelText model;
    model.globals = globals;
    return model;
}

using model_testing::xmlEscaped;

inline std::string label(const char* kind, const std::string& text) {
    if (text.empty()) return "";
    return std::string("<label kind=\"") + kind + "\">" + xmlEscaped(text) + "</label>";
}

inline std::string modelDocument(const ModelText& model) {
    return "<nta><declaration>" + xmlEscaped("clock x; int i; bool p, q; " + model.globals) +
           "</declaration><template><name>T</name><declaration>clock y;</declaration>"
           "<location id=\"a\"><name>A</name></location><location id=\"b\"><name>B</name></location>"
           "<init ref=\"a\"/><transition><source ref=\"a\"/><target ref=\"b\"/>" +
           label("guard", model.guard) + label("synchronisation", model.sync) + "</transition></template>" +
           model.charts + "<system>P = T(); system P;</system></nta>";
}

class QueryModelTest : public ::testing::Test {
protected:
    void TearDown() override { clearChannels(); }

    // Loads the model; channels become the channel table's entries in order
    // (the broadcast flag of each given by broadcast).
    void load(const ModelText& model = {}, const std::vector<std::pair<std::string, bool>>& channels = {}) {
        const std::string doc = modelDocument(model);
        ASSERT_EQ(VESK::loadXmlBuffer(doc.c_str(), system, true), 0);
        for (const VESK::diagnostic_t& d : system.errorList()) ADD_FAILURE() << d.message << " in " << doc;
        clearChannels();
        for (const auto& [name, broadcast] : channels) addChannel(false, broadcast, name);
        builder = std::make_unique<PropertyBuilder>(system);
    }

    // Parses the text with a fresh list; the diagnostics of earlier parses are dropped.
    const std::vector<PropertyEntry>& parse(const std::string& text) {
        system.discardErrors();
        system.discardWarnings();
        builder->parse(text.c_str());
        return builder->getProperties();
    }

    // The error messages of the parsed system, joined by "; ".
    std::string errors() const {
        std::string text;
        for (const VESK::diagnostic_t& d : system.errorList()) {
            if (!text.empty()) text += "; ";
            text += d.message;
        }
        return text;
    }

    VESK::TimedAutomataSystem system;
    std::unique_ptr<PropertyBuilder> builder;
};

// A model checker over a whole model document, initialised (compiled) at
// once; every load or compile error fails the test. The process-wide tables
// the compiled model filled are emptied afterwards.
class CheckedModelTest : public ::testing::Test {
protected:
    void TearDown() override {
        checker.reset();
        clearChannels();
        clearInternTable();
        SymbolicState::resetSettings();
    }

    ModelChecker& check(const std::string& document, const VerifierOptions& options = {}) {
        clearChannels();
        EXPECT_EQ(VESK::loadXmlBuffer(document.c_str(), parsed, true), 0);
        for (const VESK::diagnostic_t& d : parsed.errorList()) ADD_FAILURE() << d.message << " in " << document;
        checker = ModelCheckerRef(new ModelChecker(parsed, options, base::EnvironmentSwitches{}));
        checker->initialise();
        for (const VESK::diagnostic_t& d : parsed.errorList()) ADD_FAILURE() << d.message << " in " << document;
        return *checker;
    }

    // The one property of the query text.
    PropertyEntry property(const std::string& query) {
        base::ObjectRef<PropertyBuilder> builder = checker->createPropertyBuilder();
        builder->parse(query.c_str());
        for (const VESK::diagnostic_t& d : parsed.errorList()) ADD_FAILURE() << d.message << " in " << query;
        EXPECT_EQ(builder->getProperties().size(), 1u) << query;
        return builder->getProperties().front();
    }

    // A state of the compiled model at the given locations (one per process,
    // by local index) with the given zone; the caller releases it.
    SymbolicState* stateAt(const std::vector<int32_t>& locations, const dbm::fed_t& zone) {
        System& system = *checker->system();
        SymbolicState* state = system.makeInitialSymbolicState();
        for (size_t p = 0; p < locations.size(); ++p) {
            const ProcessRef& process = system.getProcesses()[p];
            state->setLocation(process->getNumber(), process->getLocations()[static_cast<size_t>(locations[p])]);
        }
        state->zone = zone;
        return state;
    }

    VESK::TimedAutomataSystem parsed;
    ModelCheckerRef checker;
};

// One automaton P with locations A (initial) and B and a transition A -> B,
// over the given global declarations, the invariant of A and the guard.
inline std::string automatonModel(const std::string& globals, const std::string& invariantA, const std::string& guard,
                                  const std::string& extra = "") {
    return "<nta><declaration>" + xmlEscaped(globals) +
           "</declaration><template><name>T</name>"
           "<location id=\"a\"><name>A</name>" +
           label("invariant", invariantA) +
           "</location>"
           "<location id=\"b\"><name>B</name></location><init ref=\"a\"/>"
           "<transition><source ref=\"a\"/><target ref=\"b\"/>" +
           label("guard", guard) + "</transition>" + extra + "</template><system>P = T(); system P;</system></nta>";
}

}  // namespace check_testing

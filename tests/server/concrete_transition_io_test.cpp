// The transition of a concrete successor request: entries grouped by
// process, each group naming the edge whose identification records (template
// edge number and select values) it lists, in any order.
#include "server/concrete_transition_io.h"

#include <gtest/gtest.h>

#include <string>

#include "base/protocol_error.h"
#include "concrete_testing.h"
#include "runtime/edge.h"
#include "runtime/location.h"
#include "server/concrete_arguments.h"

namespace {

using concrete_testing::LoadedModel;

// P sends on a from A with i in [0,2] (edge 0) and moves B -> A (edge 1); Q
// receives on a with j in [0,1] (edge 0).
const char* const kSyncModel =
    "<nta><declaration>chan a;</declaration>"
    "<template><name>P</name><location id=\"a\"><name>A</name></location><location id=\"b\"><name>B</name>"
    "</location><init ref=\"a\"/>"
    "<transition><source ref=\"a\"/><target ref=\"b\"/><label kind=\"select\">i : int[0,2]</label>"
    "<label kind=\"synchronisation\">a!</label></transition>"
    "<transition><source ref=\"b\"/><target ref=\"a\"/></transition></template>"
    "<template><name>Q</name><location id=\"c\"><name>C</name></location><init ref=\"c\"/>"
    "<transition><source ref=\"c\"/><target ref=\"c\"/><label kind=\"select\">j : int[0,1]</label>"
    "<label kind=\"synchronisation\">a?</label></transition></template>"
    "<system>system P, Q;</system></nta>";

// The edges of a transition as "process:target:records" items.
std::string describe(Transition transition) {
    std::string text;
    for (Transition e = transition; *e != nullptr; ++e) {
        text += std::to_string((*e)->getProcess()->getNumber()) + ":" + (*e)->getTarget()->getName() + ":";
        for (const Edge::Record& record : (*e)->getRecords()) {
            text += std::to_string(record.first);
            for (int32_t v : record.second) text += "," + std::to_string(v);
        }
        text += " ";
    }
    return text;
}

std::string readTransition(const std::string& text, System& system) {
    server::ArgumentTokens tokens(text);
    try {
        return describe(server::readConcreteTransition(tokens, system));
    } catch (const ProtocolError& e) {
        return e.what();
    }
}

TEST(ConcreteTransition, GroupsEntriesByProcessAndMatchesTheirRecords) {
    LoadedModel model(kSyncModel);
    const struct {
        const char* text;
        const char* result;
    } cases[] = {
        {"1 0 0 1 2", "0:B:0,2 "},
        {"1 0 1 0", "0:A:1 "},
        {"2 0 0 1 1 1 0 1 0", "0:B:0,1 1:C:0,0 "},
        {"2 1 0 1 1 0 0 1 2", "1:C:0,1 0:B:0,2 "},  // groups in the order of first appearance
        {"1 0 0 1 3", "Invalid edge!!!"},           // no such select value
        {"1 0 2 0", "Invalid edge!!!"},             // no such edge
        {"1 0 0 0", "Invalid edge!!!"},             // the select value is part of the record
        {"2 0 0 1 0 0 1 0", "Invalid edge!!!"},     // two records for one edge of P
        {"1 0 0 -1", "Invalid edge!!!"},
        {"0", "Invalid edge!!!"},
        {"1 2 0 0", "Invalid process number"},
        {"1 -1 0 0", "$State_inconsistent_with_current_system"},
        {"2 0 0 1 0", "Bad integer value"},  // the second entry is missing
        {"1 0 0 2 1", "Bad integer value"},
    };
    for (const auto& c : cases) EXPECT_EQ(readTransition(c.text, model.system()), c.result) << c.text;
}

TEST(ConcreteTransition, IsInternedSoEqualTransitionsAreOneArray) {
    LoadedModel model(kSyncModel);
    server::ArgumentTokens first("2 0 0 1 1 1 0 1 0"), second("2 0 0 1 1 1 0 1 0");
    EXPECT_EQ(server::readConcreteTransition(first, model.system()),
              server::readConcreteTransition(second, model.system()));
}

}  // namespace

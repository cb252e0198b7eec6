// The checker on the load path: model text read fragment by fragment with
// their document paths through the system builder, the system checked as a
// load checks it, and the failure reply written as the server writes it.
// (The XML walk itself is left out: documents need a system declaration,
// whose grammar is still to come.)
#include <gtest/gtest.h>

#include <sstream>

#include "model/system.h"
#include "reader/load.h"
#include "reader/parse_drivers.h"
#include "reader/syntax.h"
#include "reader/system_builder.h"
#include "server/model_replies.h"

namespace test_typecheck {
namespace {

using namespace VESK;

// Paths handed to the guard and sync fragments; the tests compare an error's start.path with them,
// so a checker that reports on the wrong label fails.
const char* const kLabel1 = "/nta/template[1]/transition[1]/label[1]";
const char* const kLabel2 = "/nta/template[1]/transition[2]/label[1]";

class LoadPathTest : public ::testing::Test {
protected:
    // readFragment parses text as the given part into the builder; the diagnostics it leads to
    // carry path as their start.path.
    void fragment(const std::string& text, int part, const std::string& path) {
        readFragment(text.c_str(), builder, true, part, path);
    }
    void declarations(const std::string& text) { fragment(text, PART_DECLARATIONS, "/nta/declaration"); }

    // Opens template P with one location A, made initial, so self-loops can be added; procEnd must
    // be called after the last edge.
    void beginTemplate() {
        builder.procBegin("P", true, "", "");
        builder.procState("A", false, false);
        builder.procStateInit("A");
    }
    // The guard is read between procEdgeBegin and procEdgeEnd so that it belongs to this edge.
    void selfLoop(const std::string& guard, const std::string& path) {
        builder.procEdgeBegin("A", "A", true, "");
        fragment(guard, PART_GUARD, path);
        builder.procEdgeEnd("A", "A");
    }
    // A self-loop synchronising on a channel (direction 0 ?, 1 !, 2 none).
    void synchronisingLoop(const std::string& channel, int32_t direction, const std::string& path) {
        builder.procEdgeBegin("A", "A", true, "");
        fragment(channel, PART_EXPRESSION, path);
        builder.procSync(direction);
        builder.procEdgeEnd("A", "A");
    }

    // The build itself must leave no errors, otherwise the reply would mix reader errors with the
    // checker's; checkSystem then adds its own errors, and the failure reply is written over the
    // document text.
    std::string check(const std::string& document) {
        EXPECT_FALSE(system.anyErrors()) << system.errorList().front().message;
        checkSystem(system);
        std::ostringstream out;
        server::writeLoadFailure(out, document, system.errorList(), system.warningList());
        return out.str();
    }

    TimedAutomataSystem system;
    SystemBuilder builder{system};
};

TEST_F(LoadPathTest, GuardWithSideEffect) {
    declarations("int x;");
    beginTemplate();
    selfLoop("x = 1", kLabel1);
    builder.procEnd();
    std::string document =
        "<nta><declaration>int x;</declaration><template><name>P</name><location id=\"a\"><name>A</name>"
        "</location><init ref=\"a\"/><transition><source ref=\"a\"/><target ref=\"a\"/>"
        "<label kind=\"guard\">x = 1</label></transition></template><system>system P;</system></nta>";
    EXPECT_EQ(check(document),
              std::string("ok\nerror\n") + kLabel1 + ".\n1 1 1 6\n$Guard_must_be_side-effect_free.\nx = 1.\n.\n0\n");
}

TEST_F(LoadPathTest, RangeBoundNotKnownAtCompileTime) {
    declarations("int N; int[0,N] a;");
    std::string document = "<nta><declaration>int N; int[0,N] a;</declaration></nta>";
    // In "int N; int[0,N] a;" the N of the bound sits at index 13, which gives columns 14 to 15.
    EXPECT_EQ(check(document),
              "ok\nerror\n/nta/declaration.\n1 14 1 15\n$Must_be_computable_at_compile_time.\n"
              "int N; int[0,N] a;.\n.\n0\n");
}

// Direction 1 on the first edge and direction 2 on the second; the one error must point at the
// second label, where the other style first appears.
TEST_F(LoadPathTest, MixedSynchronisationStylesAtTheSecondLabel) {
    declarations("chan c; chan d;");
    beginTemplate();
    synchronisingLoop("c", 1, kLabel1);
    synchronisingLoop("d", 2, kLabel2);
    builder.procEnd();
    checkSystem(system);
    ASSERT_EQ(system.errorList().size(), 1u);
    EXPECT_EQ(system.errorList()[0].message, "$CSP_and_IO_synchronisations_cannot_be_mixed");
    EXPECT_EQ(system.errorList()[0].start.path, kLabel2);
}

// The invariant fragment is read before procState, whose second argument is true here, unlike in
// beginTemplate.
TEST_F(LoadPathTest, StrictInvariantFlag) {
    declarations("clock x;");
    builder.procBegin("P", true, "", "");
    fragment("x < 5", PART_INVARIANT, "/nta/template[1]/location[1]/label[1]");
    builder.procState("A", true, false);
    builder.procStateInit("A");
    builder.procEnd();
    checkSystem(system);
    EXPECT_FALSE(system.anyErrors());
    EXPECT_TRUE(system.sawStrictInvariant());
    // The checked invariant is rendered as a conjunction that starts with the constant 1.
    EXPECT_EQ(system.templates().front().locations.front().invariant.render(), "1 && x < 5");
}

// A double expression is refused as a guard, and the message places the type in parentheses
// between two $-keys.
TEST_F(LoadPathTest, GuardOfAWrongType) {
    declarations("double d;");
    beginTemplate();
    selfLoop("d", kLabel1);
    builder.procEnd();
    checkSystem(system);
    ASSERT_EQ(system.errorList().size(), 1u);
    EXPECT_EQ(system.errorList()[0].message, "$Expression_of_type (double) $cannot_be_used_as_a_guard");
    EXPECT_EQ(system.errorList()[0].start.path, kLabel1);
}

}  // namespace
}  // namespace test_typecheck

// The document walk: order of builder calls, their arguments, document
// parts and source paths of fragments, and what is reported when elements
// are missing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/model_exceptions.h"
#include "reader/load.h"
#include "reader/xml_reader.h"
#include "xml_reader_test_support.h"

namespace VESK {
namespace {

using testing::messagesOf;
using testing::WalkRecorder;
using Strings = std::vector<std::string>;

// Holds one system with a recording builder bound to it. Each test walks a single document through
// the walk helper and inspects builder.calls, builder.paths and system.errorList().
class WalkTest : public ::testing::Test {
protected:
    // Walks the document; answers the message of a structural fault, or "".
    std::string walk(const std::string& document) {
        text = document;
        try {
            // Returns 0 when the walk completes. A structural fault arrives as XmlDocumentError,
            // which skips this check and returns the fault's text.
            EXPECT_EQ(readXmlBuffer(text.c_str(), builder, true), 0);
        } catch (const XmlDocumentError& e) {
            return e.what();
        }
        return "";
    }

    // Path of the first error with the message.
    std::string pathOf(const std::string& message) {
        // The error list keeps the order in which errors were reported, so the first match wins.
        // "(none)" cannot be confused with a real path, which starts with '/'.
        for (const diagnostic_t& d : system.errorList()) {
            if (d.message == message) return d.start.path;
        }
        return "(none)";
    }

    TimedAutomataSystem system;
    WalkRecorder builder{system};
    std::string text;
};

// Location " A " is trimmed to "A", and unnamed b becomes "_b". The three transitions cover
// controllable "false", an absent attribute and "yes". Only the absent attribute yields 1 in
// procEdgeBegin. A missing action yields SKIP.
constexpr const char* kTemplate =
    "<nta><declaration>int g;</declaration>"
    "<template><name>P</name><parameter>int p</parameter><declaration>int l;</declaration>"
    "<location id=\"a\"><name> A </name><label kind=\"invariant\">g &gt; 0</label><urgent/><committed/></location>"
    "<location id=\"b\"/>"
    "<branchpoint id=\"c\"/>"
    "<init ref=\"a\"/>"
    "<transition controllable=\"false\" action=\"go\"><source ref=\"a\"/><target ref=\"b\"/>"
    "<label kind=\"guard\">g == 1</label><nail x=\"1\"/></transition>"
    "<transition><source ref=\"b\"/><target ref=\"c\"/></transition>"
    "<transition controllable=\"yes\"><source ref=\"c\"/><target ref=\"a\"/></transition>"
    "</template><queries/></nta>";

// "procState A 1 0" carries 1 for the accepted invariant and 0 for the rate. Only the first edge
// has a guard, so it alone gets procGuard. The nail adds no call.
TEST_F(WalkTest, TemplateCallsInDocumentOrder) {
    EXPECT_EQ(walk(kTemplate), "");
    const Strings expected = {
        "procBegin P ta",
        "procState A 1 0",
        "procStateCommit A",
        "procStateUrgent A",
        "procState _b 0 0",
        "procBranchpoint _c",
        "procStateInit A",
        "procEdgeBegin A _b 0 go",
        "procGuard",
        "procEdgeEnd A _b",
        "procEdgeBegin _b _c 1 SKIP",
        "procEdgeEnd _b _c",
        "procEdgeBegin _c A 0 SKIP",
        "procEdgeEnd _c A",
        "procEnd",
        "documentComplete",
    };
    EXPECT_EQ(builder.calls, expected);
    // A search for the system stops at the queries element.
    // Committed is marked before urgent; the second mark is refused.
    EXPECT_EQ(messagesOf(system.errorList()),
              (Strings{"$States_cannot_be_committed_and_urgent_at_the_same_time", "$Missing_system_tag"}));
    // The missing system is reported at the root element, not at queries.
    EXPECT_EQ(pathOf("$Missing_system_tag"), "/nta");
    ASSERT_EQ(system.templates().size(), 1u);
    // All three edges reach the model, including the one from the branchpoint.
    EXPECT_EQ(system.templates().front().edges.size(), 3u);
}

// Paths are 1-based per element name below the template. The name and parameter fragments come
// before the procBegin mark. Transitions without labels add no path.
TEST_F(WalkTest, FragmentsCarryTheirElementPaths) {
    walk(kTemplate);
    const Strings expected = {
        "/nta/declaration",
        "/nta/template[1]/name",
        "/nta/template[1]/parameter",
        "/nta/template[1]",  // procBegin mark
        "/nta/template[1]/declaration",
        "/nta/template[1]/location[1]/name",
        "/nta/template[1]/location[1]/label[1]",
        "/nta/template[1]/location[1]",
        "/nta/template[1]/location[2]",
        "/nta/template[1]/branchpoint[1]",
        "/nta/template[1]",  // init mark
        "/nta/template[1]/transition[1]/label[1]",
        "/nta/template[1]",  // procEnd mark
        "/nta",              // missing system
    };
    EXPECT_EQ(builder.paths, expected);
}

// Label indices count every label, whatever its kind. The comments and exponentialrate labels take
// 1 and 2, so the guard is label[3]. The last two paths are the procEnd mark and the /nta mark of
// the missing system, which leaves the guard third from the end.
TEST_F(WalkTest, LabelPathsCountEveryKind) {
    EXPECT_EQ(walk("<nta><declaration>int v;</declaration><template><name>P</name><location id=\"a\"/>"
                   "<init ref=\"a\"/></template>"
                   "<template><name>Q</name><location id=\"b\"/><init ref=\"b\"/>"
                   "<transition><source ref=\"b\"/><target ref=\"b\"/><label kind=\"comments\">c</label>"
                   "<label kind=\"exponentialrate\">2</label><label kind=\"guard\">v == 1</label></transition>"
                   "</template><queries/></nta>"),
              "");
    EXPECT_EQ(builder.paths[builder.paths.size() - 3], "/nta/template[2]/transition[1]/label[3]");
    EXPECT_TRUE(system.errorList().size() == 1);  // only the missing system
}

// An init element without a ref counts as missing, just like having no init element. Each report
// carries its own template's path.
TEST_F(WalkTest, MissingInitialLocationIsReportedAtTheTemplate) {
    walk(
        "<nta><template><name>P</name><location id=\"a\"/></template><template><name>Q</name>"
        "<location id=\"b\"/><init/></template><queries/></nta>");
    EXPECT_EQ(messagesOf(system.errorList()),
              (Strings{"$Missing_initial_location", "$Missing_initial_location", "$Missing_system_tag"}));
    EXPECT_EQ(system.errorList()[0].start.path, "/nta/template[1]");
    EXPECT_EQ(system.errorList()[1].start.path, "/nta/template[2]");
}

// "int" is refused with a keyword error and whitespace-only text is ignored silently. Both
// locations fall back to "_" plus the id, and the init reference uses the substituted name.
TEST_F(WalkTest, RefusedLocationNamesBecomeTheId) {
    walk(
        "<nta><template><location id=\"a\"><name>int</name></location><location id=\"b\"><name>  </name>"
        "</location><init ref=\"a\"/></template><queries/></nta>");
    EXPECT_EQ(builder.calls[1], "procState _a 0 0");
    EXPECT_EQ(builder.calls[2], "procState _b 0 0");
    EXPECT_EQ(builder.calls[3], "procStateInit _a");
    EXPECT_EQ(messagesOf(system.errorList()), (Strings{"$Keywords_are_not_allowed_here", "$Missing_system_tag"}));
}

// A project root is accepted like nta. The declaration is read without any recorded call, so
// documentComplete is the only call.
TEST_F(WalkTest, ProjectRootAndMissingSystem) {
    walk("<project><declaration>int v;</declaration><imports/></project>");
    EXPECT_EQ(pathOf("$Missing_system_tag"), "/project");
    EXPECT_EQ(builder.calls, Strings{"documentComplete"});
}

// The walk reads nothing after imports: neither the declaration nor the system adds a path. The
// only mark is the missing system at /nta.
TEST_F(WalkTest, ImportsHidesEverythingAfterIt) {
    walk("<nta><imports/><declaration>int v;</declaration><system>system P;</system></nta>");
    EXPECT_EQ(messagesOf(system.errorList()), Strings{"$Missing_system_tag"});
    EXPECT_EQ(builder.paths, Strings{"/nta"});
}

TEST_F(WalkTest, NothingAfterTheSystemTextIsRead) {
    // The tail would be an unknown tag and a broken nesting if it were read.
    walk("<nta><declaration>int v;</declaration><system>\n</system><foo><bar/></foo></nta>");
    // An empty system text adds no call.
    EXPECT_EQ(builder.calls, Strings{"documentComplete"});
}

// Each case uses a fresh system and recorder, so no error or call carries over. A document that
// does not throw is a failure.
TEST_F(WalkTest, StructuralFaults) {
    struct Case {
        const char* document;
        const char* fault;
    };
    // The two well-formed documents that lack queries and system end with "Unexpected end of XML
    // document". Empty and non-XML text give the same fault, not the missing-root one.
    const Case cases[] = {
        {"<system/>", "Missing nta or project element"},
        {"<nta><template><location id=\"a\"/><init ref=\"a\"/><transition><target ref=\"a\"/></transition>"
         "</template></nta>",
         "Missing source element"},
        {"<nta><template><location id=\"a\"/><init ref=\"a\"/><transition><source ref=\"a\"/><nail/>"
         "</transition></template></nta>",
         "Missing target element"},
        {"<nta><template><location id=\"a\"/><init ref=\"b\"/></template></nta>", "Missing reference"},
        {"<nta><template><location id=\"a\"/><init ref=\"a\"/><transition><source ref=\"a\"/>"
         "<target ref=\"z\"/></transition></template></nta>",
         "Missing reference"},
        {"<nta><template><location id=\"a\"/><init ref=\"a\"/><transition><source ref=\"a\"/><target ref=\"a\"/>"
         "<label kind=\"guard\"><foo/></label></transition></template></nta>",
         "Unknown tag in XML file"},
        {"<nta><template><location id=\"a\"/><init ref=\"a\"/><transition><source ref=\"a\"/><target ref=\"a\"/>"
         "</transition></template></nta>",
         "Unexpected end of XML document"},
        {"<nta><declaration>int v;</declaration></nta>", "Unexpected end of XML document"},
        {"", "Unexpected end of XML document"},
        {"not xml at all", "Unexpected end of XML document"},
    };
    for (const Case& c : cases) {
        TimedAutomataSystem fresh;
        WalkRecorder recorder(fresh);
        std::string document = c.document;
        try {
            readXmlBuffer(document.c_str(), recorder, true);
            ADD_FAILURE() << "no fault for " << c.document;
        } catch (const XmlDocumentError& e) {
            EXPECT_STREQ(e.what(), c.fault) << c.document;
        }
    }
}

// A reference may only point back: the id table is filled as the walk goes.
TEST_F(WalkTest, ReferencesResolveAcrossTemplatesToTheLatestId) {
    // Both templates use id "a". Q's init resolves to B, the latest entry, not to P's A.
    walk(
        "<nta><template><name>P</name><location id=\"a\"><name>A</name></location><init ref=\"a\"/></template>"
        "<template><name>Q</name><location id=\"a\"><name>B</name></location><init ref=\"a\"/></template>"
        "<queries/></nta>");
    // Calls 0 to 3 belong to P (procBegin, state, init, end), so Q's init is call 6.
    EXPECT_EQ(builder.calls[2], "procStateInit A");
    EXPECT_EQ(builder.calls[6], "procStateInit B");
}

TEST_F(WalkTest, LocationLabelsCountOnlyWhenTheirParseIsAccepted) {
    walk(
        "<nta><declaration>clock x;</declaration><template><name>P</name>"
        "<location id=\"a\"><label kind=\"invariant\">x &lt;</label></location>"
        "<location id=\"b\"><label kind=\"invariant\">x &lt;= 2</label><label kind=\"comments\">c</label>"
        "</location>"
        "<init ref=\"a\"/></template><queries/></nta>");
    // Flag 0: the broken invariant does not count as an invariant.
    EXPECT_EQ(builder.calls[1], "procState _a 0 0");  // the parse was abandoned
    // The comments label leaves b's accepted invariant counted as 1.
    EXPECT_EQ(builder.calls[2], "procState _b 1 0");
    EXPECT_EQ(pathOf("$syntax_error: $unexpected $end"), "/nta/template[1]/location[1]/label[1]");
}

// A transition label of kind "invariant" is still handed to the parser. Its error path counts the
// empty select label as label[1].
TEST_F(WalkTest, TransitionLabelOfKindInvariantIsParsed) {
    walk(
        "<nta><template><name>P</name><location id=\"a\"/><init ref=\"a\"/>"
        "<transition><source ref=\"a\"/><target ref=\"a\"/><label kind=\"select\"/>"
        "<label kind=\"invariant\">1 &lt;</label></transition></template><queries/></nta>");
    EXPECT_EQ(pathOf("$syntax_error: $unexpected $end"), "/nta/template[1]/transition[1]/label[2]");
}

// A builder whose chosen callback throws the model's exception.
class ThrowingRecorder : public WalkRecorder {
public:
    // victim is "call name", the text that maybeThrow matches against.
    ThrowingRecorder(TimedAutomataSystem& system, std::string victim) : WalkRecorder(system), victim_(victim) {}
    void procBegin(const char* name, bool ta, const std::string& type, const std::string& mode) override {
        // procBegin records its call before throwing, so "procBegin P ta" still appears. The other
        // two overrides throw before recording.
        WalkRecorder::procBegin(name, ta, type, mode);
        maybeThrow("procBegin", name);
    }
    void procState(const char* name, bool invariant, bool rate) override {
        maybeThrow("procState", name);
        WalkRecorder::procState(name, invariant, rate);
    }
    void procEdgeBegin(const char* source, const char* target, bool controllable, const char* action) override {
        maybeThrow("procEdgeBegin", source);
        WalkRecorder::procEdgeBegin(source, target, controllable, action);
    }

private:
    void maybeThrow(const std::string& call, const std::string& name) {
        // The exception text reappears in the system's error list, which shows that the reader
        // records a TypeException as an error instead of letting it escape.
        if (call + " " + name == victim_) throw TypeException("$thrown_by " + victim_);
    }
    std::string victim_;
};

// P has locations A and B joined by two transitions, the first with a guard; Q has a single
// unnamed location.
constexpr const char* kTwoTemplates =
    "<nta><template><name>P</name><location id=\"a\"><name>A</name></location>"
    "<location id=\"b\"><name>B</name></location><init ref=\"a\"/>"
    "<transition><source ref=\"a\"/><target ref=\"b\"/><label kind=\"guard\">true</label></transition>"
    "<transition><source ref=\"b\"/><target ref=\"a\"/></transition></template>"
    "<template><name>Q</name><location id=\"c\"/><init ref=\"c\"/></template><queries/></nta>";

// Each case throws from one chosen callback. The expected calls and errors show how far the reader
// gets afterwards.
TEST_F(WalkTest, TypeExceptionsEndOnlyTheirElement) {
    struct Case {
        const char* victim;
        Strings calls;
        Strings errors;
    };
    // In the procState A case, A never becomes a state. Its init still calls procStateInit A but
    // adds "$Location_expected", and both edges are still begun and ended while their missing end
    // points are reported.
    const Case cases[] = {
        {"procState A",
         {"procBegin P ta", "procState B 0 0", "procStateInit A", "procEdgeBegin A B 1 SKIP", "procGuard",
          "procEdgeEnd A B", "procEdgeBegin B A 1 SKIP", "procEdgeEnd B A", "procEnd", "procBegin Q ta",
          "procState _c 0 0", "procStateInit _c", "procEnd", "documentComplete"},
         {"$thrown_by procState A", "$Location_expected", "$No_such_location_or_branchpoint_(source)",
          "$No_such_location_or_branchpoint_(destination)", "$Missing_system_tag"}},
        // The rest of the transition is not read: the searches that follow
        // stop at its label, which ends the template and the document.
        {"procEdgeBegin A",
         {"procBegin P ta", "procState A 0 0", "procState B 0 0", "procStateInit A", "procEnd", "documentComplete"},
         {"$thrown_by procEdgeBegin A", "$Missing_system_tag"}},
        // Thrown at the template's start: the reader stays inside it and the
        // searches that follow stop at its first location.
        {"procBegin P", {"procBegin P ta", "documentComplete"}, {"$thrown_by procBegin P", "$Missing_system_tag"}},
    };
    for (const Case& c : cases) {
        TimedAutomataSystem fresh;
        ThrowingRecorder recorder(fresh, c.victim);
        std::string document = kTwoTemplates;
        // The result is still 0, since a TypeException never escapes readXmlBuffer.
        EXPECT_EQ(readXmlBuffer(document.c_str(), recorder, true), 0) << c.victim;
        EXPECT_EQ(recorder.calls, c.calls) << c.victim;
        EXPECT_EQ(messagesOf(fresh.errorList()), c.errors) << c.victim;
    }
}

}  // namespace
}  // namespace VESK

// The document walk: order of builder calls, their arguments, document
// parts and source paths of fragments, and what is reported when elements
// are missing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/load.h"
#include "reader/xml_reader.h"
#include "xml_reader_test_support.h"

namespace VESK {
namespace {

using testing::messagesOf;
using testing::WalkRecorder;
using Strings = std::vector<std::string>;

class WalkTest : public ::testing::Test {
protected:
    // Walks the document; answers the message of a structural fault, or "".
    std::string walk(const std::string& document) {
        text = document;
        try {
            EXPECT_EQ(readXmlBuffer(text.c_str(), builder, true), 0);
        } catch (const XmlDocumentError& e) {
            return e.what();
        }
        return "";
    }

    // Path of the first error with the message.
    std::string pathOf(const std::string& message) {
        for (const diagnostic_t& d : system.errorList()) {
            if (d.message == message) return d.start.path;
        }
        return "(none)";
    }

    TimedAutomataSystem system;
    WalkRecorder builder{system};
    std::string text;
};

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
    EXPECT_EQ(pathOf("$Missing_system_tag"), "/nta");
    ASSERT_EQ(system.templates().size(), 1u);
    EXPECT_EQ(system.templates().front().edges.size(), 3u);
}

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

TEST_F(WalkTest, MissingInitialLocationIsReportedAtTheTemplate) {
    walk("<nta><template><name>P</name><location id=\"a\"/></template><template><name>Q</name>"
         "<location id=\"b\"/><init/></template><queries/></nta>");
    EXPECT_EQ(messagesOf(system.errorList()),
              (Strings{"$Missing_initial_location", "$Missing_initial_location", "$Missing_system_tag"}));
    EXPECT_EQ(system.errorList()[0].start.path, "/nta/template[1]");
    EXPECT_EQ(system.errorList()[1].start.path, "/nta/template[2]");
}

TEST_F(WalkTest, RefusedLocationNamesBecomeTheId) {
    walk("<nta><template><location id=\"a\"><name>int</name></location><location id=\"b\"><name>  </name>"
         "</location><init ref=\"a\"/></template><queries/></nta>");
    EXPECT_EQ(builder.calls[1], "procState _a 0 0");
    EXPECT_EQ(builder.calls[2], "procState _b 0 0");
    EXPECT_EQ(builder.calls[3], "procStateInit _a");
    EXPECT_EQ(messagesOf(system.errorList()), (Strings{"$Keywords_are_not_allowed_here", "$Missing_system_tag"}));
}

TEST_F(WalkTest, ProjectRootAndMissingSystem) {
    walk("<project><declaration>int v;</declaration><imports/></project>");
    EXPECT_EQ(pathOf("$Missing_system_tag"), "/project");
    EXPECT_EQ(builder.calls, Strings{"documentComplete"});
}

TEST_F(WalkTest, ImportsHidesEverythingAfterIt) {
    walk("<nta><imports/><declaration>int v;</declaration><system>system P;</system></nta>");
    EXPECT_EQ(messagesOf(system.errorList()), Strings{"$Missing_system_tag"});
    EXPECT_EQ(builder.paths, Strings{"/nta"});
}

TEST_F(WalkTest, NothingAfterTheSystemTextIsRead) {
    // The tail would be an unknown tag and a broken nesting if it were read.
    walk("<nta><declaration>int v;</declaration><system>\n</system><foo><bar/></foo></nta>");
    EXPECT_EQ(builder.calls, Strings{"documentComplete"});
}

TEST_F(WalkTest, StructuralFaults) {
    struct Case {
        const char* document;
        const char* fault;
    };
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
        {"<nta><lsc><name>C</name></lsc></nta>", "Live sequence charts are not supported"},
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
    walk("<nta><template><name>P</name><location id=\"a\"><name>A</name></location><init ref=\"a\"/></template>"
         "<template><name>Q</name><location id=\"a\"><name>B</name></location><init ref=\"a\"/></template>"
         "<queries/></nta>");
    EXPECT_EQ(builder.calls[2], "procStateInit A");
    EXPECT_EQ(builder.calls[6], "procStateInit B");
}

}  // namespace
}  // namespace VESK

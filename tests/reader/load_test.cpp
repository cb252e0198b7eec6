// Model loading entry points: broken documents are failed loads with their
// reason recorded, never exceptions; expressions load over the global scope.
#include "reader/load.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/xml_reader.h"
#include "xml_reader_test_support.h"

namespace VESK {
namespace {

using testing::messagesOf;
using Strings = std::vector<std::string>;

// One row per broken document: the text to load, the message the last error record must carry, and
// the element path that record must name; the rows with no readable element expect an empty path.
struct FaultCase {
    const char* document;
    const char* message;
    const char* path;
};

class LoadFaultTest : public ::testing::TestWithParam<FaultCase> {};

// The last record is checked because records made before the fault stay in the list ahead of it.
TEST_P(LoadFaultTest, BrokenDocumentIsAFailedLoadWithItsReason) {
    const FaultCase& c = GetParam();
    TimedAutomataSystem system;
    int result = 0;
    // result starts at 0, so if the load threw, the check for -1 below would fail as well.
    EXPECT_NO_THROW(result = loadXmlBuffer(c.document, system, true));
    EXPECT_EQ(result, -1);
    ASSERT_FALSE(system.errorList().empty());
    const diagnostic_t& fault = system.errorList().back();
    EXPECT_EQ(fault.message, c.message);
    EXPECT_EQ(fault.start.path, c.path);
    // The record points at its element: line 1, one character.
    EXPECT_EQ(fault.start.line, 1);
    // The record's own startPosition must agree with the position held in its start location.
    EXPECT_EQ(fault.startPosition, fault.start.position);
    EXPECT_EQ(fault.endPosition, fault.startPosition + 1);
}

// Rows: empty or non-XML text ends the document early; an unknown child of nta; a root that is
// neither nta nor project; a transition source naming "q" when only "a" exists; a nail before any
// source; and an nta without a system element, reported as an early end at /nta.
INSTANTIATE_TEST_SUITE_P(
    Faults, LoadFaultTest,
    ::testing::Values(FaultCase{"", "Unexpected end of XML document", ""},
                      FaultCase{"hello", "Unexpected end of XML document", ""},
                      FaultCase{"<nta><foo/></nta>", "Unknown tag in XML file", "/nta"},
                      FaultCase{"<system/>", "Missing nta or project element", "/system"},
                      FaultCase{"<nta><template><location id=\"a\"/><init ref=\"a\"/><transition><source ref=\"q\"/>"
                                "</transition></template></nta>",
                                "Missing reference", "/nta/template[1]/transition[1]/source"},
                      FaultCase{"<nta><template><location id=\"a\"/><init ref=\"a\"/><transition><nail/></transition>"
                                "</template></nta>",
                                "Missing source element", "/nta/template[1]/transition[1]/nail[1]"},
                      FaultCase{"<nta><declaration>int x;</declaration></nta>", "Unexpected end of XML document",
                                "/nta"}));

// 2147483648 is one past the 32-bit int maximum, so the declaration gives a syntax record; the
// unknown tag inside the template then ends the load, and both records stay in document order.
TEST(Load, DiagnosticsBeforeAFaultStay) {
    TimedAutomataSystem system;
    loadXmlBuffer("<nta><declaration>int x = 2147483648;</declaration><template><foo/></template></nta>", system, true);
    EXPECT_EQ(messagesOf(system.errorList()),
              (Strings{"$syntax_error: $unexpected T_POS_NEG_MAX", "Unknown tag in XML file"}));
    EXPECT_EQ(system.errorList()[0].start.path, "/nta/declaration");
    EXPECT_EQ(system.errorList()[1].start.path, "/nta/template[1]");
}

// Without a system element the document is still read to its end: the load answers 0 and records
// only the missing system tag.
TEST(Load, DocumentReadToItsEndAnswersZero) {
    TimedAutomataSystem system;
    EXPECT_EQ(loadXmlBuffer("<nta><declaration>int x;</declaration><imports/></nta>", system, true), 0);
    EXPECT_EQ(messagesOf(system.errorList()), Strings{"$Missing_system_tag"});
}

// readXmlBuffer, unlike loadXmlBuffer, lets XmlDocumentError reach the caller, yet answers -1 for
// a null buffer instead of throwing.
TEST(Load, ReadXmlBufferLetsStructuralFaultsThrough) {
    TimedAutomataSystem system;
    testing::WalkRecorder builder(system);
    EXPECT_THROW(readXmlBuffer("<nta><foo/></nta>", builder, true), XmlDocumentError);
    EXPECT_EQ(readXmlBuffer(nullptr, builder, true), -1);
}

// A file that cannot be opened is a failed load with exactly one record.
TEST(Load, FileRoute) {
    TimedAutomataSystem system;
    EXPECT_EQ(loadXmlFile("/nonexistent/model.xml", system, true), -1);
    ASSERT_EQ(system.errorList().size(), 1u);
}

// discardErrors drops the load's records so that only the expression's own results count; x
// resolves against the loaded global declaration, giving an addition whose first operand is an
// identifier, and an empty text answers a null expression.
TEST(Load, ExpressionOverTheGlobalScope) {
    TimedAutomataSystem system;
    loadXmlBuffer("<nta><declaration>int x;</declaration><imports/></nta>", system, true);
    system.discardErrors();
    expression_t e = loadExpression("x + 1", system, true);
    ASSERT_FALSE(e.isNull());
    EXPECT_EQ(e.nodeKind(), NK_ADD);
    EXPECT_EQ(e.operandAt(0).nodeKind(), NK_IDENTIFIER);
    EXPECT_TRUE(loadExpression("", system, true).isNull());
}

}  // namespace
}  // namespace VESK

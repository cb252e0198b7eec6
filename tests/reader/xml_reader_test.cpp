// The XML reader's primitives: the tag vocabulary, path components, moving
// through nodes, nesting, references and names.
#include "reader/xml_reader.h"

#include <gtest/gtest.h>
#include <libxml/xmlreader.h>

#include <memory>
#include <ostream>
#include <string>

#include "reader/load.h"
#include "xml_reader_test_support.h"

namespace VESK {
namespace {

using testing::messagesOf;
using testing::WalkRecorder;

// The array is indexed by tag id, so each name's position is the id lookupXmlTag must return; the
// two nullptr holes are ids 18 and 23, which have no name and are skipped.
TEST(XmlTags, EveryNameOfTheVocabularyHasItsId) {
    const char* names[] = {
        "nta",       "imports",     "declaration", "template", "instantiation", "system",      "name",      "parameter",
        "location",  "init",        "transition",  "urgent",   "committed",     "branchpoint", "source",    "target",
        "label",     "nail",        nullptr,       "project",  "lsc",           "type",        "mode",      nullptr,
        "yloccoord", "lsclocation", "prechart",    "instance", "temperature",   "message",     "condition", "update",
        "anchor",    "sbml",        "queries",     "query",    "formula",       "comment"};
    for (int32_t id = 0; id < static_cast<int32_t>(std::size(names)); ++id) {
        if (names[id]) {
            EXPECT_EQ(lookupXmlTag(names[id]), id) << names[id];
        }
    }
    // Lookup is exact and case-sensitive: an unknown name, a differently capitalised known name
    // and the empty string all give -1.
    EXPECT_EQ(lookupXmlTag("foo"), -1);
    EXPECT_EQ(lookupXmlTag("Template"), -1);
    EXPECT_EQ(lookupXmlTag(""), -1);
}

// The "[index]" suffix depends on the tag, not only on the index: at index 1 it is left off for
// nta, source, queries, formula and comment but kept for lscTemplate. A component's text can also
// differ from the vocabulary name, as TAG_LSC's does.
TEST(XmlTags, PathComponents) {
    struct Case {
        int32_t tag;
        int32_t index;
        const char* component;
    };
    const Case cases[] = {
        {TAG_NTA, 1, "/nta"},
        {TAG_TEMPLATE, 2, "/template[2]"},
        {TAG_LABEL, 3, "/label[3]"},
        {TAG_LSC, 1, "/lscTemplate[1]"},
        {TAG_YLOCCOORD, 4, "/ylocoord[4]"},
        {TAG_SOURCE, 1, "/source"},
        {TAG_SBML, 2, "/sbml[2]"},
        // Elements a search can stop at get a component too.
        {TAG_QUERIES, 1, "/queries"},
        {TAG_QUERY, 3, "/query[3]"},
        {TAG_FORMULA, 1, "/formula"},
        {TAG_COMMENT, 1, "/comment"},
    };
    for (const Case& c : cases) EXPECT_EQ(pathComponent(c.tag, c.index), c.component);
    // TAG_NONE, the unnamed id 23 and the out-of-range 99 have no component and throw
    // std::logic_error.
    EXPECT_THROW(pathComponent(TAG_NONE, 1), std::logic_error);
    EXPECT_THROW(pathComponent(23, 1), std::logic_error);
    EXPECT_THROW(pathComponent(99, 1), std::logic_error);
}

// Each test opens one document through this fixture; the reader reports to the WalkRecorder, so
// diagnostics land in system.errorList().
class ReaderTest : public ::testing::Test {
protected:
    XMLReader& open(const std::string& text) {
        document = text;
        // The reader is handed a pointer into the member document, which keeps the text alive for
        // as long as the fixture holds the reader.
        reader = std::make_unique<XMLReader>(
            xmlReaderForMemory(document.data(), static_cast<int>(document.size()), "", nullptr, kXmlBufferOptions),
            builder, true);
        return *reader;
    }

    // Opens the document and moves past its root element's start.
    XMLReader& openInside(const std::string& text) {
        XMLReader& r = open(text);
        EXPECT_TRUE(r.atElement(TAG_NTA, true));
        r.advance();
        return r;
    }

    // The message and path of the structural fault the action throws.
    template <typename Action>
    std::pair<std::string, std::string> faultOf(Action action) {
        try {
            action();
        } catch (const XmlDocumentError& e) {
            return {e.what(), e.path()};
        }
        return {"no fault", ""};
    }

    TimedAutomataSystem system;
    WalkRecorder builder{system};
    std::string document;
    std::unique_ptr<XMLReader> reader;
};

TEST_F(ReaderTest, EmptyDocumentEndsAtTheFirstMove) {
    document = "";
    // The fault is thrown while the reader is being opened, so the reader already makes its first
    // move during construction. No element has been entered yet, so the path is empty.
    auto fault = faultOf([&] { open(""); });
    EXPECT_EQ(fault.first, "Unexpected end of XML document");
    EXPECT_EQ(fault.second, "");
}

TEST_F(ReaderTest, UnknownTagAnywhereIsAFault) {
    XMLReader& r = open("<nta><template><foo/></template></nta>");
    auto fault = faultOf([&] {
        // This loop can only end through a thrown fault. The reported path stops at the element
        // that contains the unknown tag, because foo itself has no component.
        for (;;) r.advance();
    });
    EXPECT_EQ(fault.first, "Unknown tag in XML file");
    EXPECT_EQ(fault.second, "/nta/template[1]");
}

TEST_F(ReaderTest, MovingPastTheRootIsAnUnexpectedEnd) {
    // A root with no children: one advance reaches its end tag, and a further move runs past the
    // document. That is reported as a fault rather than as a normal return.
    XMLReader& r = open("<nta></nta>");
    EXPECT_TRUE(r.atElement(TAG_NTA, false));
    r.advance();
    EXPECT_EQ(faultOf([&] { r.advance(); }).first, "Unexpected end of XML document");
}

TEST_F(ReaderTest, BrokenNestingIsAFault) {
    // Only the presence of a fault is checked, not its message. open sits inside the action, so a
    // fault raised while opening counts too.
    auto fault = faultOf([&] {
        XMLReader& r = open("<nta><declaration></nta></declaration>");
        for (;;) r.advance();
    });
    EXPECT_NE(fault.first, "no fault");
}

TEST_F(ReaderTest, AtElementSkipsEmptyElementsWhenContentIsWanted) {
    XMLReader& r = open("<nta><label/><label kind=\"guard\">x</label></nta>");
    ASSERT_TRUE(r.atElement(TAG_NTA, true));
    r.advance();
    // With content wanted, the search passes over the empty <label/>, yet that label still counts
    // as a sibling, which is why the path reads label[2].
    ASSERT_TRUE(r.atElement(TAG_LABEL, true));
    EXPECT_EQ(r.currentPath(TAG_NONE), "/nta/label[2]");
    std::string kind;
    EXPECT_TRUE(r.attribute("kind", kind));
    EXPECT_EQ(kind, "guard");
    // An absent attribute gives false.
    EXPECT_FALSE(r.attribute("ref", kind));
}

TEST_F(ReaderTest, SearchStopsAtOtherElementsAndCrossesEnds) {
    XMLReader& r = openInside("<nta><declaration>d</declaration><system>s</system></nta>");
    // The search stops at the first other known element and does not consume it, so the next
    // search finds declaration where it stands.
    EXPECT_FALSE(r.atElement(TAG_TEMPLATE, true));  // stops at declaration
    EXPECT_TRUE(r.atElement(TAG_DECLARATION, true));
    r.advance();
    EXPECT_TRUE(r.isText());
    EXPECT_STREQ(r.textValue(), "d");
    EXPECT_TRUE(r.atElement(TAG_SYSTEM, false));  // crosses </declaration>
    EXPECT_EQ(r.currentPath(TAG_NONE), "/nta/system");
    // Passing an ancestor tag cuts the path at that ancestor.
    EXPECT_EQ(r.currentPath(TAG_NTA), "/nta");
}

// A search that stops at a comment (or query, formula) element leaves it as
// the innermost element; its path must still be built.
TEST_F(ReaderTest, PathAtACommentElement) {
    XMLReader& r = open("<nta><comment>c</comment><queries><query><formula>f</formula></query></queries></nta>");
    ASSERT_TRUE(r.atElement(TAG_NTA, true));
    r.advance();
    // Each search stops at the next known element without entering it. The two advances below
    // leave the comment's text and end tag, and each single advance after that steps one level
    // down, to query and then to formula.
    EXPECT_FALSE(r.atElement(TAG_LABEL, true));
    EXPECT_EQ(r.currentPath(TAG_NONE), "/nta/comment");
    r.advance();
    r.advance();
    EXPECT_FALSE(r.atElement(TAG_LABEL, true));
    r.advance();
    EXPECT_FALSE(r.atElement(TAG_LABEL, true));
    r.advance();
    EXPECT_FALSE(r.atElement(TAG_LABEL, true));
    EXPECT_EQ(r.currentPath(TAG_NONE), "/nta/queries/query[1]/formula");
}

TEST_F(ReaderTest, SiblingIndicesCountSameNamedSiblingsOnly) {
    XMLReader& r = open(
        "<nta><template/><template><transition/><location/><transition><label/><nail/><label/>"
        "<label kind=\"x\">t</label></transition></template></nta>");
    ASSERT_TRUE(r.atElement(TAG_NTA, true));
    r.advance();
    while (!r.isText()) r.advance();
    EXPECT_EQ(r.currentPath(TAG_NONE), "/nta/template[2]/transition[2]/label[3]");
    EXPECT_EQ(r.currentPath(TAG_TEMPLATE), "/nta/template[2]");
    EXPECT_EQ(r.currentPath(TAG_TRANSITION), "/nta/template[2]/transition[2]");
}

TEST_F(ReaderTest, ReferencesResolveToTheLastRecordedName) {
    XMLReader& r = open("<nta><source ref=\"id1\"/><target/><init ref=\"nope\"/></nta>");
    // Recording the same id again overwrites it, so the later name wins.
    r.recordName("id1", "A");
    r.recordName("id1", "B");
    EXPECT_EQ(r.resolveReference("id1"), "B");
    EXPECT_EQ(faultOf([&] { r.resolveReference(nullptr); }).first, "Missing reference");
    ASSERT_TRUE(r.atElement(TAG_NTA, true));
    r.advance();
    ASSERT_TRUE(r.atElement(TAG_SOURCE, false));
    EXPECT_EQ(r.readRefAttribute("ref"), "B");
    ASSERT_TRUE(r.atElement(TAG_TARGET, false));
    // A ref attribute that is absent gives the same fault as an id that was never recorded (init
    // below). The path names the element that carries the attribute.
    auto fault = faultOf([&] { r.readRefAttribute("ref"); });
    EXPECT_EQ(fault.first, "Missing reference");
    EXPECT_EQ(fault.second, "/nta/target");
    r.advance();
    ASSERT_TRUE(r.atElement(TAG_INIT, false));
    EXPECT_EQ(faultOf([&] { r.readRefAttribute("ref"); }).first, "Missing reference");
}

// One name case: text goes inside <name>, raw is passed to readNamedElement, and error is the only
// diagnostic expected.
struct NameCase {
    const char* text;
    bool raw;
    const char* name;
    const char* error;  // null: none
};

// gtest prints parameters with this, so a failing case shows its text and raw flag.
void PrintTo(const NameCase& c, std::ostream* out) { *out << '"' << c.text << (c.raw ? "\" raw" : "\""); }

class NameTest : public ReaderTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameTest, ReadsTheNameOfANameElement) {
    const NameCase& c = GetParam();
    XMLReader& r = openInside(std::string("<nta><name>") + c.text + "</name></nta>");
    // On failure the name comes back empty and exactly one error is recorded.
    EXPECT_EQ(r.readNamedElement(TAG_NAME, c.raw), c.name);
    std::vector<std::string> expected;
    if (c.error) expected.push_back(c.error);
    EXPECT_EQ(messagesOf(system.errorList()), expected);
    if (c.error) {
        // The diagnostic covers the name's text and carries its element's path.
        EXPECT_EQ(system.errorList()[0].start.path, "/nta/name");
        EXPECT_EQ(system.errorList()[0].endPosition - system.errorList()[0].startPosition, std::string(c.text).size());
    }
}

// Surrounding blanks are trimmed (" x1 " gives "x1"). #, $, _ and later digits are accepted, while
// a leading digit, an inner space or '-' are not. int and sum are keywords, but select and while
// pass. Raw mode keeps "a b" yet still rejects int.
INSTANTIATE_TEST_SUITE_P(
    Names, NameTest,
    ::testing::Values(NameCase{" x1 ", false, "x1", nullptr}, NameCase{"a#$_9", false, "a#$_9", nullptr},
                      NameCase{"_", false, "_", nullptr}, NameCase{"1x", false, "", "Invalid identifier"},
                      NameCase{"a b", false, "", "Invalid identifier"}, NameCase{"x-", false, "", "Invalid identifier"},
                      NameCase{"int", false, "", "$Keywords_are_not_allowed_here"},
                      NameCase{"sum", false, "", "$Keywords_are_not_allowed_here"},
                      NameCase{"select", false, "select", nullptr}, NameCase{"while", false, "while", nullptr},
                      NameCase{"a b", true, "a b", nullptr},
                      NameCase{"int", true, "", "$Keywords_are_not_allowed_here"}));

TEST_F(ReaderTest, AbsentOrBlankNamesAreEmptyWithoutDiagnostic) {
    XMLReader& r = openInside("<nta><name>   </name><name/><name>x</name></nta>");
    // A blank name reads as empty and, unlike an invalid one, records no diagnostic.
    EXPECT_EQ(r.readNamedElement(TAG_NAME, false), "");
    EXPECT_EQ(r.readNamedElement(TAG_NAME, false), "x");  // the empty one is passed over
    EXPECT_TRUE(system.errorList().empty());
}

TEST_F(ReaderTest, RequiredNameThatIsMissingIsReported) {
    XMLReader& r = openInside("<nta><name>  </name></nta>");
    // When the name is required, a blank one records the required-name error and still returns "".
    EXPECT_EQ(r.readNameElement(true), "");
    EXPECT_EQ(messagesOf(system.errorList()), std::vector<std::string>{"$Instance_name_is_required"});
}

}  // namespace
}  // namespace VESK

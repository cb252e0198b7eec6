// Texts of document elements by source path.
#include "reader/xml_text_at_path.h"

#include <gtest/gtest.h>

#include <string>

namespace VESK {
namespace {

// The text includes entity references, a label whose text is split by a nested nail, and line
// breaks between the root's children, so decoding and own-text joining are both exercised.
constexpr const char* kDocument =
    "<nta>\n  <declaration>int x;</declaration>\n"
    "  <template><name>P</name><transition><label kind=\"guard\">a</label></transition>"
    "<transition><label kind=\"guard\">x &lt; 3 &amp;&amp; y</label><label>b<nail/>c</label></transition>"
    "</template>\n  <system>system P;</system>\n</nta>\n";

TEST(XmlTextAtPath, AnswersTheElementsOwnText) {
    struct Case {
        const char* path;
        const char* text;
    };
    // A path that matches nothing, a malformed expression or an empty path all answer "". The
    // root's answer is its four white-space runs: three "\n  " and a final "\n".
    const Case cases[] = {
        {"/nta/declaration", "int x;"},
        {"/nta/template[1]/transition[2]/label[1]", "x < 3 && y"},
        {"/nta/template[1]/transition[1]/label[1]", "a"},
        {"/nta/template[1]/transition[2]/label[2]", "bc"},  // nested element's text left out
        {"/nta/system", "system P;"},
        {"/nta", "\n  \n  \n  \n"},  // only the white space between the root's children
        {"/nta/template[1]/transition[3]", ""},
        {"/nta/lscTemplate[1]/name", ""},
        {"/nta/template[1]/transition", ""},  // a transition has no text of its own
        {"][", ""},                           // not an XPath expression
        {"", ""},
    };
    // The reusable index (DocumentTexts) and the one-shot xmlTextAtPath must agree on every case.
    DocumentTexts texts(kDocument);
    for (const Case& c : cases) {
        EXPECT_EQ(texts.textAt(c.path), c.text) << c.path;
        EXPECT_EQ(xmlTextAtPath(kDocument, c.path), c.text) << c.path;
    }
}

// Source paths are answered from an index; the same path in parentheses is
// no source path and goes through XPath, the reference.
TEST(XmlTextAtPath, IndexAnswersAsXPathDoes) {
    // The namespaced x:template does not match the unprefixed step, so template[2] is the one with
    // the parameter. CDATA sections and entities must join into one decoded text.
    const std::string document =
        "<nta><template><name>A</name></template><x:template xmlns:x=\"urn:x\"><name>NS</name></x:template>"
        "<template><parameter>int p</parameter><location id=\"a\"><name>L1</name></location>"
        "<location id=\"b\"/><location><name>L3</name><name>L3b</name></location></template>"
        "<template><location/><location><name>deep</name></location></template>"
        "<declaration>first</declaration><declaration>second</declaration><![CDATA[<raw>]]>"
        "<system>a<![CDATA[ < b]]> &amp; c</system></nta>";
    const char* paths[] = {
        "/nta/template[1]/name",
        "/nta/template[2]/name",
        "/nta/template[2]/parameter",
        "/nta/template[2]/location[1]/name",
        "/nta/template[2]/location[2]/name",
        "/nta/template[2]/location[3]/name",
        "/nta/template[2]/location[4]/name",
        "/nta/template[3]/location[2]/name",
        "/nta/template/location/name",
        "/nta/template/location[2]/name",
        "/nta/template/parameter",
        "/nta/declaration",
        "/nta/declaration[2]",
        "/nta/system",
        "/nta",
        "/nta/template[0]/name",
        "/nta/template[4]",
        "/template",
        "/nta/template[99999999999]",
    };
    DocumentTexts texts(document);
    for (const char* path : paths) {
        // Parentheses turn a source path into an XPath expression that bypasses the index, so
        // XPath's answer serves as the reference for each path.
        EXPECT_EQ(texts.textAt(path), texts.textAt("(" + std::string(path) + ")")) << path;
    }
    // An unindexed step means any same-named element, and the first match in document order wins.
    // template[2]'s location[2] has no name, so template[3]'s "deep" answers.
    EXPECT_EQ(texts.textAt("/nta/template/location[2]/name"), "deep");
    EXPECT_EQ(texts.textAt("/nta/template/location/name"), "L1");
    // CDATA text and decoded entities join in document order.
    EXPECT_EQ(texts.textAt("/nta/system"), "a < b & c");
    // Asked twice, answered the same.
    EXPECT_EQ(texts.textAt("/nta/template[2]/location[3]/name"), "L3");
    EXPECT_EQ(texts.textAt("/nta/template[2]/location[3]/name"), "L3");
}

// A document that declares entities is never expanded: it has no texts.
TEST(XmlTextAtPath, DocumentDeclaringEntitiesAnswersNothing) {
    const char* document = "<!DOCTYPE nta [<!ENTITY e \"expanded\">]><nta><system>&e;</system></nta>";
    // A DOCTYPE that declares an entity empties the answer for an XPath expression as well as for
    // a source path.
    EXPECT_EQ(xmlTextAtPath(document, "/nta/system"), "");
    EXPECT_EQ(xmlTextAtPath(document, "//system"), "");
}

TEST(XmlTextAtPath, BrokenDocumentsAnswerNothing) {
    // Empty input, non-XML input, mismatched nesting and a null document all answer "".
    const char* documents[] = {"", "not xml", "<nta><declaration>int x;</nta>"};
    for (const char* document : documents) {
        EXPECT_EQ(xmlTextAtPath(document, "/nta/declaration"), "") << document;
    }
    EXPECT_EQ(xmlTextAtPath(nullptr, "/nta"), "");
}

}  // namespace
}  // namespace VESK

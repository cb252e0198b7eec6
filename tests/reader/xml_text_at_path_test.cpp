// Texts of document elements by source path.
#include "reader/xml_text_at_path.h"

#include <gtest/gtest.h>

namespace VESK {
namespace {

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
        {"][", ""},                            // not an XPath expression
        {"", ""},
    };
    DocumentTexts texts(kDocument);
    for (const Case& c : cases) {
        EXPECT_EQ(texts.textAt(c.path), c.text) << c.path;
        EXPECT_EQ(xmlTextAtPath(kDocument, c.path), c.text) << c.path;
    }
}

TEST(XmlTextAtPath, BrokenDocumentsAnswerNothing) {
    const char* documents[] = {"", "not xml", "<nta><declaration>int x;</nta>"};
    for (const char* document : documents) {
        EXPECT_EQ(xmlTextAtPath(document, "/nta/declaration"), "") << document;
    }
    EXPECT_EQ(xmlTextAtPath(nullptr, "/nta"), "");
}

}  // namespace
}  // namespace VESK

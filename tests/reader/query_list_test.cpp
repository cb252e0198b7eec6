// The query list: its text, and reading a document's queries element into
// it on the file route of model loading.
#include "reader/query_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "reader/load.h"
#include "reader/xml_reader.h"
#include "xml_reader_test_support.h"

namespace VESK {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

TEST(QueryListTest, TextOfATwoLineFormula) {
    QueryList list;
    list.add("A\nB", "c");
    ASSERT_NE(list.text(), nullptr);
    EXPECT_STREQ(list.text(), "/*\nc\n*/\n\nA\\\nB\n\n");
}

// An empty list answers nullptr rather than "", so callers must test for null before treating the
// text as a string.
TEST(QueryListTest, EmptyListHasNoText) {
    QueryList list;
    EXPECT_EQ(list.text(), nullptr);
}

TEST(QueryListTest, TextIsBuiltOnceFromTheEntriesInOrder) {
    QueryList list;
    list.add("E<> p", "");
    list.add("\nA[] q\n", "two");
    const char* text = list.text();
    EXPECT_STREQ(text, "/*\n\n*/\n\nE<> p\n\n/*\ntwo\n*/\n\n\\\nA[] q\\\n\n\n");
    // The stored formulas were escaped in place.
    EXPECT_EQ(list.entries()[1].first, "\\\nA[] q\\\n");
    // Queries added later do not reach the text.
    list.add("late", "x");
    // The same pointer comes back after the later add, and its contents stay unchanged, so the
    // text is built once and cached.
    EXPECT_EQ(list.text(), text);
    EXPECT_STREQ(list.text(), "/*\n\n*/\n\nE<> p\n\n/*\ntwo\n*/\n\n\\\nA[] q\\\n\n\n");
}

// The fixture writes a temporary file, because on the file route the queries element is read into
// list while builder records the walk over system.
class QueryReadingTest : public ::testing::Test {
protected:
    // Reads the document from a file with a query list; answers the message
    // of a structural fault, or "".
    std::string read(const std::string& queriesElement) {
        std::string file = ::testing::TempDir() + "query_list_test.xml";
        {
            // Closing this inner block destroys the ofstream, which flushes the document before
            // readXmlFile opens the file.
            std::ofstream out(file);
            out << "<nta><declaration>int x;</declaration><system>system ;</system>\n" << queriesElement << "\n</nta>";
        }
        std::string fault;
        try {
            // A structural fault throws out of readXmlFile, which skips the EXPECT_EQ; its what()
            // then becomes the answer.
            EXPECT_EQ(readXmlFile(file.c_str(), builder, true, &list), 0);
        } catch (const XmlDocumentError& e) {
            fault = e.what();
        }
        // The catch sits inside, so the file is removed whether or not a fault was thrown.
        std::remove(file.c_str());
        return fault;
    }

    TimedAutomataSystem system;
    testing::WalkRecorder builder{system};
    QueryList list;
};

// Comment nodes and whitespace between elements are skipped, and the escaped "&lt;&gt;" arrives as
// "<>". A missing or empty formula or comment is stored as "". The walk still ends with
// documentComplete, and the text begins like the single-entry form above.
TEST_F(QueryReadingTest, QueriesInDocumentOrder) {
    EXPECT_EQ(read("<queries>\n"
                   "  <query><formula>A\nB</formula><comment>c</comment></query>\n"
                   "  <!-- a comment node -->\n"
                   "  <query>\n<formula>E&lt;&gt; x == 1</formula>\n<comment/>\n</query>\n"
                   "  <query><formula/><comment>only a comment</comment></query>\n"
                   "  <query><comment></comment></query>\n"
                   "</queries>"),
              "");
    EXPECT_EQ(list.entries(), (Entries{{"A\nB", "c"}, {"E<> x == 1", ""}, {"", "only a comment"}, {"", ""}}));
    EXPECT_EQ(builder.calls.back(), "documentComplete");
    EXPECT_EQ(std::string(list.text()).substr(0, 15), "/*\nc\n*/\n\nA\\\nB\n\n");
}

TEST_F(QueryReadingTest, NoQueriesLeaveTheListEmpty) {
    // Absent, self-closed, empty and whitespace-only queries elements all leave the list empty and
    // its text null. Each case uses a fresh system, recorder and list, so cases cannot affect one
    // another.
    for (const char* tail : {"", "<queries/>", "<queries></queries>", "<queries>\n</queries>"}) {
        TimedAutomataSystem fresh;
        testing::WalkRecorder recorder(fresh);
        QueryList queries;
        std::string file = ::testing::TempDir() + "query_list_empty.xml";
        {
            std::ofstream out(file);
            out << "<nta><system>system ;</system>" << tail << "</nta>";
        }
        EXPECT_EQ(readXmlFile(file.c_str(), recorder, true, &queries), 0) << tail;
        std::remove(file.c_str());
        EXPECT_TRUE(queries.entries().empty()) << tail;
        EXPECT_EQ(queries.text(), nullptr);
        EXPECT_EQ(recorder.calls.back(), "documentComplete") << tail;
    }
}

// A comment element must close each query, and a formula may only come before it. A name placed
// before the comment reports the comment as missing, while one after it reports the allowed
// children. A stray element after a valid query gives the generic unknown-tag message.
TEST_F(QueryReadingTest, StructuralFaults) {
    struct Case {
        const char* queries;
        const char* fault;
    };
    const Case cases[] = {
        {"<queries><query><formula>A</formula></query></queries>", "Missing <comment> in <query>"},
        {"<queries><query/></queries>", "Missing <comment> in <query>"},
        {"<queries><query><formula>A</formula><name>n</name><comment>c</comment></query></queries>",
         "Missing <comment> in <query>"},
        {"<queries><query><formula>A</formula><comment>c</comment><name>n</name></query></queries>",
         "Only <formula> and <comment> allowed in <query>"},
        {"<queries><query><comment>c</comment><formula>A</formula></query></queries>",
         "Only <formula> and <comment> allowed in <query>"},
        {"<queries><name>n</name></queries>", "Only <query> allowed in <queries>"},
        {"<queries>text<query><comment>c</comment></query></queries>", "Only <query> allowed in <queries>"},
        {"<queries><query><formula>A</formula><comment>c</comment></query><foo/></queries>", "Unknown tag in XML file"},
    };
    for (const Case& c : cases) {
        TimedAutomataSystem fresh;
        testing::WalkRecorder recorder(fresh);
        QueryList queries;
        std::string file = ::testing::TempDir() + "query_list_fault.xml";
        {
            std::ofstream out(file);
            out << "<nta><system>system ;</system>" << c.queries << "</nta>";
        }
        try {
            readXmlFile(file.c_str(), recorder, true, &queries);
            // Reaching this line means no fault was thrown. ADD_FAILURE does not abort, so the
            // loop goes on to check the remaining cases.
            ADD_FAILURE() << "no fault for " << c.queries;
        } catch (const XmlDocumentError& e) {
            EXPECT_STREQ(e.what(), c.fault) << c.queries;
        }
        std::remove(file.c_str());
    }
}

// The load entry point passes the list on; the buffer route never reads
// queries, so a malformed queries element is not noticed there.
TEST_F(QueryReadingTest, LoadFileFillsTheListAndTheBufferRouteIgnoresQueries) {
    std::string file = ::testing::TempDir() + "query_list_load.xml";
    const std::string doc =
        "<nta><declaration>int x;</declaration><system>system ;</system>"
        "<queries><query><formula>A[] x == 0</formula><comment>safe</comment></query></queries></nta>";
    {
        std::ofstream out(file);
        out << doc;
    }
    TimedAutomataSystem loaded;
    QueryList queries;
    // The list passed to loadXmlFile is filled with the formula and its comment as they appear in
    // the file.
    loadXmlFile(file.c_str(), loaded, true, &queries);
    std::remove(file.c_str());
    EXPECT_EQ(queries.entries(), (Entries{{"A[] x == 0", "safe"}}));

    std::string broken = "<nta><system>system ;</system><queries><query/></queries></nta>";
    // Read from a buffer, the same "<query/>" that raises "Missing <comment>" from a file still
    // yields 0.
    EXPECT_EQ(readXmlBuffer(broken.c_str(), builder, true), 0);
}

}  // namespace
}  // namespace VESK

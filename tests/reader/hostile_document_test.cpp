// Hostile model documents: entity declarations (nested expansion, one large
// text referenced many times, external entities), external subsets and
// XInclude, encodings libxml2 cannot read, and documents with very many
// diagnostics. Each is answered quickly with load records, quotes no
// expanded or outside text, and leaves nothing on standard error.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "reader/document_prolog.h"
#include "reader/load.h"
#include "reader/xml_reader.h"
#include "reader/xml_text_at_path.h"
#include "xml_reader_test_support.h"

namespace VESK {
namespace {

using testing::messagesOf;
using Strings = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// e0 is "lol"; every further entity is ten references to the one before.
std::string nestedEntities(int depth) {
    std::string declarations = "<!ENTITY e0 \"lol\">";
    for (int i = 1; i <= depth; ++i) {
        std::string reference = "&e" + std::to_string(i - 1) + ";";
        std::string value;
        for (int k = 0; k < 10; ++k) value += reference;
        declarations += "<!ENTITY e" + std::to_string(i) + " \"" + value + "\">";
    }
    return declarations;
}

std::string repeated(const std::string& text, int times) {
    std::string result;
    result.reserve(text.size() * times);
    for (int i = 0; i < times; ++i) result += text;
    return result;
}

struct EntityCase {
    const char* name;
    std::string document;
};

std::vector<EntityCase> entityDocuments() {
    const std::string bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE nta [" + nestedEntities(9) + "]>\n";
    return {
        {"nested, in an attribute",
         bomb + "<nta><template><name>P</name><location id=\"&e9;\"/><init ref=\"a\"/></template>"
                "<system>system P;</system></nta>"},
        {"nested, in a text", bomb + "<nta><declaration>&e9;</declaration><system>system P;</system></nta>"},
        {"one large text referenced many times", "<!DOCTYPE nta [<!ENTITY big \"" + std::string(50000, 'x') +
                                                     "\">]>\n<nta><system>" + repeated("&big;", 20000) +
                                                     "</system></nta>"},
        {"parameter entity", "<!DOCTYPE nta [<!ENTITY % p \"<!ENTITY q 'x'>\"> %p;]><nta><system/></nta>"},
        {"external entity",
         "<!DOCTYPE nta [<!ENTITY secret SYSTEM \"file:///etc/passwd\">]><nta><declaration>&secret;</declaration>"
         "<system>system P;</system></nta>"},
        {"declared, never used", "<!DOCTYPE nta [<!ENTITY unused \"x\">]><nta><system>system P;</system></nta>"},
    };
}

TEST(HostileDocument, EntityDeclarationsAreRefusedBeforeAnyExpansion) {
    for (const EntityCase& c : entityDocuments()) {
        ::testing::internal::CaptureStderr();
        Clock::time_point start = Clock::now();
        TimedAutomataSystem system;
        EXPECT_EQ(loadXmlBuffer(c.document.c_str(), system, true), -1) << c.name;
        EXPECT_EQ(messagesOf(system.errorList()), Strings{kEntityDeclarationRefused}) << c.name;
        ASSERT_FALSE(system.errorList().empty());
        EXPECT_EQ(system.errorList()[0].start.path, "") << c.name;
        // The quoting side never expands either: such a document has no texts.
        DocumentTexts texts(c.document);
        for (const char* path : {"/nta/system", "/nta/declaration", "/nta/template[1]/location[1]"}) {
            EXPECT_EQ(texts.textAt(path), "") << c.name << " " << path;
        }
        EXPECT_LT(secondsSince(start), 2.0) << c.name;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << c.name;
    }
}

TEST(HostileDocument, ProbeStopsAtTheRootElement) {
    struct Case {
        const char* document;
        bool declares;
    };
    const Case cases[] = {
        {"<nta><system>system P;</system></nta>", false},
        {"<?xml version=\"1.0\"?><!DOCTYPE nta><nta/>", false},
        {"<!DOCTYPE nta [<!ELEMENT nta ANY>]><nta/>", false},
        {"<!DOCTYPE nta [<!ENTITY a \"b\">]><nta/>", true},
        {"<!DOCTYPE nta [<!ENTITY % a \"b\">]><nta/>", true},
        // Text after the root element cannot declare anything.
        {"<nta/><!DOCTYPE x [<!ENTITY a \"b\">]>", false},
        {"not xml <!ENTITY a \"b\">", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(declaresEntities(c.document, std::string(c.document).size()), c.declares) << c.document;
    }
    EXPECT_FALSE(declaresEntities(nullptr, 0));
}

// Writes a file that stays for the test's process; answers its path.
std::string scratchFile(const std::string& name, const std::string& text) {
    std::string path = ::testing::TempDir() + name;
    std::ofstream(path) << text;
    return path;
}

TEST(HostileDocument, NothingIsLoadedFromOutsideTheDocument) {
    const std::string dtd = scratchFile("hostile_outside.dtd", "<!ENTITY secret \"OUTSIDE\">\n");
    const std::string text = scratchFile("hostile_outside.txt", "OUTSIDE\n");
    const std::string documents[] = {
        // External subset: never read, so its entity stays unknown.
        "<!DOCTYPE nta SYSTEM \"" + dtd +
            "\"><nta><declaration>int x; &secret;</declaration>"
            "<system>system P;</system></nta>",
        // XInclude is not processed: the include element is an unknown tag.
        "<nta xmlns:xi=\"http://www.w3.org/2001/XInclude\"><declaration><xi:include href=\"" + text +
            "\" parse=\"text\"/></declaration><system>system P;</system></nta>",
    };
    for (const std::string& document : documents) {
        ::testing::internal::CaptureStderr();
        TimedAutomataSystem system;
        loadXmlBuffer(document.c_str(), system, true);
        EXPECT_FALSE(system.errorList().empty()) << document;
        DocumentTexts texts(document);
        for (const diagnostic_t& d : system.errorList()) {
            EXPECT_EQ(d.message.find("OUTSIDE"), std::string::npos) << document;
            EXPECT_EQ(texts.textAt(d.start.path).find("OUTSIDE"), std::string::npos) << document;
        }
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << document;
    }
    TimedAutomataSystem system;
    testing::WalkRecorder builder(system);
    const std::string include = documents[1];
    EXPECT_THROW(readXmlBuffer(include.c_str(), builder, true), XmlDocumentError);
}

TEST(HostileDocument, LibxmlProblemsBecomeLoadRecordsNotStandardError) {
    const std::string model = scratchFile("hostile_utf32.xml",
                                          "<?xml version=\"1.0\" encoding=\"UTF-32\"?>\n<nta><system/></nta>\n");
    const char* documents[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-32\"?>\n<nta><system>system P;</system></nta>",
        "<?xml version=\"1.0\" encoding=\"no-such-encoding\"?>\n<nta/>",
        "<nta><declaration>&undeclared;</declaration><system>system P;</system></nta>",
        "<nta><declaration>int x;</nta>",
        "<nta>\xff\xfe</nta>",
    };
    for (const char* document : documents) {
        ::testing::internal::CaptureStderr();
        TimedAutomataSystem system;
        loadXmlBuffer(document, system, true);
        EXPECT_FALSE(system.errorList().empty()) << document;
        DocumentTexts texts(document);
        texts.textAt("/nta/declaration");
        texts.textAt("][");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << document;
    }
    for (const std::string& file : {model, std::string("/nonexistent/model.xml")}) {
        ::testing::internal::CaptureStderr();
        TimedAutomataSystem system;
        EXPECT_EQ(loadXmlFile(file.c_str(), system, true), -1) << file;
        EXPECT_EQ(system.errorList().size(), 1u) << file;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << file;
    }
}

// The load and the texts of all its diagnostics, as one reply needs them.
double loadAndQuote(const std::string& document, TimedAutomataSystem& system) {
    Clock::time_point start = Clock::now();
    loadXmlBuffer(document.c_str(), system, true);
    DocumentTexts texts(document);
    for (const diagnostic_t& d : system.errorList()) texts.textAt(d.start.path);
    return secondsSince(start);
}

// Quadratic work would take minutes here; linear work takes about a second.
constexpr double kVolumeSeconds = 60.0;

TEST(HostileDocument, ManyTemplatesWithoutLocationStayLinear) {
    constexpr int kTemplates = 100000;
    const std::string document = "<nta>" + repeated("<template><name>T</name></template>", kTemplates) +
                                 "<system>system T;</system></nta>";
    TimedAutomataSystem system;
    EXPECT_LT(loadAndQuote(document, system), kVolumeSeconds);
    // The records stop at the cap; the last one counts the templates left out.
    ASSERT_EQ(system.errorList().size(), kMaxDiagnosticRecords);
    const std::vector<diagnostic_t> errors(system.errorList().begin(), system.errorList().end());
    // Two records per template: the kept ones reach template 500.
    EXPECT_EQ(errors[kMaxDiagnosticRecords - 2].start.path, "/nta/template[500]");
    EXPECT_GT(errors.back().leftOut, static_cast<uint64_t>(kTemplates));
    // Quoting every template's text, as a reply without the cap would, stays linear too.
    Clock::time_point start = Clock::now();
    DocumentTexts texts(document);
    for (int i = 1; i <= kTemplates; ++i) texts.textAt("/nta/template[" + std::to_string(i) + "]");
    EXPECT_LT(secondsSince(start), kVolumeSeconds);
}

TEST(HostileDocument, ManyDuplicateDeclarationsStayLinear) {
    constexpr int kDeclarations = 100000;
    const std::string document = "<nta><declaration>" + repeated("int x;", kDeclarations) +
                                 "</declaration><system>system T;</system></nta>";
    TimedAutomataSystem system;
    EXPECT_LT(loadAndQuote(document, system), kVolumeSeconds);
    ASSERT_EQ(system.errorList().size(), kMaxDiagnosticRecords);
    EXPECT_GT(system.errorList().back().leftOut, 0u);
}

}  // namespace
}  // namespace VESK

// Documents built to hurt the engine: deep expressions, long chains of one
// fault, many faults that each quote a large element, a function cut short
// by a syntax error. Each session loads the document with the real engine
// binary and then asks for the version: the engine must answer the load
// quickly with a reply of bounded size, serve the next command, write nothing
// to standard error and end with status 0.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine_process.h"
#include "model/expression.h"
#include "model/system.h"

namespace {

// count copies of item joined by separator.
std::string chain(const std::string& item, const std::string& separator, size_t count) {
    std::string text;
    text.reserve(count * (item.size() + separator.size()));
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) text += separator;
        text += item;
    }
    return text;
}

// A model with the global declarations and, when given, one edge label.
std::string model(const std::string& declarations, const std::string& labelKind = "", const std::string& label = "") {
    std::string edge;
    if (!labelKind.empty()) {
        edge = "<transition><source ref=\"a\"/><target ref=\"a\"/><label kind=\"" + labelKind + "\">" + label +
               "</label></transition>";
    }
    return "<nta><declaration>" + declarations + "</declaration><template><name>P</name><location id=\"a\"/>" +
           "<init ref=\"a\"/>" + edge + "</template><system>system P;</system></nta>";
}

constexpr size_t kAny = SIZE_MAX;
constexpr const char* kVersionReply = "ok\n(Academic) Orvelt version";

struct DocumentCase {
    const char* name;
    std::string document;
    size_t errorRecords;   // error records in the load reply; kAny for any number
    std::string expected;  // text the load reply must hold ("" for none)
};

size_t countLines(const std::string& text, const std::string& line) {
    size_t count = 0;
    size_t at = 0;
    while ((at = text.find('\n' + line + '\n', at)) != std::string::npos) {
        ++count;
        at += line.size() + 1;
    }
    return count;
}

std::vector<DocumentCase> cases() {
    const std::string depthMessage = "Expression nested too deeply";
    return {
        {"function cut short, then one in a template",
         "<nta><declaration>void f(){{</declaration><template><declaration>void g(){}</declaration></template>"
         "<system/></nta>",
         3, "$syntax_error: $unexpected $end"},
        {"sum of 80000 terms", model("int x = " + chain("1", "+", 80000) + ";"), 1, depthMessage},
        {"conjunction of 80000 guards", model("bool b;", "guard", chain("b", "&amp;&amp;", 80000)), 1, depthMessage},
        {"150000 decrements after a broken declaration",
         model("int x; int y = ;", "guard", "x" + chain("--", "", 150000)), 2, depthMessage},
        {"100000 members of an integer", model("int a;", "guard", "a.b" + chain(".c", "", 100000)), 1,
         "a $is_not_a_structure"},
        {"1500 unknown identifiers", model("int a;", "guard", chain("u", "+", 1500) + " &gt; 0"),
         VESK::kMaxDiagnosticRecords, "...... and 501 more errors."},
        // Every duplicate quotes the whole declaration: the byte budget cuts.
        {"20000 duplicate variables", model(chain("int x;", "", 20000)), kAny, " more errors."},
    };
}

TEST(HostileDocuments, EachIsAnsweredInBoundedTimeAndSpaceAndTheEngineServesOn) {
    for (const DocumentCase& c : cases()) {
        SCOPED_TRACE(c.name);
        const engine_process::Run run = engine_process::runEngine("newXMLSystem3\n" + c.document + "\n.\nversion\n");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_LT(run.out.size(), 10u << 20);
        EXPECT_LT(run.seconds, 30.0);  // seconds in the release build; the margin is for the sanitizers
        const size_t version = run.out.rfind(kVersionReply);
        ASSERT_NE(version, std::string::npos);
        const std::string load = run.out.substr(0, version);
        if (c.errorRecords != kAny) {
            EXPECT_EQ(countLines(load, "error"), c.errorRecords);
        }
        EXPECT_TRUE(load.ends_with("\n.\n0\n"));
        EXPECT_NE(load.find(c.expected), std::string::npos);
    }
}

// Expressions just at the depth limit are accepted and checked, also by the
// sanitizer build on the default stack of 8 MiB: a constant, a function body,
// a guard and an update, each kMaxExpressionDepth deep.
TEST(HostileDocuments, ExpressionsAtTheDepthLimitAreAccepted) {
    const size_t n = VESK::kMaxExpressionDepth;
    const std::string declarations = "bool b; int y; const int c = " + chain("1", "+", n) + "; int f(int a) { return " +
                                     chain("a", "+", n) + "; }";
    const std::string edge = "<transition><source ref=\"a\"/><target ref=\"a\"/><label kind=\"guard\">" +
                             chain("b", "&amp;&amp;", n) +
                             "</label><label kind=\"assignment\">y = " + chain("y", "+", n - 1) +
                             "</label></transition>";
    const std::string document = "<nta><declaration>" + declarations +
                                 "</declaration><template><name>P</name><location id=\"a\"/><init ref=\"a\"/>" + edge +
                                 "</template><system>system P;</system></nta>";
    const engine_process::Run run = engine_process::runEngine("newXMLSystem3\n" + document + "\n.\nversion\n", 8192);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const size_t version = run.out.rfind(kVersionReply);
    ASSERT_NE(version, std::string::npos);
    const std::string load = run.out.substr(0, version);
    // No diagnostic record: the load fails, if at all, in compilation.
    EXPECT_EQ(load.find("\nerror\n/nta"), std::string::npos) << load.substr(0, 2000);
}

}  // namespace

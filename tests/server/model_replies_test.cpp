// Diagnostic records and the replies of model loading.
#include "server/model_replies.h"

#include <gtest/gtest.h>

#include <sstream>

#include "model/system.h"

namespace server {
namespace {

using VESK::diagnostic_t;
using VESK::linemark_t;

// Builds a diagnostic from absolute start and end positions and one line mark for each end;
// message and context take defaults so that most tests give only positions.
diagnostic_t record(uint32_t start, uint32_t end, linemark_t startMark, linemark_t endMark, const char* message = "$m",
                    const char* context = "") {
    diagnostic_t d;
    d.start = startMark;
    d.end = endMark;
    d.startPosition = start;
    d.endPosition = end;
    d.message = message;
    d.context = context;
    return d;
}

// Replies end each text with a line ".", so a dot inside a message or quote is doubled: "sys.tem"
// is written as "sys..tem".
constexpr const char* kDocument = "<nta><declaration>int x;</declaration><system>sys.tem</system></nta>\n";

std::string written(const diagnostic_t& d, const std::string* source = nullptr,
                    const std::string& document = kDocument) {
    std::ostringstream out;
    // source is only used when the record's path is empty; otherwise the quote comes from the
    // element of document that the path names.
    DiagnosticWriter writer(out, document);
    writer.write(d, source);
    return out.str();
}

TEST(DiagnosticRecord, PathSelectsTheElementText) {
    linemark_t mark{100, 0, 1, "/nta/system"};
    // A column is the position minus the mark's first number, plus 1: 102 gives 3 and 105 gives 6.
    EXPECT_EQ(written(record(102, 105, mark, mark, "$a.b")), "/nta/system.\n1 3 1 6\n$a..b.\nsys..tem.\n");
}

TEST(DiagnosticRecord, ColumnsCountFromTheirLineMarks) {
    linemark_t first{100, 0, 1, "/nta/declaration"};
    linemark_t third{120, 14, 3, "/nta/declaration"};
    EXPECT_EQ(written(record(101, 125, first, third)), "/nta/declaration.\n1 2 3 6\n$m.\nint x;.\n");
}

TEST(DiagnosticRecord, PositionsBeforeTheirMarksGiveTheContext) {
    linemark_t mark{100, 0, 1, "/nta/system"};
    // When the start (0) or the end (50) lies before its mark of 100, the span is written as 0 1 0
    // 2147483647 and the context string is quoted instead of element text.
    EXPECT_EQ(written(record(0, 2147483647, mark, mark, "$m", "ctx")), "/nta/system.\n0 1 0 2147483647\n$m.\nctx.\n");
    EXPECT_EQ(written(record(100, 50, mark, mark, "$m", "")), "/nta/system.\n0 1 0 2147483647\n$m.\n.\n");
}

// A record made before any position mark exists has empty marks.
TEST(DiagnosticRecord, RecordWithoutMarks) {
    VESK::TimedAutomataSystem system;
    system.reportError(0, 2147483647, "$early", "");
    ASSERT_EQ(system.errorList().size(), 1u);
    // Empty marks have a first number of 0, so the end column is 2147483647 + 1 = 2147483648,
    // which must not wrap; with no path and no source, the whole document is quoted with its dots
    // doubled.
    EXPECT_EQ(written(system.errorList()[0]), std::string(".\n1 1 1 2147483648\n$early.\n") +
                                                  "<nta><declaration>int x;</declaration>"
                                                  "<system>sys..tem</system></nta>\n.\n");
}

TEST(DiagnosticRecord, EmptyPathTakesTheSourceText) {
    linemark_t mark{10, 0, 1, ""};
    std::string query = "E<> x > 3";
    // With an empty path the fragment is cut from the source: 14 minus the mark's 10 is index 4,
    // the "x" of the query.
    EXPECT_EQ(written(record(14, 15, mark, mark), &query), ".\n1 5 1 6\n$m.\nx.\n");
    // No source: the whole document.
    EXPECT_EQ(written(record(14, 15, mark, mark), nullptr, "doc"), ".\n1 5 1 6\n$m.\ndoc.\n");
    // A position of 0 takes the whole source.
    linemark_t zero{0, 0, 1, ""};
    EXPECT_EQ(written(record(0, 3, zero, zero), &query), ".\n1 1 1 4\n$m.\nE<> x > 3.\n");
}

TEST(DiagnosticRecord, FragmentCutsAreClampedToTheText) {
    std::string source = "abc\ndef";
    struct Case {
        uint32_t start;
        uint32_t end;
        linemark_t mark;
        const char* fragment;
    };
    const Case cases[] = {
        {11, 13, {10, 0, 1, ""}, "bc"}, {11, 40, {10, 0, 1, ""}, "bc\ndef"},  // runs past the end
        {30, 40, {10, 0, 1, ""}, ""},                                         // starts past the end
        {15, 17, {14, 4, 2, ""}, "ef"},  // second line: counted from the line's offset
        {12, 11, {10, 0, 1, ""}, ""},    // end before start
    };
    for (const Case& c : cases) {
        // The cut starts at position minus the mark's first number plus its second: 15 - 14 + 4 =
        // 5, the "e" of "def"; ends past the text are clamped and an end before the start gives an
        // empty cut.
        EXPECT_EQ(cutFragment(source, record(c.start, c.end, c.mark, c.mark)), c.fragment) << c.start << " " << c.end;
    }
}

TEST(LoadReplies, FailureListsErrorsThenWarnings) {
    linemark_t mark{100, 0, 1, "/nta/declaration"};
    std::ostringstream out;
    // Both errors are written in list order, then the warning, each record opened by its kind
    // word.
    writeLoadFailure(out, kDocument, {record(100, 103, mark, mark, "$e1"), record(104, 105, mark, mark, "$e2")},
                     {record(101, 102, mark, mark, "$w")});
    EXPECT_EQ(out.str(),
              "ok\n"
              "error\n/nta/declaration.\n1 1 1 4\n$e1.\nint x;.\n"
              "error\n/nta/declaration.\n1 5 1 6\n$e2.\nint x;.\n"
              "warning\n/nta/declaration.\n1 2 1 3\n$w.\nint x;.\n"
              ".\n0\n");
}

TEST(LoadReplies, SuccessByReplyVersion) {
    CompiledNames names;
    names.variables = {"x", "y"};
    names.clocks = {"t(0)", "c"};
    // Each process holds its name, its template and its parameter pairs; the value "1.5" comes out
    // as "1..5".
    names.processes = {{"P", "T", {{"const int n", "1.5"}}}, {"Q", "U", {}}};
    names.ganttRows = {"G(0)", "G(1)"};
    // "ok", ".", "1", then the variables and the clocks, each name followed by a space and each
    // list closed by ".".
    const std::string head = "ok\n.\n1\nx y \n.\nt(0) c \n.\n";
    std::ostringstream v2, v3;
    writeLoadSuccess(v2, kDocument, {}, names, 2);
    writeLoadSuccess(v3, kDocument, {}, names, 3);
    EXPECT_EQ(v2.str(), head + "P\nT\nconst int n\n1..5.\n.\nQ\nU\n.\n.\n2 G(0) G(1)\n.\n");
    // Version 3 differs from version 2 only by one more "." line after each process; the gantt
    // line gives the row count and then the rows.
    EXPECT_EQ(v3.str(), head + "P\nT\nconst int n\n1..5.\n.\n.\nQ\nU\n.\n.\n.\n2 G(0) G(1)\n.\n");
}

// Variable names walked while the reply is written come out as listed ones.
TEST(LoadReplies, WalkedNamesAreWrittenInOrder) {
    int walks = 0;
    CompiledNames names;
    // The list is given as a walk that calls visit once per name, so names such as array elements
    // can be produced while the reply is written.
    names.variables = NameList([&walks](const NameList::Visitor& visit) {
        ++walks;
        for (int k = 0; k < 3; ++k) visit("a[" + std::to_string(k) + "]");
        visit("x");
    });
    std::ostringstream out;
    writeLoadSuccess(out, kDocument, {}, names, 3);
    EXPECT_EQ(out.str(), "ok\n.\n1\na[0] a[1] a[2] x \n.\n\n.\n.\n0\n.\n");
    // The walk runs only once for the whole reply.
    EXPECT_EQ(walks, 1);
}

TEST(LoadReplies, SuccessOfAnEmptyModel) {
    std::ostringstream out;
    writeLoadSuccess(out, kDocument, {}, CompiledNames(), 3);
    // An empty model still writes every section, with empty name lines and a gantt count of 0.
    EXPECT_EQ(out.str(), "ok\n.\n1\n\n.\n\n.\n.\n0\n.\n");
}

}  // namespace
}  // namespace server

namespace server {
namespace {

// Records that each quote a large element: past the byte budget the rest of
// the list, including the records a kept summary stands for, becomes one
// summary record; the next list of the same reply is summed up at once.
TEST(DiagnosticRecord, RecordsPastTheByteBudgetAreSummedUp) {
    // A 1 MiB element, so each record that quotes it uses a large part of the byte budget.
    const std::string declaration(1u << 20, 'x');
    const std::string document = "<nta><declaration>" + declaration + "</declaration></nta>";
    linemark_t mark{1, 0, 1, "/nta/declaration"};
    std::vector<diagnostic_t> errors(9, record(2, 3, mark, mark));
    errors.push_back(VESK::leftOutSummary(500, "errors"));
    std::vector<diagnostic_t> warnings(2, record(2, 3, mark, mark));

    std::ostringstream out;
    DiagnosticWriter writer(out, document);
    writer.writeAll("error", errors);
    writer.writeAll("warning", warnings);
    const std::string reply = out.str();
    // quoted is kMaxRecordBytes divided by the element size, rounded up: the number of records
    // written before the budget is passed.
    const uint64_t quoted = (kMaxRecordBytes + declaration.size() - 1) / declaration.size();
    // The reply may pass the budget by no more than two quotes of the element.
    EXPECT_LT(reply.size(), kMaxRecordBytes + 2 * declaration.size());
    // The summary count folds in the 500 of the kept summary: 9 - quoted + 500; the warnings are
    // summed up at once as "2 more".
    EXPECT_NE(reply.find("error\n.\n0 1 0 2147483647\n...... and " + std::to_string(9 - quoted + 500) +
                         " more errors.\n.\nwarning\n.\n0 1 0 2147483647\n...... and 2 more warnings.\n.\n"),
              std::string::npos);
}

}  // namespace
}  // namespace server

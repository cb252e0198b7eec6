// Diagnostic records and the replies of model loading (see model_replies.h).
#include "server/model_replies.h"

#include <algorithm>
#include <cstdint>
#include <ostream>

#include "model/system.h"
#include "server/wire.h"

namespace server {

namespace {

bool positionsValid(const VESK::diagnostic_t& d) {
    // The columns in write are these differences plus one; only when both are non-negative are
    // they used, otherwise the fixed position line is written.
    return d.startPosition >= d.start.position && d.endPosition >= d.end.position;
}

void writeNameList(std::ostream& out, const NameList& names) {
    // Every name is followed by a blank, the trailing one included, and the list is closed by a
    // "." line.
    names.each([&out](const std::string& name) { out << name << ' '; });
    out << "\n.\n";
}

}  // namespace

void NameList::each(const Visitor& visit) const {
    // Stored names come before the walked ones; a list made one way has the other part empty.
    for (const std::string& name : names_) visit(name);
    if (walk_) walk_(visit);
}

std::string cutFragment(const std::string& source, const VESK::diagnostic_t& d) {
    // A negative start offset counts as 0. Example: offset 10, startPosition 107 and
    // start.position 100 give index 17.
    uint64_t index = static_cast<uint64_t>(d.start.offset < 0 ? 0 : d.start.offset) +
                     (d.startPosition - d.start.position);
    // A start past the text yields an empty fragment rather than throwing from substr.
    if (index >= source.size()) return std::string();
    // A span that does not grow counts as zero characters. Example: source of 20 characters, index
    // 17, span 5 gives length 3.
    uint64_t length = d.endPosition > d.startPosition ? d.endPosition - d.startPosition : 0;
    length = std::min<uint64_t>(length, source.size() - index);
    return source.substr(static_cast<size_t>(index), static_cast<size_t>(length));
}

DiagnosticWriter::DiagnosticWriter(std::ostream& out, const std::string& documentText)
    : out_(out), document_(documentText) {}

std::string DiagnosticWriter::fragmentOf(const VESK::diagnostic_t& d, const std::string* source) {
    // A path means the text lies in a document element. The document is parsed into texts_ on the
    // first such record and reused for the rest of the reply.
    if (!d.start.path.empty()) {
        if (!texts_) texts_ = std::make_unique<VESK::DocumentTexts>(document_);
        return texts_->textAt(d.start.path);
    }
    // With no source the whole document is the fragment.
    if (!source) return document_;
    // A zero among the positions means they cannot locate a cut, so the whole source is sent.
    if (d.startPosition != 0 && d.endPosition != 0 && d.start.position != 0) return cutFragment(*source, d);
    return *source;
}

uint64_t DiagnosticWriter::write(const VESK::diagnostic_t& d, const std::string* source) {
    // A fixed size is counted for the position line in place of its printed length.
    constexpr uint64_t kPositionLine = 40;
    writePayload(out_, d.start.path);
    if (!positionsValid(d)) {
        out_ << "0 1 0 2147483647\n";
        writePayload(out_, d.message);
        writePayload(out_, d.context);
        return d.start.path.size() + kPositionLine + d.message.size() + d.context.size();
    }
    // Example: startPosition 107 and start.position 100 give column 8.
    uint64_t startColumn = static_cast<uint64_t>(d.startPosition - d.start.position) + 1;
    uint64_t endColumn = static_cast<uint64_t>(d.endPosition - d.end.position) + 1;
    out_ << d.start.line << ' ' << startColumn << ' ' << d.end.line << ' ' << endColumn << '\n';
    writePayload(out_, d.message);
    const std::string fragment = fragmentOf(d, source);
    writePayload(out_, fragment);
    return d.start.path.size() + kPositionLine + d.message.size() + fragment.size();
}

void DiagnosticWriter::writeAll(const char* tag, const std::vector<VESK::diagnostic_t>& diagnostics) {
    for (size_t i = 0; i < diagnostics.size(); ++i) {
        // The budget is checked before each record, so the record that crosses it is still written
        // whole.
        if (recordBytes_ >= kMaxRecordBytes) {
            // A summary among the rest counts the records it stands for.
            uint64_t rest = 0;
            // Each remaining record counts as at least one, plus any it already summarises.
            // Example: leftOut of 0, 0 and 5 gives 7.
            for (size_t j = i; j < diagnostics.size(); ++j) rest += std::max<uint64_t>(diagnostics[j].leftOut, 1);
            out_ << tag << '\n';
            // The summary's own size is added too, so a later writeAll on this writer sums up at
            // once.
            recordBytes_ += write(VESK::leftOutSummary(rest, std::string(tag) + "s"));
            return;
        }
        out_ << tag << '\n';
        recordBytes_ += write(diagnostics[i]);
    }
}

void writeLoadFailure(std::ostream& out, const std::string& documentText, const std::vector<VESK::diagnostic_t>& errors,
                      const std::vector<VESK::diagnostic_t>& warnings) {
    // Errors and warnings share this writer and so share one byte budget.
    DiagnosticWriter writer(out, documentText);
    out << "ok\n";
    writer.writeAll("error", errors);
    writer.writeAll("warning", warnings);
    // The final "0" tells the client the load failed; the success reply writes "1".
    out << ".\n0\n";
}

void writeLoadSuccess(std::ostream& out, const std::string& documentText,
                      const std::vector<VESK::diagnostic_t>& warnings, const CompiledNames& names, int replyVersion) {
    DiagnosticWriter writer(out, documentText);
    out << "ok\n";
    writer.writeAll("warning", warnings);
    out << ".\n1\n";
    writeNameList(out, names.variables);
    writeWordList(out, names.clocks);
    for (const CompiledNames::Process& process : names.processes) {
        out << process.name << '\n' << process.templateName << '\n';
        for (const auto& [parameter, value] : process.parameters) {
            out << parameter << '\n';
            writePayload(out, value);
        }
        out << ".\n";
        // Version 3 closes each process with a second "." line; version 2 has only one.
        if (replyVersion == 3) out << ".\n";
    }
    // The count of Gantt rows comes first, then the names on the same line, each after a blank.
    out << ".\n" << names.ganttRows.size();
    for (const std::string& row : names.ganttRows) out << ' ' << row;
    out << "\n.\n";
}

}  // namespace server

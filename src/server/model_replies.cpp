// Diagnostic records and the replies of model loading (see model_replies.h).
#include "server/model_replies.h"

#include <algorithm>
#include <cstdint>
#include <ostream>

#include "server/wire.h"

namespace server {

namespace {

bool positionsValid(const VESK::diagnostic_t& d) {
    return d.startPosition >= d.start.position && d.endPosition >= d.end.position;
}

}  // namespace

std::string cutFragment(const std::string& source, const VESK::diagnostic_t& d) {
    uint64_t index = static_cast<uint64_t>(d.start.offset < 0 ? 0 : d.start.offset) +
                     (d.startPosition - d.start.position);
    if (index >= source.size()) return std::string();
    uint64_t length = d.endPosition > d.startPosition ? d.endPosition - d.startPosition : 0;
    length = std::min<uint64_t>(length, source.size() - index);
    return source.substr(static_cast<size_t>(index), static_cast<size_t>(length));
}

DiagnosticWriter::DiagnosticWriter(std::ostream& out, const std::string& documentText)
    : out_(out), document_(documentText) {}

std::string DiagnosticWriter::fragmentOf(const VESK::diagnostic_t& d, const std::string* source) {
    if (!d.start.path.empty()) {
        if (!texts_) texts_ = std::make_unique<VESK::DocumentTexts>(document_);
        return texts_->textAt(d.start.path);
    }
    if (!source) return document_;
    if (d.startPosition != 0 && d.endPosition != 0 && d.start.position != 0) return cutFragment(*source, d);
    return *source;
}

void DiagnosticWriter::write(const VESK::diagnostic_t& d, const std::string* source) {
    writePayload(out_, d.start.path);
    if (!positionsValid(d)) {
        out_ << "0 1 0 2147483647\n";
        writePayload(out_, d.message);
        writePayload(out_, d.context);
        return;
    }
    uint64_t startColumn = static_cast<uint64_t>(d.startPosition - d.start.position) + 1;
    uint64_t endColumn = static_cast<uint64_t>(d.endPosition - d.end.position) + 1;
    out_ << d.start.line << ' ' << startColumn << ' ' << d.end.line << ' ' << endColumn << '\n';
    writePayload(out_, d.message);
    writePayload(out_, fragmentOf(d, source));
}

void DiagnosticWriter::writeAll(const char* tag, const std::vector<VESK::diagnostic_t>& diagnostics) {
    for (const VESK::diagnostic_t& d : diagnostics) {
        out_ << tag << '\n';
        write(d);
    }
}

void writeLoadFailure(std::ostream& out, const std::string& documentText,
                      const std::vector<VESK::diagnostic_t>& errors,
                      const std::vector<VESK::diagnostic_t>& warnings) {
    DiagnosticWriter writer(out, documentText);
    out << "ok\n";
    writer.writeAll("error", errors);
    writer.writeAll("warning", warnings);
    out << ".\n0\n";
}

void writeLoadSuccess(std::ostream& out, const std::string& documentText,
                      const std::vector<VESK::diagnostic_t>& warnings, const CompiledNames& names,
                      int replyVersion) {
    DiagnosticWriter writer(out, documentText);
    out << "ok\n";
    writer.writeAll("warning", warnings);
    out << ".\n1\n";
    writeWordList(out, names.variables);
    writeWordList(out, names.clocks);
    for (const CompiledNames::Process& process : names.processes) {
        out << process.name << '\n' << process.templateName << '\n';
        for (const auto& [parameter, value] : process.parameters) {
            out << parameter << '\n';
            writePayload(out, value);
        }
        out << ".\n";
        if (replyVersion == 3) out << ".\n";
    }
    out << ".\n" << names.ganttRows.size();
    for (const std::string& row : names.ganttRows) out << ' ' << row;
    out << "\n.\n";
}

}  // namespace server

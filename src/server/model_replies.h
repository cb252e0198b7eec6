// Replies about a loaded model: diagnostic records and the failure and
// success replies of model loading.
//
// A diagnostic record on the wire is: the path of the element holding the
// offending text (payload, may be empty); a position line "L1 C1 L2 C2"
// (lines of the start and end marks, columns counted from 1 within those
// lines); the message (payload); and the offending text (payload). When the
// positions do not lie at or after their marks the position line is
// "0 1 0 2147483647" and the context text replaces the offending text.
//
// DiagnosticWriter serves one reply: it parses the last model document at
// most once, at the first record that needs an element's text, and answers
// every further path from that parse. It keeps the reply's size linear in
// the document: once the records of the reply have taken kMaxRecordBytes,
// the rest of a list is given as one summary record ("... and N more
// errors"), so a reply holds at most that budget plus one record.
#pragma once

#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/positions.h"
#include "reader/xml_text_at_path.h"

namespace server {

// Bytes of diagnostic records in one reply after which the writer sums up.
inline constexpr uint64_t kMaxRecordBytes = uint64_t{4} << 20;

class DiagnosticWriter {
public:
    // documentText is the last model document; it must outlive the writer.
    DiagnosticWriter(std::ostream& out, const std::string& documentText);

    // One record. source is the text the record's positions count in (a
    // query, for instance) or null; records with a path take the text of
    // their element from the document instead. Returns the record's size
    // before escaping.
    uint64_t write(const VESK::diagnostic_t& diagnostic, const std::string* source = nullptr);
    // For each record: the tag ("error" or "warning"), a newline, the record;
    // past the byte budget, one summary record for the rest.
    void writeAll(const char* tag, const std::vector<VESK::diagnostic_t>& diagnostics);

private:
    std::string fragmentOf(const VESK::diagnostic_t& diagnostic, const std::string* source);

    std::ostream& out_;
    const std::string& document_;
    std::unique_ptr<VESK::DocumentTexts> texts_;  // made on first need
    uint64_t recordBytes_ = 0;                    // written by writeAll in this reply
};

// The characters of source that a diagnostic points at: counted from the
// start mark's offset within its fragment, as many as the record spans,
// clamped to the text.
std::string cutFragment(const std::string& source, const VESK::diagnostic_t& diagnostic);

// A list of names walked in order without being held: a model of millions
// of array elements is named while the reply is written, not copied first.
// Made from names (tests, short lists) or from a walk over the compiled
// model, which must outlive the list.
class NameList {
public:
    using Visitor = std::function<void(const std::string&)>;
    using Walk = std::function<void(const Visitor&)>;

    NameList() = default;
    NameList(std::initializer_list<std::string> names) : names_(names) {}
    explicit NameList(Walk walk) : walk_(std::move(walk)) {}

    // Calls visit with each name, in order.
    void each(const Visitor& visit) const;

private:
    std::vector<std::string> names_;
    Walk walk_;
};

// Names of a compiled model, as the success reply lists them.
struct CompiledNames {
    struct Process {
        std::string name;
        std::string templateName;
        std::vector<std::pair<std::string, std::string>> parameters;  // parameter text, value text
    };
    NameList variables;               // state variables, then meta variables not starting with '#'
    std::vector<std::string> clocks;  // without the clock added for fastest traces
    std::vector<Process> processes;
    std::vector<std::string> ganttRows;
};

// "ok", the errors, the warnings, ".", "0".
void writeLoadFailure(std::ostream& out, const std::string& documentText, const std::vector<VESK::diagnostic_t>& errors,
                      const std::vector<VESK::diagnostic_t>& warnings);
// "ok", the warnings, ".", "1", then the names; replyVersion 3 closes every
// process with a second ".".
void writeLoadSuccess(std::ostream& out, const std::string& documentText,
                      const std::vector<VESK::diagnostic_t>& warnings, const CompiledNames& names, int replyVersion);

}  // namespace server

/*
 * Writes replies and reads client input for the line protocol. Writers double dots and add
 * terminators; readers take lines, dot-terminated blocks or white-space separated values, and the
 * skip functions drop the rest of an argument after an error. readLine reads bytes directly and
 * keeps carriage returns, while readCharacter, and through it readBlock and skipToTerminator,
 * drops them.
 */
#include "server/wire.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <istream>
#include <ostream>

#include "base/protocol_error.h"

namespace server {

namespace {}  // namespace

void writeEscaped(std::ostream& out, std::string_view text) {
    size_t start = 0;
    // Each dot is written together with the text before it, then written once more, so "a.b" goes
    // out as "a..b".
    for (size_t dot = text.find('.'); dot != std::string_view::npos; dot = text.find('.', start)) {
        out.write(text.data() + start, static_cast<std::streamsize>(dot + 1 - start));
        out.put('.');
        start = dot + 1;
    }
    out.write(text.data() + start, static_cast<std::streamsize>(text.size() - start));
}

void writePayload(std::ostream& out, std::string_view text) {
    writeEscaped(out, text);
    out << ".\n";
}

void writeWordList(std::ostream& out, const std::vector<std::string>& words) {
    for (const std::string& word : words) out << word << ' ';
    out << "\n.\n";
}

int readCharacter(std::istream& in) {
    int c = in.get();
    while (c == '\r') c = in.get();
    return c;
}

bool readBlock(std::istream& in, std::string& text) {
    // A window of three characters slides over the input. For "ab\n.\n" it copies 'a' and 'b',
    // then stops with the window on "\n.\n" and appends the newline, giving "ab\n". The closing
    // dot must follow a newline.
    int c0 = readCharacter(in), c1 = readCharacter(in), c2 = readCharacter(in);
    if (c2 == kEndOfInput) return false;
    while (!(c0 == '\n' && c1 == '.' && c2 == '\n')) {
        text.push_back(static_cast<char>(c0));
        c0 = c1;
        c1 = c2;
        c2 = readCharacter(in);
        if (c2 == kEndOfInput) return false;
    }
    text.push_back('\n');
    return true;
}

void skipToTerminator(std::istream& in) {
    // previous starts at 0, so a "." at the very start counts. Unlike skipToDotLine, the dot need
    // not begin its line.
    int previous = 0;
    for (int c = readCharacter(in); c != kEndOfInput; c = readCharacter(in)) {
        if (previous == '.' && c == '\n') return;
        previous = c;
    }
}

void skipToDotLine(std::istream& in) {
    std::string line;
    while (readLine(in, line, kArgumentLineLimit) && line != ".") {
    }
}

bool readLine(std::istream& in, std::string& line, size_t limit, bool* truncated) {
    line.clear();
    bool cut = false, any = false;
    // An unterminated last line still answers true, and an empty line answers true with line left
    // empty.
    for (int c = in.get(); c != kEndOfInput; c = in.get()) {
        any = true;
        if (c == '\n') break;
        if (line.size() < limit) line.push_back(static_cast<char>(c));
        else
            cut = true;
    }
    if (truncated) *truncated = cut;
    return any;
}

bool readCommandLine(std::istream& in, std::string& line) { return readLine(in, line, kCommandLineLimit); }

bool readArgumentLine(std::istream& in, std::string& line) {
    bool truncated = false;
    if (!readLine(in, line, kArgumentLineLimit, &truncated)) return false;
    if (truncated) throw ProtocolError("Argument line too long");
    return true;
}

int32_t parseInteger(const char* text) {
    // errno is reset so that ERANGE can only come from this call. "12abc" gives 12, while "abc"
    // and "3000000000" both throw.
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(text, &end, 10);
    if (end == text || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) {
        throw ProtocolError("Bad integer value");
    }
    return static_cast<int32_t>(value);
}

bool parseBoolean(const char* text) {
    // Only the first character is looked at: "True" is true, and an empty text throws.
    switch (text[0]) {
    case '0':
    case 'F': return false;
    case '1':
    case 'T': return true;
    default: throw ProtocolError("Protocol violation: T, F, 0 or 1 expected");
    }
}

int32_t readInteger(std::istream& in) {
    int32_t value = 0;
    if (!(in >> value)) {
        // Only eofbit is kept, so failbit is dropped and later reads work, while the end of input
        // stays visible.
        in.clear(in.rdstate() & std::ios::eofbit);
        throw ProtocolError("Bad integer value");
    }
    return value;
}

double readNumber(std::istream& in) {
    double value = 0;
    if (!(in >> value)) {
        in.clear(in.rdstate() & std::ios::eofbit);
        throw ProtocolError("Bad numeric value");
    }
    return value;
}

}  // namespace server

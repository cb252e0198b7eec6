// Reading and taking apart concrete command arguments; see concrete_arguments.h.
#include "server/concrete_arguments.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <istream>

#include "base/protocol_error.h"
#include "server/wire.h"

namespace server {

namespace {


// Accepts the same six characters as the C locale's isspace, without calling it.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

std::string readConcreteArgument(std::istream& in) {
    std::string text;
    int previous = 0;
    for (int c = readCharacter(in); c != kEndOfInput; c = readCharacter(in)) {
        // The '.' was appended on the previous step, so it is popped and the newline is never
        // stored: input "1 2.\n" gives "1 2".
        if (previous == '.' && c == '\n') {
            text.pop_back();
            return text;
        }
        text.push_back(static_cast<char>(c));
        previous = c;
    }
    // At the end of input without a terminator, the text read so far is returned as it is.
    return text;
}

std::string_view ArgumentTokens::peek() {
    while (position_ < text_.size() && isBlank(text_[position_])) ++position_;
    size_t end = position_;
    while (end < text_.size() && !isBlank(text_[end])) ++end;
    return text_.substr(position_, end - position_);
}

std::string_view ArgumentTokens::next() {
    const std::string_view token = peek();
    position_ += token.size();
    return token;
}

bool ArgumentTokens::atEnd() { return peek().empty(); }

bool ArgumentTokens::nextIsBound() {
    const std::string_view token = peek();
    // "3.5", "inf" and "-inf" count as bounds, while "3" does not.
    return token.find('.') != std::string_view::npos || token == "inf" || token == "-inf";
}

int32_t ArgumentTokens::integer() {
    const std::string token(next());
    // errno is reset so that a stale ERANGE cannot reject a valid token. The range test then
    // limits the value to 32 bits, so "2147483648" fails.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(token.c_str(), &end, 10);
    if (token.empty() || *end != '\0' || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) {
        throw ProtocolError("Bad integer value");
    }
    return static_cast<int32_t>(value);
}

double ArgumentTokens::number() {
    const std::string token(next());
    char* end = nullptr;
    const double value = std::strtod(token.c_str(), &end);
    // An empty token means none was left; "1.5x" fails because end stops at 'x'.
    if (token.empty() || *end != '\0') throw ProtocolError("Bad numeric value");
    return value;
}

}  // namespace server

// The argument of a concrete simulation command, read whole before it is
// parsed.
//
// The argument runs up to the next "." directly followed by a newline (the
// reply terminator's form, as skipToTerminator finds it); it is consumed in
// full before any of it is checked, so a faulty argument never leaves a rest
// on the input and the next command line is read in step. Its text is then
// taken apart into white-space separated tokens.
//
// Representation: ArgumentTokens is a cursor over the caller's text (not
// owned; it must outlive the cursor).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace server {

// The text up to the terminator, without it; carriage returns dropped. At the
// end of input, whatever came before it.
std::string readConcreteArgument(std::istream& in);

class ArgumentTokens {
public:
    explicit ArgumentTokens(std::string_view text) : text_(text) {}

    // The next token as a decimal 32-bit integer (the whole token); throws
    // ProtocolError "Bad integer value" when it is not one or none is left.
    int32_t integer();
    // The next token as a number in any form strtod reads (the whole token),
    // infinities and NaN included; throws ProtocolError "Bad numeric value"
    // when it is not one or none is left.
    double number();
    // Whether the next token is a delay bound as the engine writes it: a
    // value with a decimal point, "inf" or "-inf" (a count never has one).
    bool nextIsBound();
    bool atEnd();

private:
    std::string_view next();
    std::string_view peek();

    std::string_view text_;
    size_t position_ = 0;
};

}  // namespace server

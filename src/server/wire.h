// Framing of the line protocol on the engine's standard input and output.
//
// Replies begin with "ok" or "error" and end with a "." directly followed by a
// newline. A payload is a text with every "." doubled, followed by ".\n"; a word
// list is each word and a blank, then "\n.\n". Blocks sent by the client end
// with a line holding a single "."; every carriage return inside a block is
// dropped. Command lines keep at most 99 characters, argument lines at most 98.
//
// Every reader leaves the input stream usable: a failed read clears the stream
// state before it throws, so the command loop can go on reading lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace server {

inline constexpr size_t kCommandLineLimit = 99;
inline constexpr size_t kArgumentLineLimit = 98;

// The reply to a state sent back that does not fit the loaded system.
inline constexpr char kStateInconsistent[] = "$State_inconsistent_with_current_system";

// Writes text with every "." doubled.
void writeEscaped(std::ostream& out, std::string_view text);
// writeEscaped, then ".\n".
void writePayload(std::ostream& out, std::string_view text);
// Each word followed by a blank, then "\n.\n". Words are not escaped.
void writeWordList(std::ostream& out, const std::vector<std::string>& words);

// What readCharacter answers at the end of the input.
inline constexpr int kEndOfInput = std::char_traits<char>::eof();

// The next character with carriage returns dropped; kEndOfInput at the end.
int readCharacter(std::istream& in);

// Appends a block up to the "\n.\n" that closes it; the text ends with the
// newline of its last line. False when the input ends first (what was copied
// stays in text).
bool readBlock(std::istream& in, std::string& text);

// Discards input up to and including the next "." directly followed by a
// newline (carriage returns between them ignored), or up to the end of input.
void skipToTerminator(std::istream& in);

// Discards lines up to and including a line that is exactly "." (or the end).
void skipToDotLine(std::istream& in);

// Reads one line (newline consumed, not stored; carriage returns kept).
// At most limit characters are stored; the rest of a longer line is
// discarded and *truncated is set. False only at the end of input with
// nothing read.
bool readLine(std::istream& in, std::string& line, size_t limit, bool* truncated = nullptr);

// A command line: at most 99 characters kept, the rest of the line dropped.
bool readCommandLine(std::istream& in, std::string& line);

// An argument line of at most 98 characters. False at the end of input.
// A longer line is consumed whole and throws ProtocolError.
bool readArgumentLine(std::istream& in, std::string& line);

// The first decimal integer of text (leading white space allowed, trailing
// text ignored). Throws ProtocolError "Bad integer value" when there is none
// or it does not fit in 32 bits.
int32_t parseInteger(const char* text);

// "0"/"F" false, "1"/"T" true, judged by the first character only; anything
// else throws ProtocolError "Protocol violation: T, F, 0 or 1 expected".
bool parseBoolean(const char* text);

// Reads a white-space separated integer (or number) from the stream. When
// none can be read the stream state is cleared and ProtocolError is thrown;
// the caller then skips the rest of its argument.
int32_t readInteger(std::istream& in);
double readNumber(std::istream& in);

}  // namespace server

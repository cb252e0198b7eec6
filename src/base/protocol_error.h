// The two exceptions whose messages go back to the client as an error reply
// while the command loop goes on serving.
//
// Each keeps its message in a 256-character buffer inside the object (at most
// 255 characters of text, always terminated), so throwing needs no allocation.
// ProtocolError formats printf-style (or takes a plain text through
// ProtocolError::plain); InputError always holds a plain text.
#pragma once

#include <exception>

class ProtocolError : public std::exception {
public:
    static constexpr unsigned kMessageSize = 256;

    explicit ProtocolError(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    // A message taken literally, not as a format.
    static ProtocolError plain(const char* text);

    const char* what() const noexcept override { return message_; }

private:
    ProtocolError() { message_[0] = '\0'; }
    char message_[kMessageSize];
};

class InputError : public std::exception {
public:
    static constexpr unsigned kMessageSize = 256;

    explicit InputError(const char* text);
    const char* what() const noexcept override { return message_; }

private:
    char message_[kMessageSize];
};

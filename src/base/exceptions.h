// The engine's exception family for option, run-time and simulation faults.
//
// Every message lives in a 256-character buffer inside the exception object
// (at most 255 characters of text), so throwing or copying needs no
// allocation for it. Messages are formatted printf-style and cut at 255.
//
// Recoverability: these exceptions describe faults in what the client asked
// for (a query, an option, a model) and are answered with an error reply; the
// command loop ends the process only for internal faults (std::logic_error,
// of which Bug is one).
#pragma once

#include <cstdarg>
#include <exception>

namespace base {
// Formats into buf (size bytes) like vsnprintf; always terminates the text.
void formatMessage(char* buf, unsigned size, const char* fmt, va_list args);
}  // namespace base

class OrveltException : public std::exception {
public:
    static constexpr unsigned kMessageSize = 256;
    const char* what() const noexcept override { return message_; }

protected:
    OrveltException() { message_[0] = '\0'; }
    void format(const char* fmt, va_list args);
    void setLiteral(const char* text);

private:
    char message_[kMessageSize];
};

class SystemException : public OrveltException {
public:
    explicit SystemException(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
};

class RuntimeException : public OrveltException {
public:
    explicit RuntimeException(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

protected:
    RuntimeException() = default;
};

class InvalidOptionsException : public OrveltException {
public:
    explicit InvalidOptionsException(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
};

// A fault in successor computation, with the texts of the state being
// expanded and the transition being applied. The message is taken literally.
class SuccessorException : public RuntimeException {
public:
    SuccessorException(const char* state, const char* transition, const char* message);
    SuccessorException(const SuccessorException& other);
    SuccessorException& operator=(const SuccessorException&) = delete;
    ~SuccessorException() override;

    const char* getState() const { return state_; }            // may be null
    const char* getTransition() const { return transition_; }  // may be null

private:
    char* state_;
    char* transition_;
};

/*
 * Fills the fixed message buffer of the exception family. The formatting constructors pass their
 * arguments through format to formatMessage. SuccessorException takes its message literally and
 * owns strdup copies of the state and transition texts, duplicated again on copy and freed on
 * destruction.
 */
#include "base/exceptions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace base {
void formatMessage(char* buf, unsigned size, const char* fmt, va_list args) {
    // With size 0 there is no byte to terminate, and buf[size - 1] would index far past the
    // buffer.
    if (size == 0) return;
    int n = vsnprintf(buf, size, fmt, args);
    // vsnprintf returns a negative count on an encoding error and leaves the buffer contents
    // unspecified, so the message becomes empty.
    if (n < 0) buf[0] = '\0';
    buf[size - 1] = '\0';
}
}  // namespace base

void OrveltException::format(const char* fmt, va_list args) { base::formatMessage(message_, kMessageSize, fmt, args); }

void OrveltException::setLiteral(const char* text) {
    // A null text gives an empty message; strncpy does not terminate a text of 255 or more
    // characters, hence the next line.
    std::strncpy(message_, text ? text : "", kMessageSize - 1);
    message_[kMessageSize - 1] = '\0';
}

#define ORVELT_FORMATTING_CONSTRUCTOR(Class) \
    Class::Class(const char* fmt, ...) {     \
        va_list args;                        \
        va_start(args, fmt);                 \
        format(fmt, args);                   \
        va_end(args);                        \
    }

ORVELT_FORMATTING_CONSTRUCTOR(SystemException)
ORVELT_FORMATTING_CONSTRUCTOR(RuntimeException)
ORVELT_FORMATTING_CONSTRUCTOR(InvalidOptionsException)

namespace {
char* duplicate(const char* s) { return s ? strdup(s) : nullptr; }
}  // namespace

SuccessorException::SuccessorException(const char* state, const char* transition, const char* message)
    : state_(duplicate(state)), transition_(duplicate(transition)) {
    setLiteral(message);
}

SuccessorException::SuccessorException(const SuccessorException& other)
    : RuntimeException(other), state_(duplicate(other.state_)), transition_(duplicate(other.transition_)) {}

SuccessorException::~SuccessorException() {
    free(state_);
    free(transition_);
}

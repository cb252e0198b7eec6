/*
 * Fills the fixed message buffers of ProtocolError and InputError, by printf-style formatting or
 * by copying a plain text.
 */
#include "base/protocol_error.h"

#include <cstdarg>
#include <cstring>

#include "base/exceptions.h"

namespace {
void copyPlain(char* buffer, unsigned size, const char* text) {
    // A null text becomes empty, and texts longer than 255 characters are cut.
    std::strncpy(buffer, text ? text : "", size - 1);
    buffer[size - 1] = '\0';
}
}  // namespace

ProtocolError::ProtocolError(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    base::formatMessage(message_, kMessageSize, fmt, args);
    va_end(args);
}

ProtocolError ProtocolError::plain(const char* text) {
    ProtocolError error;
    copyPlain(error.message_, kMessageSize, text);
    return error;
}

InputError::InputError(const char* text) { copyPlain(message_, kMessageSize, text); }

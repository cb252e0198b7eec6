// Fatal end of the process on a corrupt stored zone. The line is written with
// plain write(2) calls and the process leaves through _exit, so nothing is
// unwound and no buffered output of the engine is flushed after the fault.
#include "dbm/encoded_format.h"

#include <unistd.h>
#include <cstring>

#include "base/version_number.h"

namespace dbm::encoded {

namespace {

void writeText(const char* text) {
    size_t left = std::strlen(text);
    while (left > 0) {
        ssize_t written = ::write(STDERR_FILENO, text, left);
        if (written <= 0) return;
        text += written;
        left -= static_cast<size_t>(written);
    }
}

}  // namespace

void failCorruptForm(const char* text) {
    writeText("\033[1;31mORVELT " ORVELT_VERSION);
    writeText(text);
    writeText("\033[0;0m\n");
    ::_exit(2);
}

}  // namespace dbm::encoded

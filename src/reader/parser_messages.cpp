// The message keys of the parser's English messages.
//
// The client translates "$" keys, so every message the parser can produce is
// mapped to its key by an exact match on the whole text.
#include "reader/grammar.hpp"

#include <cstring>

namespace VESK {

namespace {

struct MessageKey {
    const char* english;
    const char* key;
};

const MessageKey messageKeyTable[] = {
    {"syntax error", "$syntax_error"},
    {"memory exhausted", "$memory_exhausted"},
    {"syntax error, unexpected %s", "$syntax_error: $unexpected %s"},
    {"syntax error: cannot back up", "$syntax_error: $cannot_back_up"},
    {"syntax error, unexpected %s, expecting %s", "$syntax_error: $unexpected %s, $expecting %s"},
    {"syntax error, unexpected %s, expecting %s or %s", "$syntax_error: $unexpected %s, $expecting %s $or %s"},
    {"syntax error, unexpected %s, expecting %s or %s or %s",
     "$syntax_error: $unexpected %s, $expecting %s $or %s $or %s"},
    {"syntax error, unexpected %s, expecting %s or %s or %s or %s",
     "$syntax_error: $unexpected %s, $expecting %s $or %s $or %s $or %s"},
};

}  // namespace

const char* translateParserMessage(const char* message) {
    for (const MessageKey& entry : messageKeyTable)
        if (std::strcmp(entry.english, message) == 0) return entry.key;
    return message;
}

}  // namespace VESK

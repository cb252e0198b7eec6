// The command words of the protocol, found through a perfect hash.
//
// 29 slots; a word's slot is its length plus a weight of its last character
// (3 n s t: 0, 2: 4, e k o r: 5, l: 10). Words shorter than 4 or longer than
// 20 characters, or ending in another character, are never found. Matching is
// exact and case-sensitive over the whole line.
#pragma once

#include <cstddef>

#include "server/command_server.h"

struct CommandEntry {
    const char* word;
    void (CommandServer::*handler)();  // null for "quit"
};

// The entry whose word equals the given text exactly, or null.
const CommandEntry* lookupCommand(const char* word, size_t length);

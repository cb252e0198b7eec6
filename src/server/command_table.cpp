/*
 * Maps a command word to its handler through a fixed table. The slot comes from the word's length
 * and its last character, and the whole word is then compared to confirm the hit. A lookup costs
 * one switch, one index and one comparison, with no search.
 */
#include "server/command_table.h"

#include <cstring>

namespace {

constexpr size_t kCommandSlots = 29;
constexpr size_t kCommandMinLength = 4;
constexpr size_t kCommandMaxLength = 20;

using S = CommandServer;
constexpr CommandEntry kNoCommand{nullptr, nullptr};

// Each word sits at its length plus the weight of its last character: "setOptions" is 10 long and
// ends in 's' (weight 0), so slot 10; "newXMLSystem2" is 13 plus 4, so slot 17.
constexpr CommandEntry kCommands[kCommandSlots] = {
    kNoCommand,
    kNoCommand,
    kNoCommand,
    kNoCommand,
    {"quit", nullptr},  // 4
    kNoCommand,
    kNoCommand,
    {"version", &S::version},  // 7
    kNoCommand,
    kNoCommand,
    {"setOptions", &S::setOptions},  // 10
    kNoCommand,
    kNoCommand,
    {"newXMLSystem3", &S::newXMLSystem3},    // 13
    {"getTransitions", &S::getTransitions},  // 14
    {"modelCheck", &S::modelCheck},          // 15
    kNoCommand,
    {"newXMLSystem2", &S::newXMLSystem2},      // 17
    {"getSystemInfo", &S::getSystemInfo},      // 18
    {"getOptionsInfo", &S::getOptionsInfo},    // 19
    {"getInitialState", &S::getInitialState},  // 20
    kNoCommand,
    kNoCommand,
    {"concreteModelCheck", &S::concreteModelCheck},      // 23
    {"modelCheckFromState", &S::modelCheckFromState},    // 24
    {"concreteGetSuccessor", &S::concreteGetSuccessor},  // 25
    kNoCommand,
    kNoCommand,
    {"concreteGetInitial", &S::concreteGetInitial},  // 28
};

size_t lastCharacterWeight(char c) {
    switch (c) {
    case '3':
    case 'n':
    case 's':
    case 't': return 0;
    case '2': return 4;
    case 'e':
    case 'k':
    case 'o':
    case 'r': return 5;
    case 'l': return 10;
    // Any other last character pushes the slot past the table, so the word is rejected before the
    // table is indexed.
    default: return kCommandSlots;
    }
}

}  // namespace

const CommandEntry* lookupCommand(const char* word, size_t length) {
    // The lower length bound also ensures that word[length-1] exists.
    if (length < kCommandMinLength || length > kCommandMaxLength) return nullptr;
    size_t slot = length + lastCharacterWeight(word[length - 1]);
    if (slot >= kCommandSlots) return nullptr;
    const CommandEntry& entry = kCommands[slot];
    // Empty slots and words that merely hash alike fail here: "abcdefn" lands in slot 7 but does
    // not match "version".
    if (!entry.word || std::strlen(entry.word) != length || std::memcmp(entry.word, word, length) != 0) return nullptr;
    return &entry;
}

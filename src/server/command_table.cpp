#include "server/command_table.h"

#include <cstring>

namespace {

constexpr size_t kSlots = 29;
constexpr size_t kMinLength = 4;
constexpr size_t kMaxLength = 20;

using S = CommandServer;
constexpr CommandEntry kEmpty{nullptr, nullptr};

constexpr CommandEntry kTable[kSlots] = {
    kEmpty,
    kEmpty,
    kEmpty,
    kEmpty,
    {"quit", nullptr},  // 4
    kEmpty,
    kEmpty,
    {"version", &S::version},  // 7
    kEmpty,
    kEmpty,
    {"setOptions", &S::setOptions},  // 10
    kEmpty,
    kEmpty,
    {"newXMLSystem3", &S::newXMLSystem3},    // 13
    {"getTransitions", &S::getTransitions},  // 14
    {"modelCheck", &S::modelCheck},          // 15
    kEmpty,
    {"newXMLSystem2", &S::newXMLSystem2},      // 17
    {"getSystemInfo", &S::getSystemInfo},      // 18
    {"getOptionsInfo", &S::getOptionsInfo},    // 19
    {"getInitialState", &S::getInitialState},  // 20
    kEmpty,
    kEmpty,
    {"concreteModelCheck", &S::concreteModelCheck},      // 23
    {"modelCheckFromState", &S::modelCheckFromState},    // 24
    {"concreteGetSuccessor", &S::concreteGetSuccessor},  // 25
    kEmpty,
    kEmpty,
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
    default: return kSlots;
    }
}

}  // namespace

const CommandEntry* lookupCommand(const char* word, size_t length) {
    if (length < kMinLength || length > kMaxLength) return nullptr;
    size_t slot = length + lastCharacterWeight(word[length - 1]);
    if (slot >= kSlots) return nullptr;
    const CommandEntry& entry = kTable[slot];
    if (!entry.word || std::strlen(entry.word) != length || std::memcmp(entry.word, word, length) != 0) return nullptr;
    return &entry;
}

#include "server/option_table.h"

#include <cstring>

namespace {

constexpr size_t kSlots = 21;
constexpr size_t kMinLength = 5;
constexpr size_t kMaxLength = 14;

constexpr OptionEntry kEmpty{nullptr, OptionNumber::order};

constexpr OptionEntry kTable[kSlots] = {
    kEmpty,
    kEmpty,
    kEmpty,
    kEmpty,
    kEmpty,
    {"reuse", OptionNumber::reuse},    // 5
    {"modest", OptionNumber::modest},  // 6
    kEmpty,
    {"hashsize", OptionNumber::hashsize},        // 8
    {"reduction", OptionNumber::reduction},      // 9
    {"zoneFormat", OptionNumber::zoneFormat},    // 10
    {"statistical", OptionNumber::statistical},  // 11
    kEmpty,
    {"smcparametric", OptionNumber::smcparametric},    // 13
    {"representation", OptionNumber::representation},  // 14
    {"trace", OptionNumber::trace},                    // 15
    kEmpty,
    kEmpty,
    {"extrapolation", OptionNumber::extrapolation},  // 18
    kEmpty,
    {"order", OptionNumber::order},  // 20
};

size_t firstCharacterWeight(char c) {
    switch (c) {
    case 'h':
    case 'm':
    case 'r':
    case 's':
    case 'z': return 0;
    case 'e': return 5;
    case 't': return 10;
    case 'o': return 15;
    default: return kSlots;
    }
}

}  // namespace

const OptionEntry* lookupOption(const char* name, size_t length) {
    if (length < kMinLength || length > kMaxLength) return nullptr;
    size_t slot = length + firstCharacterWeight(name[0]);
    if (slot >= kSlots) return nullptr;
    const OptionEntry& entry = kTable[slot];
    if (!entry.name || std::strlen(entry.name) != length || std::memcmp(entry.name, name, length) != 0) return nullptr;
    return &entry;
}

/*
 * Finds an option entry by name in constant time. The slot is the name's length plus a weight for
 * its first letter, chosen so that each known name has its own slot. The entry in that slot is
 * then compared with the whole name, so other names that land on a used slot are rejected.
 */
#include "server/option_table.h"

#include <cstring>

namespace {

constexpr size_t kOptionSlots = 21;
constexpr size_t kOptionMinLength = 5;
constexpr size_t kOptionMaxLength = 14;

constexpr OptionEntry kNoOption{nullptr, OptionNumber::order};

constexpr OptionEntry kOptions[kOptionSlots] = {
    kNoOption,
    kNoOption,
    kNoOption,
    kNoOption,
    kNoOption,
    {"reuse", OptionNumber::reuse},    // 5
    {"modest", OptionNumber::modest},  // 6
    kNoOption,
    {"hashsize", OptionNumber::hashsize},        // 8
    {"reduction", OptionNumber::reduction},      // 9
    {"zoneFormat", OptionNumber::zoneFormat},    // 10
    {"statistical", OptionNumber::statistical},  // 11
    kNoOption,
    {"smcparametric", OptionNumber::smcparametric},    // 13
    {"representation", OptionNumber::representation},  // 14
    {"trace", OptionNumber::trace},                    // 15
    kNoOption,
    kNoOption,
    {"extrapolation", OptionNumber::extrapolation},  // 18
    kNoOption,
    {"order", OptionNumber::order},  // 20
};

// Example: "trace" is 5 + 10 = 15, "extrapolation" 13 + 5 = 18, "order" 5 + 15 = 20, and
// "zoneFormat" 10 + 0 = 10.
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
    default: return kOptionSlots;
    }
}

}  // namespace

const OptionEntry* lookupOption(const char* name, size_t length) {
    // Lengths outside the names' range are rejected before name[0] or the table is read.
    if (length < kOptionMinLength || length > kOptionMaxLength) return nullptr;
    size_t slot = length + firstCharacterWeight(name[0]);
    // An unknown first letter weighs kOptionSlots, so it lands here and is rejected.
    if (slot >= kOptionSlots) return nullptr;
    const OptionEntry& entry = kOptions[slot];
    // Empty slots have a null name. A name such as "rxxxx" lands on the slot of "reuse" and fails
    // the comparison.
    if (!entry.name || std::strlen(entry.name) != length || std::memcmp(entry.name, name, length) != 0) return nullptr;
    return &entry;
}

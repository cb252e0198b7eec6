// The names setOptions accepts, found through a perfect hash.
//
// 21 slots; an option's slot is its name's length plus a weight of its first
// character (h m r s z: 0, e: 5, t: 10, o: 15). Names shorter than 5 or longer
// than 14 characters, or starting with another character, are never found.
#pragma once

#include <cstddef>

enum class OptionNumber {
    order = 0,
    reduction,
    representation,
    reuse,
    trace,
    extrapolation,
    zoneFormat,
    hashsize,
    statistical,
    smcparametric,
    modest,
};

struct OptionEntry {
    const char* name;
    OptionNumber number;
};

// The entry whose name equals the given text exactly, or null.
const OptionEntry* lookupOption(const char* name, size_t length);

// The keyword table, looked up by binary search over an index sorted once.

#include "reader/keywords.h"

#include "reader/grammar.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace VESK {

// The initializer count must equal keywordCount; otherwise the missing entries would be
// zero-filled with a null word that the sorting comparison passes to strcmp. Entry order here does
// not matter, because lookups go through the sorted index.
const Keyword keywordTable[keywordCount] = {
    // old, new and query syntax
    {"and", T_KW_AND, 0x7},
    {"or", T_KW_OR, 0x7},
    {"imply", T_KW_IMPLY, 0x7},
    {"not", T_KW_NOT, 0x7},
    {"true", T_TRUE, 0x7},
    {"false", T_FALSE, 0x7},
    {"system", T_SYSTEM, 0x7},
    {"int", T_INT, 0x7},
    {"scalar", T_SCALAR, 0x7},
    // old and new syntax
    {"priority", T_PRIORITY, 0x3},
    {"const", T_CONST, 0x3},
    {"urgent", T_URGENT, 0x3},
    {"broadcast", T_BROADCAST, 0x3},
    {"process", T_PROCESS, 0x3},
    {"state", T_STATE, 0x3},
    {"branch", T_BRANCH, 0x3},
    {"commit", T_COMMIT, 0x3},
    {"init", T_INIT, 0x3},
    {"trans", T_TRANS, 0x3},
    {"guard", T_GUARD, 0x3},
    {"sync", T_SYNC, 0x3},
    {"assign", T_ASSIGN, 0x3},
    {"bool", T_BOOL, 0x3},
    {"chan", T_CHAN, 0x3},
    {"clock", T_CLOCK, 0x3},
    {"void", T_VOID, 0x3},
    {"double", T_DOUBLE, 0x3},
    // new syntax
    {"xor", T_KW_XOR, 0x2},
    {"for", T_FOR, 0x2},
    {"while", T_WHILE, 0x2},
    {"do", T_DO, 0x2},
    {"if", T_IF, 0x2},
    {"else", T_ELSE, 0x2},
    {"default", T_DEFAULT, 0x2},
    {"return", T_RETURN, 0x2},
    {"assert", T_ASSERT, 0x2},
    {"typedef", T_TYPEDEF, 0x2},
    {"struct", T_STRUCT, 0x2},
    {"meta", T_META, 0x2},
    {"select", T_SELECT, 0x2},
    {"before_update", T_BEFORE, 0x2},
    {"after_update", T_AFTER, 0x2},
    {"progress", T_PROGRESS, 0x2},
    {"IO", T_IO, 0x2},
    {"gantt", T_GANTT, 0x2},
    {"dynamic", T_DYNAMIC, 0x2},
    {"hybrid", T_HYBRID, 0x2},
    {"spawn", T_SPAWN, 0x2},
    {"exit", T_EXIT, 0x2},
    // new and query syntax
    {"cos", T_COS, 0x6},
    {"sin", T_SIN, 0x6},
    {"exp", T_EXP, 0x6},
    {"log", T_LOG, 0x6},
    {"sqrt", T_SQRT, 0x6},
    {"random", T_RANDOM, 0x6},
    {"ln", T_LN, 0x6},
    {"fabs", T_FABS, 0x6},
    {"pow", T_POW, 0x6},
    {"ceil", T_CEIL, 0x6},
    {"floor", T_FLOOR, 0x6},
    {"forall", T_FORALL, 0x6},
    {"exists", T_EXISTS, 0x6},
    {"sum", T_SUM, 0x6},
    // query syntax
    {"sup", T_SUP, 0x4},
    {"inf", T_INF, 0x4},
    {"foreach", T_FOREACH, 0x4},
    {"deadlock", T_DEADLOCK, 0x4},
    {"sat", T_SCENARIO, 0x4},
    {"simulate", T_SIMULATE, 0x4},
    {"Pr", T_PROBA, 0x4},
    {"X", T_MITL_NEXT, 0x4},
    {"numOf", T_NUMOF, 0x4},
    {"Pmax", T_PMAX, 0x24},
    // never reserved by the scanner
    {"control", T_CONTROL, 0x14},
    {"control_t", T_CONTROL_T, 0x14},
    {"simulation", T_SIMULATION, 0x14},
    {"consistency", T_CONSISTENCY, 0x14},
    {"specification", T_SPECIFICATION, 0x14},
    {"implementation", T_IMPLEMENTATION, 0x14},
    {"refinement", T_REFINEMENT, 0x14},
};

namespace {

using Index = std::array<const Keyword*, keywordCount>;

// The table's entries ordered by word, built once on first use.
const Index& sortedKeywords() {
    // A function-local static is initialized once, on first call, and C++11 makes that
    // initialization thread-safe; it holds pointers into keywordTable, not copies of the entries.
    static const Index index = [] {
        Index sorted;
        for (std::size_t i = 0; i < keywordCount; ++i) sorted[i] = &keywordTable[i];
        // Sorting with strcmp gives the same byte order that the string_view comparison in
        // lookupKeyword relies on, so uppercase words such as IO and Pr sort before lowercase
        // ones.
        std::sort(sorted.begin(), sorted.end(),
                  [](const Keyword* a, const Keyword* b) { return std::strcmp(a->word, b->word) < 0; });
        return sorted;
    }();
    return index;
}

}  // namespace

const Keyword* lookupKeyword(const char* text, std::size_t length) {
    // text need not be null-terminated; only its first length characters are compared.
    const std::string_view word(text, length);
    const Index& index = sortedKeywords();
    auto it = std::lower_bound(index.begin(), index.end(), word,
                               [](const Keyword* k, std::string_view w) { return k->word < w; });
    // lower_bound only finds the first entry not less than the word; e.g. "in" lands on "inf",
    // which differs, so the result is nullptr.
    if (it != index.end() && (*it)->word == word) return *it;
    return nullptr;
}

bool reservedInSyntax(const char* word, int mask) {
    const Keyword* keyword = lookupKeyword(word, std::strlen(word));
    // Bit 0x10 is cleared before the test. With mask 0x10, "control" (0x14) gives 0x14 & 0x10 &
    // ~0x10 = 0, so false; with mask 0x4 it gives 0x4, so true.
    return keyword != nullptr && (keyword->mask & mask & ~0x10) != 0;
}

}  // namespace VESK

// The keyword table of the scanner.
//
// Each entry maps a word to its token code and a keyword mask (bits of
// SyntaxMask): the word is a keyword in every syntax whose mask shares a bit
// with it, except that words carrying 0x10 are never reserved by the scanner.
// The XML reader also uses reservedInSyntax to refuse keywords as names.
#pragma once

#include <cstddef>

namespace VESK {

struct Keyword {
    const char* word;
    int token;
    int mask;
};

constexpr std::size_t keywordCount = 80;
extern const Keyword keywordTable[keywordCount];

// The entry whose word equals the first length characters of text (exact,
// case-sensitive), or nullptr. No allocation.
const Keyword* lookupKeyword(const char* text, std::size_t length);

// True when word is in the table and its keyword mask shares a bit with mask
// (the never-reserved bit 0x10 is not looked at).
bool reservedInSyntax(const char* word, int mask);

}  // namespace VESK

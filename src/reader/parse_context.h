// Process-wide state shared by the scanner, the grammar and the parse drivers.
//
// One parse runs at a time. The driver sets the syntax mask, the builder and
// the pending start token before each parse and opens the fragment's position
// bookkeeping; the scanner advances the positions and reports lexical errors
// through the builder. The global position only grows (one more per fragment
// started), so fragments parsed one after another get disjoint, increasing
// ranges. Name texts of tokens live in `texts` until the next parse starts.
#pragma once

#include "reader/parser_builder.h"
#include "reader/text_arena.h"

#include <cstdint>
#include <exception>
#include <string>

namespace VESK {

struct ParseContext {
    int syntaxMask = 0;
    ParserBuilder* builder = nullptr;
    int pendingStartToken = 0;

    uint32_t globalPosition = 0;  // characters scanned since start, +1 per fragment
    int32_t offset = 0;           // characters scanned in the current fragment
    int32_t line = 1;             // line in the current fragment, from 1
    std::string path;             // document path of the current fragment

    // Count of index types of '[' Type ']' declarators pushed on the
    // builder's type stack whose array type is not built yet.
    int arrayTypeDepth = 0;
    // Source location name of the last transition completed (old syntax and
    // template grammars).
    std::string lastSourceName;

    TextArena texts;

    // An exception of a builder operation (other than TypeException) that
    // ended the parse; the driver rethrows it once the parse has returned.
    std::exception_ptr pendingException;
};

ParseContext& parseContext();
// Back to the context of a fresh process (positions from 0, texts released),
// when the model is dropped (server/process_tables.h). Pre: no parse runs.
void resetParseContext();

// Position bookkeeping of the scanner.
// Resets line and offset, steps the global position and records the line
// mark (global position, 0, 1, path) through the builder.
void startFragmentPositions(ParserBuilder& builder, const std::string& path);
// Marks (global, global + length) on the builder, then advances by length.
void advanceTokenPosition(ParserBuilder& builder, int32_t length);
// Adds count lines and records the line mark taken after the newlines.
void advanceLines(ParserBuilder& builder, int32_t count);

// Records message as an error at the range of the last lexeme scanned.
void reportScanError(const char* message);
// Records message unchanged (never used as a format, cut to 255 characters)
// as an error at the builder's current range.
void reportMessage(ParserBuilder& builder, const char* message);

}  // namespace VESK

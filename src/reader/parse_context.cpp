// The process-wide parse context and the scanner's position bookkeeping.

#include "reader/parse_context.h"

#include "reader/grammar.hpp"

#include <cassert>
#include <cstring>

namespace VESK {

ParseContext& parseContext() {
    // A function-local static, so every scanner, grammar and driver call shares the one context,
    // created on first use.
    static ParseContext context;
    return context;
}

void resetParseContext() { parseContext() = ParseContext(); }

void startFragmentPositions(ParserBuilder& builder, const std::string& path) {
    ParseContext& c = parseContext();
    c.line = 1;
    c.offset = 0;
    // One extra step per fragment keeps consecutive fragments' ranges disjoint: a fragment
    // starting after one that ended at 10 starts at 11.
    c.globalPosition += 1;
    c.path = path;
    builder.recordPosition(c.globalPosition, 0, 1, c.path);
}

void advanceTokenPosition(ParserBuilder& builder, int32_t length) {
    ParseContext& c = parseContext();
    // For example, at global position 11 a token of length 4 marks (11, 15), and both counters
    // then grow by 4.
    builder.markPosition(static_cast<int32_t>(c.globalPosition), static_cast<int32_t>(c.globalPosition + length));
    c.offset += length;
    c.globalPosition += length;
}

void advanceLines(ParserBuilder& builder, int32_t count) {
    ParseContext& c = parseContext();
    c.line += count;
    builder.recordPosition(c.globalPosition, c.offset, c.line, c.path);
}

void reportMessage(ParserBuilder& builder, const char* message) {
    // Same bound as the builders' formatted reports: at most 255 characters.
    builder.reportError(std::string(message, strnlen(message, 255)));
}

void reportScanError(const char* message) {
    ParserBuilder* builder = parseContext().builder;
    // The builder is only set while a driver runs a parse, so this must not be called outside one.
    assert(builder != nullptr);
    builder->markPosition(vesk_lloc.start, vesk_lloc.end);
    reportMessage(*builder, message);
}

}  // namespace VESK

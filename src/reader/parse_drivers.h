// Entry points that scan and parse one text with a builder.
//
// Each driver sets up the scanner input and the grammar context (syntax mask,
// start token, builder, fragment positions), runs the parser and reports
// whether the grammar accepted the text: 0 when it did (possibly after error
// recovery, whose diagnostics went to the builder) and -1 when the parse was
// abandoned. Exceptions of the builder other than VESK::TypeException, and the
// scanner's fatal TypeExceptions, leave the driver; the scanner input and the
// grammar context are restored first, so the next parse starts cleanly.
// One parse at a time: a builder callback must not start another parse.
#pragma once

#include "reader/parser_builder.h"

#include <cstdio>
#include <string>

namespace VESK {

int readFragment(const char* text, ParserBuilder& builder, bool newSyntax, int part, const std::string& path);
int readText(const char* text, ParserBuilder& builder, bool newSyntax);
int readTextFile(FILE* file, ParserBuilder& builder, bool newSyntax);
int readPropertyText(const char* text, ParserBuilder& builder);
int readPropertyFile(FILE* file, ParserBuilder& builder);

// Run the grammar over the scanner's current input.
int runParser(ParserBuilder& builder, bool newSyntax, int part, const std::string& path);
int runPropertyParser(ParserBuilder& builder);

}  // namespace VESK

// Parse drivers: scanner input and grammar context around one run of the parser.

#include "reader/parse_drivers.h"

#include "reader/grammar.hpp"
#include "reader/parse_context.h"
#include "reader/scanner_input.h"
#include "reader/syntax.h"

namespace VESK {

namespace {

// Owns the scanner input of one driver call: releases it however the call ends.
class ScannerInput {
public:
    explicit ScannerInput(const char* text) { scannerOpenText(text); }
    explicit ScannerInput(FILE* file) { scannerOpenFile(file); }
    ~ScannerInput() { scannerCloseInput(); }
    ScannerInput(const ScannerInput&) = delete;
    ScannerInput& operator=(const ScannerInput&) = delete;
};

// Clears the per-parse grammar context when the parse ends, normally or by an
// exception, so that nothing of a broken parse reaches the next one.
class GrammarContextReset {
public:
    GrammarContextReset() = default;
    ~GrammarContextReset() {
        ParseContext& context = parseContext();
        context.builder = nullptr;
        context.pendingStartToken = 0;
        context.arrayTypeDepth = 0;
        context.pendingException = nullptr;
        resetScannerCondition();
    }
    GrammarContextReset(const GrammarContextReset&) = delete;
    GrammarContextReset& operator=(const GrammarContextReset&) = delete;
};

int runGrammar(ParserBuilder& builder, int syntaxMask, const std::string& path) {
    ParseContext& context = parseContext();
    GrammarContextReset reset;
    context.syntaxMask = syntaxMask;
    context.builder = &builder;
    context.texts.reset();
    context.pendingException = nullptr;
    startFragmentPositions(builder, path);
    const int result = vesk_parse();
    if (context.pendingException) std::rethrow_exception(context.pendingException);
    return result == 0 ? 0 : -1;
}

}  // namespace

int runParser(ParserBuilder& builder, bool newSyntax, int part, const std::string& path) {
    selectStartToken(part, newSyntax);
    return runGrammar(builder, newSyntax ? SYNTAX_NEW : SYNTAX_OLD, path);
}

int runPropertyParser(ParserBuilder& builder) {
    selectStartToken(PART_PROPERTY, false);
    return runGrammar(builder, SYNTAX_PROPERTY, std::string());
}

int readFragment(const char* text, ParserBuilder& builder, bool newSyntax, int part, const std::string& path) {
    ScannerInput input(text);
    return runParser(builder, newSyntax, part, path);
}

int readText(const char* text, ParserBuilder& builder, bool newSyntax) {
    return readFragment(text, builder, newSyntax, PART_MODEL, std::string());
}

int readTextFile(FILE* file, ParserBuilder& builder, bool newSyntax) {
    ScannerInput input(file);
    return runParser(builder, newSyntax, PART_MODEL, std::string());
}

int readPropertyText(const char* text, ParserBuilder& builder) {
    ScannerInput input(text);
    return runPropertyParser(builder);
}

int readPropertyFile(FILE* file, ParserBuilder& builder) {
    ScannerInput input(file);
    return runPropertyParser(builder);
}

}  // namespace VESK

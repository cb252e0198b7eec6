// Runs the scanner alone over one text and collects its tokens.
#pragma once

#include "reader/grammar.hpp"
#include "reader/parse_context.h"
#include "reader/scanner_input.h"
#include "recording_builder.h"

#include <string>
#include <vector>

namespace test_reader {

// One scanned token: only the value field that matches code is filled from the scanner's value,
// and the others keep their defaults of "", 0 and 0.0.
struct Token {
    int code;
    std::string text;  // T_ID and T_TYPENAME
    int32_t number;    // T_NAT
    double floating;   // T_FLOATING
    int32_t start;     // range relative to the fragment start
    int32_t end;
};

// Points the shared parse context at this builder and syntax mask, opens the text, then calls
// vesk_lex until it returns 0. The guard ends the loop after 100000 tokens. context.builder is
// cleared at the end because the builder belongs to the caller and may not outlive the call.
inline std::vector<Token> scan(const char* input, int mask, RecordingBuilder& builder) {
    VESK::ParseContext& context = VESK::parseContext();
    context.syntaxMask = mask;
    context.builder = &builder;
    context.pendingStartToken = 0;
    context.texts.reset();
    VESK::scannerOpenText(input);
    VESK::startFragmentPositions(builder, "");
    std::vector<Token> tokens;
    for (int guard = 0; guard < 100000; ++guard) {
        const int code = vesk_lex();
        if (code == 0) break;
        // Scanner ranges are global positions, so builder.base is subtracted; with base 100, a
        // token at 103..105 is stored as 3..5.
        Token token{code, "", 0, 0.0, vesk_lloc.start - int32_t(builder.base), vesk_lloc.end - int32_t(builder.base)};
        if (code == T_ID || code == T_TYPENAME) token.text = vesk_lval.text;
        if (code == T_NAT) token.number = vesk_lval.number;
        if (code == T_FLOATING) token.floating = vesk_lval.floating;
        tokens.push_back(token);
    }
    VESK::scannerCloseInput();
    context.builder = nullptr;
    return tokens;
}

inline std::vector<int> codes(const std::vector<Token>& tokens) {
    std::vector<int> result;
    for (const Token& token : tokens) result.push_back(token.code);
    return result;
}

}  // namespace test_reader

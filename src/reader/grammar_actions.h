// Helpers of the grammar's actions.
//
// Every builder operation an action calls is preceded by markPosition with
// the construct's range and guarded: a VESK::TypeException thrown by it is
// recorded unchanged as an error at the builder's current range and the
// action goes on. Any other exception is kept in the parse context and the
// parse is abandoned at once (the parser's own cleanup runs); the driver then
// restores the scanner and the grammar context and rethrows it.
#pragma once

#include "model/model_exceptions.h"
#include "model/node_kind.h"
#include "reader/parse_context.h"

#include <climits>
#include <exception>

namespace VESK {

// The range of an item without a particular position.
inline constexpr SourceRange noRange{0, INT32_MAX};

inline ParserBuilder& grammarBuilder() { return *parseContext().builder; }

}  // namespace VESK

#define CALL(first, last, call)                                                 \
    do {                                                                        \
        if (::VESK::parseContext().pendingException) YYABORT;                   \
        try {                                                                   \
            ::VESK::grammarBuilder().markPosition((first).start, (last).end);   \
            ::VESK::grammarBuilder().call;                                      \
        } catch (const ::VESK::TypeException& typeError) {                      \
            ::VESK::reportMessage(::VESK::grammarBuilder(), typeError.what());  \
        } catch (...) {                                                         \
            ::VESK::parseContext().pendingException = std::current_exception(); \
            YYABORT;                                                            \
        }                                                                       \
    } while (0)

#define ARRAY_DEPTH (::VESK::parseContext().arrayTypeDepth)
// Source location name of the last transition completed with a body.
#define LAST_SOURCE (::VESK::parseContext().lastSourceName)

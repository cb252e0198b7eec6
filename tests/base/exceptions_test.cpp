/*
 * Checks the exception family: constructors format printf-style and keep at most 255 characters,
 * SuccessorException also carries a state and a transition and takes its message as given, and
 * every type can be caught as OrveltException or as std::exception with the same text.
 */
#include "base/exceptions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Exceptions, MessagesAreCutAt255Characters) {
    const std::string exact(255, 'a');
    EXPECT_EQ(std::string(RuntimeException("%s", exact.c_str()).what()), exact);
    const std::string longer(300, 'b');
    EXPECT_EQ(std::string(SystemException("%s", longer.c_str()).what()), std::string(255, 'b'));
}

TEST(Exceptions, FormatsPrintfStyle) {
    EXPECT_STREQ(InvalidOptionsException("bad %d and %s", 3, "x").what(), "bad 3 and x");
}

TEST(Exceptions, SuccessorExceptionTakesMessageLiterally) {
    // The % is not read as a format directive, and a copy keeps the state text.
    SuccessorException e("( P.a )", "P.a->P.b", "100% $Combinatorial_explosion_caused_overflow");
    EXPECT_STREQ(e.what(), "100% $Combinatorial_explosion_caused_overflow");
    EXPECT_STREQ(e.getState(), "( P.a )");
    EXPECT_STREQ(e.getTransition(), "P.a->P.b");
    SuccessorException copy(e);
    EXPECT_STREQ(copy.getState(), "( P.a )");
}

TEST(Exceptions, WholeFamilyCatchesAsBaseWithSameText) {
    auto check = [](auto&& thrower) {
        std::string viaBase, viaStd;
        try {
            thrower();
        } catch (const OrveltException& e) {
            viaBase = e.what();
        }
        try {
            thrower();
        } catch (const std::exception& e) {
            viaStd = e.what();
        }
        // The empty check confirms the OrveltException catch actually ran.
        EXPECT_FALSE(viaBase.empty());
        EXPECT_EQ(viaBase, viaStd);
    };
    check([] { throw SystemException("s %d", 1); });
    check([] { throw RuntimeException("r"); });
    check([] { throw InvalidOptionsException("i"); });
    check([] { throw SuccessorException("st", "tr", "m"); });
}

}  // namespace

/*
 * Checks the line-protocol helpers. Payloads get doubled dots and a terminator, blocks are read up
 * to a dot line, and integers and booleans are parsed strictly with ProtocolError on bad text.
 * Command and argument lines have length limits. A failed read leaves the stream usable, so a
 * caller can skip to the terminator and go on.
 */
#include "server/wire.h"

#include <gtest/gtest.h>

#include <sstream>

#include "base/protocol_error.h"

namespace {

using namespace server;

TEST(Wire, PayloadDoublesDotsAndEndsWithTerminator) {
    struct Case {
        const char* text;
        const char* wire;
    };
    // Each dot is doubled and ".\n" is appended, so "." becomes "..." plus a newline, and "x\n"
    // gets the terminator on its own line.
    const Case cases[] = {
        {"a.b", "a..b.\n"}, {"", ".\n"},       {".", "...\n"},
        {"x\n", "x\n.\n"},  {"..", ".....\n"}, {"no dots", "no dots.\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        writePayload(out, c.text);
        EXPECT_EQ(out.str(), c.wire) << c.text;
    }
}

TEST(Wire, WordList) {
    std::ostringstream empty, two;
    // Each word is followed by a space, then a newline and the dot line; an empty list gives only
    // the newline and the dot line.
    writeWordList(empty, {});
    writeWordList(two, {"P", "Q"});
    EXPECT_EQ(empty.str(), "\n.\n");
    EXPECT_EQ(two.str(), "P Q \n.\n");
}

TEST(Wire, BlocksEndAtTheDotLine) {
    struct Case {
        const char* input;
        bool complete;
        const char* text;
        const char* rest;
    };
    // A dot line ends the block only after the first line: a leading ".\n" is kept as text, so
    // ".\n" alone is incomplete. A dot ending a longer line is text, and CR before the newline is
    // dropped.
    const Case cases[] = {
        {"x\n.\nnext", true, "x\n", "next"},
        {"x\r\n.\r\nnext", true, "x\n", "next"},
        {"\n.\n", true, "\n", ""},
        {".\nx\n.\n", true, ".\nx\n", ""},
        {"a\nb.\n.\nc", true, "a\nb.\n", "c"},
        {"x\ny\n", false, "x\n", ""},
        {"", false, "", ""},
        {".\n", false, "", ""},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.input);
        std::string text;
        EXPECT_EQ(readBlock(in, text), c.complete) << c.input;
        if (c.complete) {
            EXPECT_EQ(text, c.text) << c.input;
            std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(rest, c.rest) << c.input;
        }
    }
}

TEST(Wire, SkipToTerminatorStopsAfterDotNewline) {
    std::istringstream in("1 2.5 3 \n.\nnext\n");
    skipToTerminator(in);
    std::string line;
    ASSERT_TRUE(readLine(in, line, kArgumentLineLimit));
    EXPECT_EQ(line, "next");

    // With no terminator all input is consumed, so the next line read fails.
    std::istringstream endless("no terminator");
    skipToTerminator(endless);
    EXPECT_FALSE(readLine(endless, line, kArgumentLineLimit));
}

TEST(Wire, ParseIntegerTakesFirstDecimal) {
    EXPECT_EQ(parseInteger(" 42abc"), 42);
    EXPECT_EQ(parseInteger("-7"), -7);
    EXPECT_EQ(parseInteger("\t+3 4"), 3);
    EXPECT_EQ(parseInteger("2147483647"), 2147483647);
    EXPECT_EQ(parseInteger("-2147483648"), -2147483647 - 1);
    // Accepted values span a 32-bit int, so 2147483648 is refused, as are empty, sign-only and
    // non-digit starts.
    for (const char* bad : {"abc", "", " ", "-", "2147483648", "99999999999999999999"}) {
        try {
            parseInteger(bad);
            ADD_FAILURE() << bad;
        } catch (const ProtocolError& e) {
            EXPECT_STREQ(e.what(), "Bad integer value");
        }
    }
}

TEST(Wire, ParseBooleanLooksAtFirstCharacter) {
    EXPECT_TRUE(parseBoolean("True"));
    EXPECT_TRUE(parseBoolean("1"));
    EXPECT_TRUE(parseBoolean("Tx"));
    EXPECT_FALSE(parseBoolean("F"));
    EXPECT_FALSE(parseBoolean("0"));
    // Only the first character counts and must be exactly T, F, 0 or 1.
    for (const char* bad : {"yes", "t", "", " 1"}) {
        try {
            parseBoolean(bad);
            ADD_FAILURE() << bad;
        } catch (const ProtocolError& e) {
            EXPECT_STREQ(e.what(), "Protocol violation: T, F, 0 or 1 expected");
        }
    }
}

TEST(Wire, CommandLinesKeep99CharactersAndDropTheRest) {
    // Only 99 of the 150 characters are kept and the rest up to the newline is dropped; a CR
    // stays, and a last line without a newline is still read.
    std::istringstream in(std::string(150, 'a') + "\nquit\r\nlast");
    std::string line;
    ASSERT_TRUE(readCommandLine(in, line));
    EXPECT_EQ(line, std::string(99, 'a'));
    ASSERT_TRUE(readCommandLine(in, line));
    EXPECT_EQ(line, "quit\r");
    ASSERT_TRUE(readCommandLine(in, line));
    EXPECT_EQ(line, "last");
    EXPECT_FALSE(readCommandLine(in, line));
}

TEST(Wire, OverlongArgumentLineIsConsumedAndRefused) {
    // 98 characters fit while 99 are refused, yet the long line is consumed so the next read gets
    // "next".
    std::istringstream in(std::string(98, 'b') + "\n" + std::string(99, 'c') + "\nnext\n");
    std::string line;
    ASSERT_TRUE(readArgumentLine(in, line));
    EXPECT_EQ(line.size(), 98u);
    EXPECT_THROW(readArgumentLine(in, line), ProtocolError);
    ASSERT_TRUE(readArgumentLine(in, line));
    EXPECT_EQ(line, "next");
}

TEST(Wire, FailedNumericReadLeavesStreamUsable) {
    std::istringstream in("12 x 7\n.\nnext\n");
    EXPECT_EQ(readInteger(in), 12);
    EXPECT_THROW(readInteger(in), ProtocolError);
    // The failed read throws but leaves the stream good, so skipToTerminator can resume.
    EXPECT_TRUE(in.good());
    skipToTerminator(in);
    std::string line;
    ASSERT_TRUE(readLine(in, line, kArgumentLineLimit));
    EXPECT_EQ(line, "next");

    std::istringstream numbers("1.5 nope");
    EXPECT_EQ(readNumber(numbers), 1.5);
    EXPECT_THROW(readNumber(numbers), ProtocolError);
    EXPECT_FALSE(numbers.fail());
}

}  // namespace

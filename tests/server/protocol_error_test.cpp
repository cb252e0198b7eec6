/*
 * Checks the protocol error types. A ProtocolError built with arguments formats them printf-style,
 * while plain and InputError keep their text as given, and a null text becomes empty. Every
 * message is cut to 255 characters and can be caught as std::exception.
 */
#include "base/protocol_error.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ProtocolErrors, FormattedAndPlainMessages) {
    EXPECT_STREQ(ProtocolError("%s: Unknown command", "foo").what(), "foo: Unknown command");
    EXPECT_STREQ(ProtocolError::plain("100% %s done").what(), "100% %s done");
    // The $ and %d stay as written because InputError does no formatting.
    EXPECT_STREQ(InputError("$syntax_error at %d").what(), "$syntax_error at %d");
    EXPECT_STREQ(InputError(nullptr).what(), "");
}

TEST(ProtocolErrors, MessagesAreCutAt255Characters) {
    const std::string exact(255, 'a'), longer(400, 'b');
    EXPECT_EQ(std::string(ProtocolError("%s", exact.c_str()).what()), exact);
    EXPECT_EQ(std::string(ProtocolError("%s", longer.c_str()).what()), std::string(255, 'b'));
    EXPECT_EQ(std::string(ProtocolError::plain(longer.c_str()).what()), std::string(255, 'b'));
    EXPECT_EQ(std::string(InputError(longer.c_str()).what()), std::string(255, 'b'));
}

TEST(ProtocolErrors, CaughtAsStdException) {
    try {
        throw ProtocolError("No system received");
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "No system received");
    }
}

}  // namespace

// The one property of a query command: the error replies for faulty texts
// and for texts with no or several properties.
#include "check/property_query.h"
#include "base/protocol_error.h"
#include "check/property_type.h"
#include "check_testing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class SinglePropertyTest : public check_testing::QueryModelTest {
protected:
    // The message of the exception the text is refused with, prefixed by its
    // kind ("input: " or "protocol: "), or "accepted".
    std::string refusal(const std::string& text) {
        try {
            readSingleProperty(*builder, system, text.c_str());
            return "accepted";
        } catch (const InputError& e) {
            return std::string("input: ") + e.what();
        } catch (const ProtocolError& e) {
            return std::string("protocol: ") + e.what();
        }
    }
};

TEST_F(SinglePropertyTest, OnePropertyIsHandedBack) {
    load();
    const PropertyEntry entry = readSingleProperty(*builder, system, "\nA<> q\n");
    EXPECT_EQ(entry.type, PT_ALL_EVENTUALLY);
    EXPECT_EQ(entry.index, 0);
    EXPECT_EQ(entry.line, 2);
}

TEST_F(SinglePropertyTest, RefusalsQuoteTheFirstError) {
    load(check_testing::withGlobals("chan a, b; chan priority a < b;"));
    struct Row {
        const char* query;
        const char* refusal;
    };
    const Row rows[] = {
        {"E<> p\nA[] q", "protocol: $Can_only_handle_one_property_at_a_time"},
        {"", "protocol: $Can_only_handle_one_property_at_a_time"},
        {"\n\n", "protocol: $Can_only_handle_one_property_at_a_time"},
        {"E<> p +", "input: $syntax_error: $unexpected $end"},
        {"E<> (i = 1)", "input: $Property_must_be_side-effect_free"},
        {"E<> p\nE<> (i = 1)", "input: $Property_must_be_side-effect_free"},
        {"E[] deadlock",
         "input: $Cannot_handle_deadlock_predicate_for_models_with_priorities_or_guarded_broadcast_receivers"},
        {"A[p U q]", "input: $Invalid_property_type"},
        {"Pr[<=5](<> p)", "input: Priorities are not supported"},
        {"sat: nowhere", "input: $No_such_scenario: nowhere"},
        {"E<> p", "accepted"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.query);
        EXPECT_EQ(refusal(row.query), row.refusal);
        // The query's diagnostics never outlive it.
        EXPECT_FALSE(system.anyErrors());
        EXPECT_FALSE(system.anyWarnings());
    }
}

// The error reply keeps at most 255 characters of the message.
TEST_F(SinglePropertyTest, LongMessagesAreCut) {
    load();
    const std::string name(400, 'n');
    const std::string message = refusal("sat: " + name);
    EXPECT_EQ(message.size(), std::string("input: ").size() + 255);
    EXPECT_EQ(message.substr(0, 25), "input: $No_such_scenario:");
}

}  // namespace

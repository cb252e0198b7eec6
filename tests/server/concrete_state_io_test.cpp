// The concrete state on the wire: bound text, the reading of a command's
// argument, the state text the engine writes, and the reader that takes that
// text back (and refuses what does not fit the model).
#include "server/concrete_state_io.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>

#include "base/protocol_error.h"
#include "concrete_testing.h"
#include "runtime/variable.h"
#include "server/concrete_arguments.h"
#include "server/concrete_bounds.h"

namespace {

using concrete_testing::LoadedModel;

// P: A (x <= 5, y stopped) and B; Q: C and D. v in [-2,3], b a boolean.
const char* const kModel =
    "<nta><declaration>clock x, y; int[-2,3] v = -1; bool b = true;</declaration>"
    "<template><name>P</name>"
    "<location id=\"a\"><name>A</name><label kind=\"invariant\">x &lt;= 5 &amp;&amp; y' == 0</label></location>"
    "<location id=\"b\"><name>B</name></location><init ref=\"a\"/></template>"
    "<template><name>Q</name><location id=\"c\"><name>C</name></location>"
    "<location id=\"d\"><name>D</name></location><init ref=\"c\"/></template>"
    "<system>system P, Q;</system></nta>";

// Writes the state with the engine's writer so that tests compare exact wire text.
std::string textOf(ConcreteState& state) {
    std::ostringstream out;
    server::writeConcreteState(out, state);
    return out.str();
}

// The text without its last two items (the largest delay and its flag).
std::string withoutBound(const std::string& text) {
    // For "... 3.000000 0 ", this finds the space before the final flag, then the space before
    // "3.000000", and keeps the text through that space.
    const size_t flag = text.rfind(' ', text.size() - 2);
    return text.substr(0, text.rfind(' ', flag - 1) + 1);
}

// Reads through ArgumentTokens exactly as a command's argument would be read.
std::unique_ptr<ConcreteState> read(const std::string& text, System& system) {
    server::ArgumentTokens tokens(text);
    return server::readConcreteState(tokens, system);
}

// Turns a refusal into its message so that a table can compare it; only ProtocolError is caught.
std::string readFault(const std::string& text, System& system) {
    try {
        read(text, system);
    } catch (const ProtocolError& e) {
        return e.what();
    }
    return "no fault";
}

// DBL_MAX and infinity both print as "inf" and DBL_MIN as "-inf", with the flag set to 1 whatever
// strict says. Finite values print with six decimals.
TEST(ConcreteBoundText, WritesValueAndFlagOrAnInfinity) {
    const struct {
        bool strict;
        double value;
        const char* text;
    } cases[] = {
        {false, 3.0, "3.000000 0 "},   {true, 2.5, "2.500000 1 "},
        {false, -1.0, "-1.000000 0 "}, {false, 1.0 / 3.0, "0.333333 0 "},
        {false, DBL_MAX, "inf 1 "},    {false, std::numeric_limits<double>::infinity(), "inf 1 "},
        {false, DBL_MIN, "-inf 1 "},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        server::writeBound(out, c.strict, c.value);
        EXPECT_EQ(out.str(), c.text) << c.value;
    }
    // The empty window is "0 1 -1 0", a lower end above the upper end; the zero window is the
    // closed [0, 0].
    std::ostringstream windows;
    server::writeEmptyWindow(windows);
    server::writeZeroWindow(windows);
    EXPECT_EQ(windows.str(), "0.000000 1 -1.000000 0 0.000000 0 0.000000 0 ");
}

// CR is stripped, and the "." line is consumed but excluded from the result, so the next getline
// reads the following command.
TEST(ConcreteArgument, IsReadUpToTheTerminatorAndTakenApartIntoTokens) {
    std::istringstream in("1 -2\r\n 3.5 inf x.y\n.\nversion\n");
    const std::string argument = server::readConcreteArgument(in);
    EXPECT_EQ(argument, "1 -2\n 3.5 inf x.y\n");
    std::string rest;
    std::getline(in, rest);
    EXPECT_EQ(rest, "version");

    server::ArgumentTokens tokens(argument);
    EXPECT_EQ(tokens.integer(), 1);
    EXPECT_EQ(tokens.integer(), -2);
    EXPECT_TRUE(tokens.nextIsBound());
    EXPECT_EQ(tokens.number(), 3.5);
    EXPECT_TRUE(tokens.nextIsBound());
    EXPECT_TRUE(std::isinf(tokens.number()));
    // A refused token is still consumed, so the tokens are then at their end.
    EXPECT_THROW(tokens.number(), ProtocolError);  // "x.y"
    EXPECT_TRUE(tokens.atEnd());
    EXPECT_THROW(tokens.integer(), ProtocolError);

    // Without a terminating line, the text is returned as it is, with no newline added.
    std::istringstream unterminated("4 5");
    EXPECT_EQ(server::readConcreteArgument(unterminated), "4 5");
}

// An integer token must be whole, with no trailing characters, and must fit in 32 bits (4294967296
// is 2^32). An empty argument fails both readers.
TEST(ConcreteArgument, RefusesTokensThatAreNotWholeNumbers) {
    const struct {
        const char* text;
        bool integer;
        const char* message;
    } cases[] = {
        {"1.5", true, "Bad integer value"},        {"7x", true, "Bad integer value"},
        {"4294967296", true, "Bad integer value"}, {"", true, "Bad integer value"},
        {"abc", false, "Bad numeric value"},       {"2..0", false, "Bad numeric value"},
        {"", false, "Bad numeric value"},
    };
    for (const auto& c : cases) {
        server::ArgumentTokens tokens(c.text);
        try {
            if (c.integer) tokens.integer();
            else
                tokens.number();
            ADD_FAILURE() << c.text << " was read";
        } catch (const ProtocolError& e) {
            EXPECT_STREQ(e.what(), c.message) << c.text;
        }
    }
}

TEST(ConcreteStateText, ListsLocationsValuesClocksAndTheLargestDelay) {
    LoadedModel model(kModel);
    auto state = model.state({2.0, 1.0});
    // N = 2 variables + 3 clocks; y is stopped in A; x <= 5 allows 3 more.
    EXPECT_EQ(textOf(*state), "2 0 0 5 -1 0 1 0 0 0 2.000000 1 1.000000 0 3.000000 0 ");
    state->setLocation(0, model.system().getProcess(0)->getLocations()[1]);
    // In B, y is no longer stopped, so its flag becomes 1; B has no invariant, so the largest
    // delay is written as "inf 1".
    EXPECT_EQ(textOf(*state), "2 1 0 5 -1 0 1 0 0 0 2.000000 1 1.000000 1 inf 1 ");
    EXPECT_EQ(withoutBound(textOf(*state)), "2 1 0 5 -1 0 1 0 0 0 2.000000 1 1.000000 1 ");
}

// Quarter-step clock values are exact in binary, so the round trip can compare clocks with exact
// equality.
TEST(ConcreteStateText, ReadsBackWhatItWrites) {
    LoadedModel model(kModel);
    System& system = model.system();
    std::mt19937 random(7);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int n = 0; n < 200; ++n) {
        auto state = model.state({0.25 * pick(0, 20), 0.25 * pick(0, 40)});
        system.getVariable(system.getStateVariableIds()[0])->setValue(*state, pick(-2, 3));
        system.getVariable(system.getStateVariableIds()[1])->setValue(*state, pick(0, 1));
        for (int32_t p = 0; p < 2; ++p) {
            state->setLocation(p, system.getProcess(p)->getLocations()[static_cast<size_t>(pick(0, 1))]);
        }
        const std::string text = textOf(*state);
        auto back = read(text, system);
        EXPECT_EQ(textOf(*back), text);
        for (int c = 1; c < system.getClockCount(); ++c) {
            EXPECT_EQ(back->getClockValues().values[c], state->getClockValues().values[c]);
        }
        // The bound at the end may be left out.
        EXPECT_EQ(textOf(*read(withoutBound(text), system)), text);
    }
}

TEST(ConcreteStateText, LeavesOutTheCheckersMetaVariableAndClockOnBothSides) {
    // With either trace setting the model gains one checker variable. It raises N to 6 but adds no
    // value to the text.
    for (const int trace : {2, 3}) {
        LoadedModel model(kModel, trace);
        System& system = model.system();
        auto state = model.state({2.0, 1.0});
        // N counts "#depth" (trace 2) or "#tau" (trace 3); the values do not.
        const std::string text = textOf(*state);
        EXPECT_EQ(text, "2 0 0 6 -1 0 1 0 0 0 2.000000 1 1.000000 0 3.000000 0 ") << trace;
        auto back = read(text, system);
        EXPECT_EQ(textOf(*back), text);
        if (trace == 2) {
            Variable* depth = system.findVariable("#depth");
            ASSERT_NE(depth, nullptr);
            // The meta-variable is not on the wire, so reading resets it to its initial value.
            EXPECT_EQ(depth->getValue(*back), depth->getInitialValue());
        }
    }
}

// The first row shows the reader accepts integer clock text such as "2" and a missing largest
// delay.
TEST(ConcreteStateText, RefusesAStateThatDoesNotFitTheModel) {
    LoadedModel model(kModel);
    const char* const inconsistent = "$State_inconsistent_with_current_system";
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"2 0 0 5 -1 0 1 0 0 0 2 1 1 0", "no fault"},
        {"1 0 5 -1 0 1 0 0 0 2 1 1 0", inconsistent},         // process count
        {"3 0 0 0 5 -1 0 1 0 0 0 2 1 1 0", inconsistent},     // process count
        {"2 2 0 5 -1 0 1 0 0 0 2 1 1 0", inconsistent},       // location outside P
        {"2 0 -1 5 -1 0 1 0 0 0 2 1 1 0", inconsistent},      // negative location
        {"2 0 0 4 -1 0 1 0 0 0 2 1 1 0", inconsistent},       // N one short
        {"2 0 0 6 -1 0 1 0 0 0 2 1 1 0", inconsistent},       // N one over
        {"2 0 0 5 4 0 1 0 0 0 2 1 1 0", inconsistent},        // v above its range
        {"2 0 0 5 -3 0 1 0 0 0 2 1 1 0", inconsistent},       // v below its range
        {"2 0 0 5 -1 0 2 0 0 0 2 1 1 0", inconsistent},       // b is 0 or 1
        {"2 0 0 5 9e9 0 1 0 0 0 2 1 1 0", inconsistent},      // beyond 32 bits
        {"2 0 0 5 nan 0 1 0 0 0 2 1 1 0", inconsistent},      // not a number
        {"2 0 0 5 -1 0 1 0 1 0 2 1 1 0", inconsistent},       // reference clock
        {"2 0 0 5 -1 0 1 0 0 0 inf 1 1 0", inconsistent},     // infinite clock
        {"2 0 0 5 -1 0 1 0 0 0 -inf 1 1 0", inconsistent},    // infinite clock
        {"2 0 0 5 -1 0 1 0 0 0 2 1 1e400 0", inconsistent},   // overflowing clock
        {"2 0 0 5 -1 0 1 0 0 0 2 1 -0.5 0", inconsistent},    // negative clock
        {"2 0 0 5 -1 0 1 0 0 0 2 1 1", "Bad numeric value"},  // flag missing
        {"2 0 x 5", "Bad integer value"},
    };
    // Malformed tokens surface the tokenizer's own message, not the inconsistency message.
    for (const auto& c : cases) EXPECT_EQ(readFault(c.text, model.system()), c.message) << c.text;
}

}  // namespace

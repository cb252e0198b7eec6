// The windows of the transitions listed from a concrete successor, against a
// direct computation: for random guards and invariants with integer constants
// and random clock values (multiples of 0.5), the first window must hold
// exactly the delays d, on a grid of quarter steps, at which the guard and
// the source invariant hold at the values + d, and the second exactly those
// at which the target invariant holds as well after the transition's reset.
#include "server/concrete_successor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/protocol_error.h"
#include "concrete_testing.h"
#include "pipeline/stage_names.h"
#include "server/concrete_arguments.h"
#include "server/concrete_transition_io.h"

namespace {

using concrete_testing::LoadedModel;

// Z -> A (edge 0) keeps the clocks; A -> B (edge 1) is listed from A.
struct Constants {
    int guardLower;   // x >= guardLower
    int guardUpper;   // y < guardUpper
    int sourceUpper;  // A: x <= sourceUpper
    int targetUpper;  // B: y <= targetUpper
    bool resetsY;     // A -> B resets y, which then meets B's invariant at once
};

std::string modelText(const Constants& k) {
    auto lt = [](int c) { return "&lt; " + std::to_string(c); };
    auto le = [](int c) { return "&lt;= " + std::to_string(c); };
    return "<nta><declaration>clock x, y;</declaration><template><name>P</name>"
           "<location id=\"z\"><name>Z</name></location>"
           "<location id=\"a\"><name>A</name><label kind=\"invariant\">x " +
           le(k.sourceUpper) +
           "</label></location>"
           "<location id=\"b\"><name>B</name><label kind=\"invariant\">y " +
           le(k.targetUpper) +
           "</label></location><init ref=\"z\"/>"
           "<transition><source ref=\"z\"/><target ref=\"a\"/></transition>"
           "<transition><source ref=\"a\"/><target ref=\"b\"/><label kind=\"guard\">x &gt;= " +
           std::to_string(k.guardLower) + " &amp;&amp; y " + lt(k.guardUpper) + "</label>" +
           (k.resetsY ? "<label kind=\"assignment\">y = 0</label>" : "") +
           "</transition></template><system>system P;</system></nta>";
}

struct Window {
    double lower, upper;
    bool lowerStrict, upperStrict;
    bool holds(double d) const {
        return (lowerStrict ? d > lower : d >= lower) && (upperStrict ? d < upper : d <= upper);
    }
};

Window readWindow(std::istringstream& in) {
    std::string lower, lowerFlag, upper, upperFlag;
    in >> lower >> lowerFlag >> upper >> upperFlag;
    return {std::strtod(lower.c_str(), nullptr), std::strtod(upper.c_str(), nullptr), lowerFlag == "1",
            upperFlag == "1"};
}

TEST(ConcreteSuccessor, WindowsHoldExactlyTheDelaysAtWhichTheTransitionIsTaken) {
    std::mt19937 random(1214);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    int listed = 0, refused = 0;
    for (int m = 0; m < 40; ++m) {
        const Constants k{pick(0, 6), pick(1, 8), pick(2, 9), pick(0, 9), pick(0, 3) == 0};
        LoadedModel model(modelText(k));
        for (int n = 0; n < 25; ++n) {
            const double x = 0.5 * pick(0, 16), y = 0.5 * pick(0, 16);
            auto state = model.state({x, y});
            server::ArgumentTokens zToA("1 0 0 0");
            const Transition transition = server::readConcreteTransition(zToA, model.system());
            std::ostringstream out;
            if (x > k.sourceUpper) {
                EXPECT_THROW(server::writeConcreteSuccessor(out, model.checker(), *state, transition), ProtocolError);
                ++refused;
                continue;
            }
            server::writeConcreteSuccessor(out, model.checker(), *state, transition);
            auto guardAt = [&](double d) { return x + d >= k.guardLower && y + d < k.guardUpper; };
            auto sourceAt = [&](double d) { return x + d <= k.sourceUpper; };
            auto targetAt = [&](double d) { return (k.resetsY ? 0 : y + d) <= k.targetUpper; };
            bool enabled = false;
            for (double d = 0; d <= 12; d += 0.25) enabled = enabled || (guardAt(d) && sourceAt(d));

            const std::string reply = out.str();
            const size_t records = reply.find("ok\n", 3) + 3;
            std::istringstream in(reply.substr(records));
            std::string controllable;
            in >> controllable;
            if (!enabled) {
                EXPECT_EQ(controllable, ".") << "no record when no delay enables the guard";
                continue;
            }
            ++listed;
            const Window first = readWindow(in), second = readWindow(in);
            for (double d = 0; d <= 12; d += 0.25) {
                const bool taken = guardAt(d) && sourceAt(d);
                ASSERT_EQ(first.holds(d), taken) << reply << "delay " << d;
                ASSERT_EQ(second.holds(d), taken && targetAt(d)) << reply << "delay " << d;
            }
        }
    }
    EXPECT_GT(listed, 200);
    EXPECT_GT(refused, 50);
}

// Without a copy stage the transition filter hands every transition of a
// batch the same state; the records must be those of the copying chain.
TEST(ConcreteSuccessor, ListsTheSameRecordsWithoutACopyStage) {
    const char* const model =
        "<nta><declaration>clock x, y; int[0,3] v;</declaration><template><name>P</name>"
        "<location id=\"z\"><name>Z</name></location>"
        "<location id=\"b\"><name>B</name><label kind=\"invariant\">x &lt; 7</label></location>"
        "<location id=\"c\"><name>C</name><label kind=\"invariant\">y &lt;= 2</label></location>"
        "<init ref=\"z\"/><transition><source ref=\"z\"/><target ref=\"b\"/></transition>"
        "<transition><source ref=\"b\"/><target ref=\"c\"/><label kind=\"select\">i : int[0,3]</label>"
        "<label kind=\"guard\">x &gt;= i &amp;&amp; x &lt;= i + 2</label>"
        "<label kind=\"assignment\">v = i</label></transition>"
        "</template><system>system P;</system></nta>";
    auto reply = [&](bool copies) {
        LoadedModel loaded(model);
        if (!copies) loaded.checker().getFilterConfiguration().remove(stage::kCopyFilter);
        auto state = loaded.state({1.5, 0.5});
        server::ArgumentTokens zToB("1 0 0 0");
        std::ostringstream out;
        server::writeConcreteSuccessor(out, loaded.checker(), *state,
                                       server::readConcreteTransition(zToB, loaded.system()));
        return out.str();
    };
    const std::string copied = reply(true);
    EXPECT_EQ(reply(false), copied);
    // Four transitions (i = 0..3) with overlapping guard windows; the first:
    const size_t records = copied.find("ok\n", 3) + 3;
    EXPECT_EQ(copied.substr(records, copied.find('\n', records) + 1 - records),
              "0 0.000000 0 0.500000 0 0.000000 0 0.500000 0 0 1 P.B->P.C { x >= 0 && x <= 0 + 2, tau, v := 0 }\n");
}

}  // namespace

/*
 * Tests the location table, single locations and their channel bit sets. The table gives static
 * locations indices in the order they are added, numbers dynamic ones after them, and keeps each
 * location at a fixed address as it grows. A location starts with no invariant, no active clocks
 * and no channel bits. Setting an invariant makes the variables it reads live, and the location's
 * extrapolation bounds decide which clocks are active. Channel sets take signed channel numbers:
 * positive for send and negative for receive.
 */
#include "runtime/channel_table.h"
#include "runtime/clock_variable.h"
#include "runtime/location_table.h"
#include "runtime/runtime_errors.h"

#include "base/exceptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(LocationTable, ReservesUpTo16777216Locations) {
    LocationTable table;
    // Reserving exactly 16777216 locations is allowed; one more raises RuntimeError with the limit
    // in its message.
    EXPECT_NO_THROW(table.reserve(16777216));
    try {
        table.reserve(16777217);
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_STREQ(e.what(), "Cannot handle systems with more than 16777216 locations");
    }
}

TEST(LocationTable, DynamicLocationsAreNumberedAfterTheStaticOnes) {
    LocationTable table;
    table.reserve(3);
    for (int k = 0; k < 3; ++k) table.addLocation(0, k, "S" + std::to_string(k), false, false, false);
    // The dynamic location takes index 3, right after the three static ones, yet size() still
    // counts only the static locations. Adding a static location once a dynamic one exists throws
    // Bug.
    Location& dynamic = table.addLocation(1, 0, "D", false, true, true);
    EXPECT_EQ(dynamic.getIndex(), 3);
    EXPECT_EQ(&table.at(3), &dynamic);
    EXPECT_EQ(table.size(), 3);
    EXPECT_EQ(table.getDynamicCount(), 1);
    EXPECT_EQ(table.at(1).getName(), "S1");
    EXPECT_EQ(table.at(1).getIndex(), 1);
    EXPECT_THROW(table.addLocation(0, 3, "late", false, false, false), Bug);
}

// Two reserved slots are followed by 5000 more additions, and the first two addresses must stay
// valid throughout.
TEST(LocationTable, LocationsNeverMoveWhenTheTableGrowsBeyondItsReservation) {
    LocationTable table;
    table.reserve(2);
    std::vector<Location*> first;
    for (int k = 0; k < 2; ++k) first.push_back(&table.addLocation(0, k, "A", false, false, false));
    for (int k = 0; k < 5000; ++k) table.addLocation(0, k + 2, "B", false, false, false);
    EXPECT_EQ(&table.at(0), first[0]);
    EXPECT_EQ(&table.at(1), first[1]);
    EXPECT_EQ(first[1]->getLocalIndex(), 1);
}

TEST(Location, StartsEmpty) {
    Location l(5, 2, 1, "L", true, false);
    EXPECT_EQ(l.getIndex(), 5);
    EXPECT_EQ(l.getProcessIndex(), 2);
    EXPECT_EQ(l.getLocalIndex(), 1);
    EXPECT_TRUE(l.isCommitted());
    EXPECT_FALSE(l.isUrgent());
    EXPECT_FALSE(l.isLoopEntry());
    EXPECT_EQ(l.getInvariant(), nullptr);
    EXPECT_FALSE(l.getActiveClocks().has_value());
    // A distance of -1, together with no invariant and no active clock set, is the initial state.
    EXPECT_EQ(l.getDistance(), -1);
    EXPECT_FALSE(l.getChannels().any());
}

// Sending and receiving on channel 1 complement each other. A set never complements itself, and
// channel 35 does not match channel 1. Sets for forty channels take two words.
TEST(ChannelSets, SignedNumbersSetReceiveAndSendBits) {
    ChannelSets receiver(40), sender(40), other(40);
    receiver.add(-1);
    sender.add(1);
    other.add(35);
    EXPECT_TRUE(receiver.hasReceive(1));
    EXPECT_FALSE(receiver.hasSend(1));
    EXPECT_TRUE(sender.hasSend(1));
    EXPECT_TRUE(receiver.complements(sender));
    EXPECT_TRUE(sender.complements(receiver));
    EXPECT_FALSE(sender.complements(sender));
    EXPECT_FALSE(other.complements(receiver));
    EXPECT_EQ(other.getWordCount(), 2u);
}

TEST(Location, UrgentChannelSetsOfTwoLocationsComplementEachOther) {
    // The channel table is global, so the test clears it both before and after use.
    clearChannels();
    addChannel(true, false, "u");
    Location sending(0, 0, 0, "S", false, false), receiving(1, 1, 0, "R", false, false);
    sending.resetChannelSets();
    receiving.resetChannelSets();
    sending.getUrgentChannels().add(1);
    receiving.getUrgentChannels().add(-1);
    EXPECT_TRUE(sending.getUrgentChannels().complements(receiving.getUrgentChannels()));
    EXPECT_TRUE(receiving.getUrgentChannels().complements(sending.getUrgentChannels()));
    clearChannels();
}

TEST(Location, TheInvariantsReadsBecomeLive) {
    class Reader : public TrivialExpression {
    public:
        // Reports reads of variables 3 and 40.
        Reader() { reads = {3, 40}; }
        void accept(ExpressionVisitor&) override {}
        int32_t evaluate(PublicState&) override { return 1; }
    };
    Location l(0, 0, 0, "L", false, false);
    l.setInvariant(ExpressionRef(new Reader), "x <= 3");
    EXPECT_EQ(l.getInvariantText(), "x <= 3");
    EXPECT_EQ(l.getLiveVariables(), (VariableSet{3, 40}));
    uint32_t bits[2] = {0xffffffffu, 0xffffffffu};
    // getReadVariables overwrites the given words: variable 3 sets bit 3 of word 0, and 40 sets
    // bit 8 of word 1 (40 = 32 + 8).
    l.getReadVariables(bits, 2);
    EXPECT_EQ(bits[0], 1u << 3);
    EXPECT_EQ(bits[1], 1u << 8);
    // Adding an id that is already live reports no change. Adding 5, 6 and 7 except 6 reports a
    // change and sets bits 5 and 7.
    EXPECT_FALSE(l.addReadVariables({3}, bits));
    EXPECT_TRUE(l.addReadVariablesExcept({5, 6, 7}, {6}, bits));
    EXPECT_EQ(l.getLiveVariables(), (VariableSet{3, 5, 7, 40}));
    EXPECT_EQ(bits[0], (1u << 3) | (1u << 5) | (1u << 7));
}

TEST(Location, ActiveClocksAreThoseWithABound) {
    Location l(0, 0, 0, "L", false, false);
    l.getExtrapolation().raiseUpperBound(2, 5);
    base::ObjectRef<ClockVariable> x(new ClockVariable("x", 1, 0.0));
    base::ObjectRef<ClockVariable> y(new ClockVariable("y", 2, 0.0));
    x->setHybrid(true);
    std::vector<Variable*> clocks = {nullptr, x.get(), y.get()};
    // Clock 0 is active because a new collector bounds it at 0, and clock 2 is active through its
    // upper bound 5. Hybrid clock x (index 1) has no bound, so the check passes.
    l.checkHybridClocks(3, clocks, "P");
    ASSERT_TRUE(l.getActiveClocks().has_value());
    EXPECT_EQ((*l.getActiveClocks())[0], (1u << 0) | (1u << 2));

    // Any lower bound, even 0, makes x active, and the check then throws with a message naming the
    // clock and the process.
    l.getExtrapolation().raiseLowerBound(1, 0);
    try {
        l.checkHybridClocks(3, clocks, "P");
        FAIL();
    } catch (const RuntimeException& e) {
        EXPECT_STREQ(e.what(), "Hybrid clock x should not be active in P");
    }
}

TEST(Location, StatisticsCountAndReset) {
    Location l(0, 0, 0, "L", false, false);
    l.countEntry();
    l.countEntry();
    l.addTimeSpent(1.5);
    EXPECT_EQ(l.getEntered(), 2);
    EXPECT_DOUBLE_EQ(l.getTimeSpent(), 1.5);
    l.resetStatistics();
    EXPECT_EQ(l.getEntered(), 0);
    EXPECT_DOUBLE_EQ(l.getTimeSpent(), 0.0);
}

}  // namespace

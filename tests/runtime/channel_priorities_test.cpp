/*
 * Tests two channel registries. The channel table is global: it numbers channels from 1 and counts
 * the urgent ones. ChannelPriorities is a bit relation over indices 0 to n, where 0 is the default
 * level; each declaration sets a "higher outranks lower" bit. Checking closes the relation
 * transitively and fails with a message when a channel outranks itself. closePriorities takes
 * flags of which indices were mentioned, and isTotal is examined after closing.
 */
#include "runtime/channel_priorities.h"
#include "runtime/channel_table.h"

#include <gtest/gtest.h>

namespace {

TEST(ChannelTable, NumbersChannelsFromOneAndCountsUrgentOnes) {
    // The table is global, so it is cleared before and after the test to leave no channels behind
    // for others.
    clearChannels();
    EXPECT_EQ(addChannel(false, false, "a"), 1);
    EXPECT_EQ(addChannel(true, false, "b"), 2);
    // The first flag marks urgent (b and c give the count of 2) and the second marks broadcast.
    EXPECT_EQ(addChannel(true, true, "c"), 3);
    EXPECT_EQ(getChannelCount(), 3);
    EXPECT_EQ(getUrgentChannelCount(), 2);
    const ChannelEntry& c = getChannel(3);
    EXPECT_EQ(c.id, 3);
    EXPECT_TRUE(c.urgent);
    EXPECT_TRUE(c.broadcast);
    EXPECT_EQ(c.name, "c");
    clearChannels();
    EXPECT_EQ(getChannelCount(), 0);
    EXPECT_EQ(getUrgentChannelCount(), 0);
    // Clearing restarts the numbering at 1.
    EXPECT_EQ(addChannel(false, false, "d"), 1);
    clearChannels();
}

// Channels a = 1, b = 2, c = 3 (and x, y unmentioned where used); 0 is the
// default level. "lower < higher" is setChannelPriority({higher}, {lower}).
class Priorities : public ::testing::Test {
protected:
    // The relation holds indices 0 to channels; index 70 of a 70-channel relation is valid below.
    explicit Priorities(int channels = 2) : relation(channels) {}
    void below(int32_t lower, int32_t higher) { relation.setChannelPriority({higher}, {lower}); }
    // The transitivity asserts after check() show that checking also closes the relation.
    bool check() { return relation.checkPriorities(message); }

    ChannelPriorities relation;
    std::string message;
};

TEST_F(Priorities, ASeparatorSetsOnlyTheHigherOverTheLowerBit) {
    below(1, 2);
    EXPECT_TRUE(relation.outranks(2, 1));
    EXPECT_FALSE(relation.outranks(1, 2));
    ASSERT_TRUE(check());
    EXPECT_FALSE(relation.isTotal()) << "the default level is related to neither channel";
}

TEST_F(Priorities, DefaultBelowTheLowestMakesTheOrderTotal) {
    below(1, 2);
    below(0, 1);
    ASSERT_TRUE(check());
    EXPECT_TRUE(relation.outranks(2, 0)) << "closure is transitive";
    EXPECT_TRUE(relation.isTotal());
}

TEST_F(Priorities, OppositeDeclarationsAreInconsistent) {
    below(2, 1);
    below(1, 2);
    EXPECT_FALSE(check());
    // 1 over 2 and 2 over 1 close into 1 outranking itself, and the message names channel 1 twice.
    EXPECT_EQ(message, "$Inconsistent_priorities_for_channels 1 $and 1");
    EXPECT_TRUE(relation.outranks(1, 1)) << "the relation keeps its closure";
}

class ThreeChannels : public Priorities {
protected:
    ThreeChannels() : Priorities(3) {}
};

TEST_F(ThreeChannels, ClosureIsTransitiveOverChains) {
    below(1, 2);
    below(2, 3);
    ASSERT_TRUE(check());
    EXPECT_TRUE(relation.outranks(3, 1));
    EXPECT_FALSE(relation.outranks(1, 3));
}

TEST_F(ThreeChannels, UnmentionedChannelsJoinTheDefaultLevelWhenItIsMentioned) {
    // default < a (= 1); channels 2 and 3 are never mentioned.
    below(0, 1);
    // The flags cover indices 0 to 3: only the default and channel 1 are mentioned. Because the
    // default is mentioned, 2 and 3 are placed on its level, below 1 and unordered among
    // themselves.
    relation.closePriorities({true, true, false, false});
    EXPECT_TRUE(relation.outranks(1, 2));
    EXPECT_TRUE(relation.outranks(1, 3));
    EXPECT_FALSE(relation.outranks(2, 3));
    EXPECT_FALSE(relation.outranks(3, 2));
    EXPECT_FALSE(relation.outranks(2, 0)) << "unmentioned channels sit on the default level";
    ASSERT_TRUE(check());
    EXPECT_TRUE(relation.isTotal()) << "2 and 3 share the default's level";
}

TEST_F(ThreeChannels, UnmentionedChannelsStayUnrelatedWithoutTheDefaultLevel) {
    below(1, 2);  // 3 is never mentioned, and the default level is not either
    ASSERT_TRUE(check());
    EXPECT_FALSE(relation.outranks(2, 3));
    EXPECT_FALSE(relation.outranks(3, 2));
    EXPECT_FALSE(relation.isTotal());
}

TEST(ChannelPriorities, ClosingNeedsTwoIndices) {
    // Zero channels leave only index 0; closing, checking and totality all succeed trivially.
    ChannelPriorities none(0);
    none.closePriorities({true});
    std::string message;
    EXPECT_TRUE(none.checkPriorities(message));
    EXPECT_TRUE(none.isTotal());
}

TEST(ChannelPriorities, RowsSpanSeveralWords) {
    ChannelPriorities wide(70);
    // Indices 1, 35 and 70 lie far apart, so the transitive step from 70 over 35 over 1 must carry
    // bits across words.
    wide.setChannelPriority({70}, {35});
    wide.setChannelPriority({35}, {1});
    std::string message;
    ASSERT_TRUE(wide.checkPriorities(message));
    EXPECT_TRUE(wide.outranks(70, 1));
    EXPECT_FALSE(wide.outranks(1, 70));
}

}  // namespace

// Element classes of the pipeline framework: connection, forwarding of the
// configuration calls through compound filters, ownership of members and
// adapters, the While fan-out and the observable filter.
#include "pipeline/buffer.h"
#include "pipeline/compound_filter.h"
#include "pipeline/connectable_collection.h"
#include "pipeline/observable_filter.h"
#include "pipeline/successor.h"
#include "pipeline/while_filter.h"
#include "pipeline_testing.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

using pipeline_testing::LoggingFilter;
using pipeline_testing::LoggingMember;
using pipeline_testing::RecordingSink;
using Log = std::vector<std::string>;

namespace {

// Two logging filters in a chain: put -> first -> second -> own sink.
class TwoStageFilter : public pipeline::CompoundFilter<int, int> {
public:
    // Members are added in the order first, second. The collection then calls them last-added
    // first, as the log in the compound test shows.
    explicit TwoStageFilter(Log& log) : log_(log) {
        // addMember takes ownership: the compound's destruction logs second.deleted, then
        // first.deleted.
        first_ = addMember(new LoggingFilter<int>("first", log));
        second_ = addMember(new LoggingFilter<int>("second", log));
    }
    // Items enter at the first member. second then forwards them to whatever sink the compound was
    // connected to.
    bool put(int* item) override { return first_->put(item); }

protected:
    // Runs after the members are initialised (the log shows connect after both initialise
    // entries), so sink_ already holds the sink given to connect.
    void connectMembers() override {
        log_.push_back("connect");
        first_->connect(second_);
        second_->connect(sink_);
    }

private:
    // Refers to the test's log, which must outlive this filter because the member destructors
    // write to it.
    Log& log_;
    LoggingFilter<int>* first_;
    LoggingFilter<int>* second_;
};

// A compound with no members, used to show that the configuration calls reach nothing and leave
// the connected sink in place.
class EmptyCompound : public pipeline::CompoundFilter<int, int> {
public:
    bool put(int*) override { return false; }
};

// The null add is dropped, so size counts two. setProperty, initialise and clear each reach b
// before a, and both members are deleted once, b first, when the collection leaves scope.
TEST(ConnectableCollection, CallsMembersLastAddedFirstAndDeletesEachOnce) {
    Log log;
    {
        pipeline::ConnectableCollection members;
        members.add(new LoggingMember("a", log));
        members.add(nullptr);
        members.add(new LoggingMember("b", log));
        EXPECT_EQ(members.size(), 2u);
        members.setProperty("k", nullptr);
        members.initialise();
        members.clear();
    }
    EXPECT_EQ(log, (Log{"b.k", "a.k", "b.initialise", "a.initialise", "b.clear", "a.clear", "b.deleted", "a.deleted"}));
}

TEST(CompoundFilter, InitialisesMembersThenConnectsThemAndForwardsEveryCall) {
    Log log;
    RecordingSink<int> out;
    {
        // The inner scope ends the compound's life before the log is checked, so the deletion
        // entries are included.
        TwoStageFilter compound(log);
        compound.connect(&out);
        compound.setProperty("any-key", nullptr);
        compound.initialise();
        int item = 7;
        // put travels first, then second, then out. out records the caller's own pointer, so the
        // item is handed along by address.
        EXPECT_TRUE(compound.put(&item));
        compound.clear();
        EXPECT_EQ(out.items(), std::vector<int>{7});
        EXPECT_EQ(out.pointers()[0], &item);
    }
    EXPECT_EQ(log, (Log{"second.any-key", "first.any-key", "second.initialise", "first.initialise", "connect",
                        "first.put", "second.put", "second.clear", "first.clear", "second.deleted", "first.deleted"}));
}

TEST(CompoundFilter, WithoutMembersForwardsAndConnectsNothing) {
    EmptyCompound compound;
    RecordingSink<int> out;
    compound.connect(&out);
    compound.setProperty("k", nullptr);
    compound.initialise();
    compound.clear();
    EXPECT_TRUE(compound.getMembers().empty());
    EXPECT_EQ(compound.getSink(), &out);
    EXPECT_TRUE(out.items().empty());
}

// Connecting twice replaces the sink: only b, the last one connected, receives the item.
// Connecting through the Generator base reference reaches the same filter.
TEST(AbstractFilter, KeepsTheLastSinkAndIsReachedThroughTheGenerator) {
    Log log;
    LoggingFilter<int> filter("f", log);
    RecordingSink<int> a, b;
    pipeline::Generator<int>& generator = filter;
    generator.connect(&a);
    generator.connect(&b);
    int item = 1;
    filter.put(&item);
    EXPECT_TRUE(a.items().empty());
    EXPECT_EQ(b.items(), std::vector<int>{1});
}

// Receiver of member-function adapters: records which member saw which item.
struct Receiver {
    std::vector<std::string> seen;
    bool answer = true;
    // first returns answer and second returns its negation, so put's result shows which adapter is
    // installed.
    bool first(int* item) {
        seen.push_back("first:" + std::to_string(*item));
        return answer;
    }
    bool second(int* item) {
        seen.push_back("second:" + std::to_string(*item));
        return !answer;
    }
};

// connectTo wraps a member function in an adapter that becomes the sink. A second connectTo
// installs a new adapter in its place, so put now returns false, the answer of second.
TEST(Generator, MemberAdapterReplacesTheEarlierOne) {
    Log log;
    LoggingFilter<int> filter("f", log);
    Receiver receiver;
    int item = 3;

    filter.connectTo(&receiver, &Receiver::first);
    pipeline::Sink<int>* firstAdapter = filter.getAdapter();
    ASSERT_NE(firstAdapter, nullptr);
    EXPECT_EQ(filter.getSink(), firstAdapter);
    EXPECT_TRUE(filter.put(&item));

    filter.connectTo(&receiver, &Receiver::second);
    ASSERT_NE(filter.getAdapter(), nullptr);
    EXPECT_EQ(filter.getSink(), filter.getAdapter());
    EXPECT_FALSE(filter.put(&item));
    EXPECT_EQ(receiver.seen, (std::vector<std::string>{"first:3", "second:3"}));
}

// answers creates one sink per entry, in connection order. offered lists how many items each sink
// is expected to see.
struct WhileCase {
    std::vector<bool> answers;
    bool result;
    std::vector<size_t> offered;  // how many items each sink saw
};

class WhileTest : public ::testing::TestWithParam<WhileCase> {};

TEST_P(WhileTest, OffersInConnectionOrderAndStopsAtTheFirstRefusal) {
    const WhileCase& c = GetParam();
    // std::deque keeps earlier sinks at their addresses while more are emplaced, which the
    // pointers passed to connect rely on.
    std::deque<RecordingSink<int>> sinks;
    pipeline::While<int> fan;
    for (bool answer : c.answers) {
        sinks.emplace_back(answer);
        fan.connect(&sinks.back());
    }
    int item = 5;
    EXPECT_EQ(fan.put(&item), c.result);
    for (size_t i = 0; i < sinks.size(); ++i) EXPECT_EQ(sinks[i].items().size(), c.offered[i]) << "sink " << i;
}

// Example: answers true, false, true give result false and counts 1, 1, 0, because the second sink
// refuses and the third is never offered. With no sinks, put returns true.
INSTANTIATE_TEST_SUITE_P(Cases, WhileTest,
                         ::testing::Values(WhileCase{{}, true, {}}, WhileCase{{true}, true, {1}},
                                           WhileCase{{true, true, true}, true, {1, 1, 1}},
                                           WhileCase{{true, false, true}, false, {1, 1, 0}},
                                           WhileCase{{false, true}, false, {1, 0}}));

// Observer whose before returns letThrough, and whose after records its argument and returns it,
// or its negation when flipResult is set.
class ScriptedObserver : public pipeline::ObservableFilter<int>::Observer {
public:
    ScriptedObserver(bool letThrough, bool flipResult) : letThrough_(letThrough), flipResult_(flipResult) {}
    bool before(int*) override {
        ++befores;
        return letThrough_;
    }
    bool after(bool result) override {
        afterArgument = result;
        return flipResult_ ? !result : result;
    }
    int befores = 0;
    // The value -1 marks that after was never called.
    int afterArgument = -1;

private:
    bool letThrough_;
    bool flipResult_;
};

struct ObserverCase {
    bool letThrough;
    bool flipResult;
    bool downstreamAnswer;
    bool result;
    size_t reached;
};

class ObservableFilterTest : public ::testing::TestWithParam<ObserverCase> {};

// When before refuses, the item never reaches out, after is not called, and put answers false.
// Otherwise after receives the downstream answer, and its return value becomes put's result.
TEST_P(ObservableFilterTest, BeforeGuardsThePutAndAfterDecidesItsAnswer) {
    const ObserverCase& c = GetParam();
    ScriptedObserver observer(c.letThrough, c.flipResult);
    RecordingSink<int> out(c.downstreamAnswer);
    pipeline::ObservableFilter<int> filter;
    filter.setObserver(&observer);
    filter.connect(&out);
    int item = 9;
    EXPECT_EQ(filter.put(&item), c.result);
    EXPECT_EQ(out.items().size(), c.reached);
    EXPECT_EQ(observer.befores, 1);
    EXPECT_EQ(observer.afterArgument, c.letThrough ? int(c.downstreamAnswer) : -1);
}

// Example, last row: before lets the item through, the sink refuses, and after flips false to
// true.
INSTANTIATE_TEST_SUITE_P(Cases, ObservableFilterTest,
                         ::testing::Values(ObserverCase{false, false, true, false, 0},
                                           ObserverCase{true, false, true, true, 1},
                                           ObserverCase{true, false, false, false, 1},
                                           ObserverCase{true, true, true, false, 1},
                                           ObserverCase{true, true, false, true, 1}));

// With no observer, or with the base Observer, put passes the sink's answer straight through:
// false first, then true once the answer is changed. Both items arrive at the sink.
TEST(ObservableFilter, BaseObserverAndNoObserverPassThrough) {
    RecordingSink<int> out(false);
    pipeline::ObservableFilter<int> filter;
    filter.connect(&out);
    int item = 1;
    EXPECT_FALSE(filter.put(&item));
    pipeline::ObservableFilter<int>::Observer plain;
    filter.setObserver(&plain);
    out.setAnswer(true);
    EXPECT_TRUE(filter.put(&item));
    EXPECT_EQ(out.items().size(), 2u);
}

// A bounded first-in first-out buffer, to show a Buffer is a sink and a source.
class IntQueue : public pipeline::Buffer<int, int> {
public:
    bool put(int* item) override {
        items_.push_back(*item);
        return true;
    }
    // On an empty queue, get returns false without writing item; the test checks this by seeding
    // out with -7.
    bool get(int& item) override {
        if (items_.empty()) return false;
        item = items_.front();
        items_.pop_front();
        return true;
    }
    uint32_t size() override { return static_cast<uint32_t>(items_.size()); }

private:
    std::deque<int> items_;
};

TEST(Buffer, GetLeavesTheItemAloneWhenEmpty) {
    IntQueue queue;
    int in = 4, out = -1;
    queue.put(&in);
    EXPECT_EQ(queue.size(), 1u);
    EXPECT_TRUE(queue.get(out));
    EXPECT_EQ(out, 4);
    out = -7;
    EXPECT_FALSE(queue.get(out));
    EXPECT_EQ(out, -7);
    // Reaching Connectable through the Sink base and through the Source base must give the same
    // address, so a Buffer holds a single shared Connectable subobject.
    pipeline::Connectable& asConnectable = static_cast<pipeline::Sink<int>&>(queue);
    EXPECT_EQ(&asConnectable, &static_cast<pipeline::Connectable&>(static_cast<pipeline::Source<int>&>(queue)));
}

// A fresh Successor has no state, holds the shared empty transition (which hasNoEdge accepts), and
// has no attachment.
TEST(Successor, StartsWithTheEmptyTransitionAndNoAttachment) {
    Successor successor;
    EXPECT_EQ(successor.state, nullptr);
    EXPECT_EQ(successor.transition, kEmptyTransition);
    EXPECT_TRUE(hasNoEdge(successor.transition));
    EXPECT_FALSE(successor.attachment);
    // A null-terminated array whose first entry is non-null counts as having an edge.
    const Edge* one[2] = {reinterpret_cast<const Edge*>(&successor), nullptr};
    EXPECT_FALSE(hasNoEdge(one));
}

}  // namespace

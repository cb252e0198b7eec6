// Search orders: the order in which elements leave queues, stacks and
// priority orders, against a small reference where randomised.
#include "explore/search_order.h"

#include "runtime/runtime_errors.h"
#include "runtime/symbolic_state.h"
#include "runtime/system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace keys = pipeline::keys;

namespace {

// The priority of a state in these tests is its tag word.
int32_t tagPriority(SymbolicState* state) { return state->tag; }
// The negated priority reverses the order, so larger tags leave first.
int32_t negatedTag(SymbolicState* state) { return -state->tag; }

// Element values are characters; states are made per priority.
class SearchOrderTest : public ::testing::Test {
protected:
    // Each call makes a fresh state that the fixture owns until the test ends, so a state outlives
    // the order that holds it. Two calls with the same priority give two distinct states.
    SymbolicState* stateOf(int32_t priority) {
        states_.push_back(std::make_unique<SymbolicState>(&system_));
        states_.back()->tag = priority;
        return states_.back().get();
    }

    // Takes elements with get until it answers false and returns them in the order they left. The
    // order's size must then be zero.
    static std::string drain(StateOrder<char>& order) {
        std::string out;
        char c;
        while (order.get(c)) out += c;
        EXPECT_EQ(order.size(), 0);
        return out;
    }

    // Builds an order of the priority kind through the factory and gives it a priority function.
    // Without a function, put throws Bug, as PriorityOrderWithoutFunctionIsABug shows.
    static std::unique_ptr<StateOrder<char>> priorityOrder(pipeline::StateFunction f = tagPriority) {
        std::unique_ptr<StateOrder<char>> order(makeStateOrder<char>(int32_t(StateOrderKind::Priority)));
        pipeline::send<keys::kPriorityFunction>(*order, f);
        return order;
    }

    // Every SymbolicState is constructed against this system.
    System system_;
    // Declared after system_, so these states are destroyed before the system they point to.
    std::vector<std::unique_ptr<SymbolicState>> states_;
};

struct Step {
    char op;  // 'p' put (priority, element), 'g' get (expected element, or '-' for none)
    int32_t priority;
    char element;
};

// kind is passed to makeStateOrder as it stands: 0 is a queue, 1 a stack and 2 a priority order,
// as OnlyTheThreeKindsMakeAnOrder checks.
struct OrderCase {
    const char* title;
    int32_t kind;
    std::vector<Step> steps;
};

class OrderCaseTest : public SearchOrderTest, public ::testing::WithParamInterface<OrderCase> {};

// held counts the elements that should still wait, and size is compared against it after every
// step. A 'g' step with '-' expects get to answer false and leave got at '?'.
TEST_P(OrderCaseTest, HandsOutInItsOrder) {
    const OrderCase& c = GetParam();
    std::unique_ptr<StateOrder<char>> order(makeStateOrder<char>(c.kind));
    ASSERT_NE(order, nullptr);
    // Queue and stack cases get the function too; their expected orders ignore the priorities,
    // which are all 0.
    pipeline::send<keys::kPriorityFunction>(*order, tagPriority);
    int32_t held = 0;
    for (const Step& s : c.steps) {
        if (s.op == 'p') {
            order->put(stateOf(s.priority), s.element);
            ++held;
        } else {
            char got = '?';
            bool taken = order->get(got);
            EXPECT_EQ(taken, s.element != '-') << c.title;
            EXPECT_EQ(got, taken ? s.element : '?') << c.title;
            if (taken) --held;
        }
        EXPECT_EQ(order->size(), held) << c.title;
    }
}

// Worked case for the priority order: puts a(5), b(2), c(5), d(2) make class 2 hold d before b and
// class 5 hold c before a, giving d, b, c, a. The smallest int32 is written -2147483647 - 1
// because the literal 2147483648 does not fit in an int. In the last case, class 1 empties after a
// leaves, yet c later put at 1 still leaves before b(7), and e(4) leaves before b and d.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrderCaseTest,
    ::testing::Values(
        OrderCase{
            "queue",
            0,
            {{'p', 0, '1'}, {'p', 0, '2'}, {'p', 0, '3'}, {'g', 0, '1'}, {'g', 0, '2'}, {'g', 0, '3'}, {'g', 0, '-'}}},
        OrderCase{
            "stack",
            1,
            {{'p', 0, '1'}, {'p', 0, '2'}, {'p', 0, '3'}, {'g', 0, '3'}, {'g', 0, '2'}, {'g', 0, '1'}, {'g', 0, '-'}}},
        OrderCase{"empty orders", 0, {{'g', 0, '-'}}}, OrderCase{"empty stack", 1, {{'g', 0, '-'}}},
        OrderCase{"empty priority order", 2, {{'g', 0, '-'}}},
        OrderCase{"queue interleaved",
                  0,
                  {{'p', 0, 'a'}, {'p', 0, 'b'}, {'g', 0, 'a'}, {'p', 0, 'c'}, {'g', 0, 'b'}, {'g', 0, 'c'}}},
        OrderCase{"priority: smallest first, last put first within a class",
                  2,
                  {{'p', 5, 'a'},
                   {'p', 2, 'b'},
                   {'p', 5, 'c'},
                   {'p', 2, 'd'},
                   {'g', 0, 'd'},
                   {'g', 0, 'b'},
                   {'g', 0, 'c'},
                   {'g', 0, 'a'},
                   {'g', 0, '-'}}},
        OrderCase{"priority: negative before positive",
                  2,
                  {{'p', 3, 'a'},
                   {'p', -4, 'b'},
                   {'p', 0, 'c'},
                   {'p', -2147483647 - 1, 'd'},
                   {'g', 0, 'd'},
                   {'g', 0, 'b'},
                   {'g', 0, 'c'},
                   {'g', 0, 'a'}}},
        OrderCase{"priority: an emptied class is made anew",
                  2,
                  {{'p', 1, 'a'},
                   {'p', 7, 'b'},
                   {'g', 0, 'a'},
                   {'p', 1, 'c'},
                   {'p', 9, 'd'},
                   {'g', 0, 'c'},
                   {'p', 4, 'e'},
                   {'g', 0, 'e'},
                   {'g', 0, 'b'},
                   {'g', 0, 'd'}}}));

TEST(StateOrderKinds, OnlyTheThreeKindsMakeAnOrder) {
    // Kinds outside 0..2 make no order: -1, 3 and 5 all give null.
    for (int32_t kind : {-1, 3, 5}) EXPECT_EQ(makeStateOrder<char>(kind), nullptr) << kind;
    std::unique_ptr<StateOrder<char>> queue(makeStateOrder<char>(0));
    std::unique_ptr<StateOrder<char>> stack(makeStateOrder<char>(1));
    std::unique_ptr<StateOrder<char>> priority(makeStateOrder<char>(2));
    EXPECT_NE(dynamic_cast<QueueOrder<char>*>(queue.get()), nullptr);
    EXPECT_NE(dynamic_cast<StackOrder<char>*>(stack.get()), nullptr);
    EXPECT_NE(dynamic_cast<PriorityOrder<char>*>(priority.get()), nullptr);
}

// For each kind, a failed get must not write its argument, both before anything was put and after
// the order was emptied again.
TEST_F(SearchOrderTest, GetOnAnEmptyOrderLeavesTheElementAlone) {
    for (int32_t kind : {0, 1, 2}) {
        std::unique_ptr<StateOrder<char>> order(makeStateOrder<char>(kind));
        pipeline::send<keys::kPriorityFunction>(*order, tagPriority);
        char c = 'x';
        EXPECT_FALSE(order->get(c));
        EXPECT_EQ(c, 'x');
        order->put(stateOf(1), 'y');
        EXPECT_TRUE(order->get(c));
        EXPECT_EQ(c, 'y');
        c = 'z';
        EXPECT_FALSE(order->get(c));
        EXPECT_EQ(c, 'z');
        EXPECT_EQ(order->size(), 0);
    }
}

// Large runs cross the growth of the ring many times, with the head in the
// middle of the array; a std::deque is the reference.
TEST_F(SearchOrderTest, LongInterleavedRunsMatchAReferenceDeque) {
    // Only the queue (0) and stack (1) are run here, and put is given null states with no priority
    // function sent.
    for (int32_t kind : {0, 1}) {
        std::unique_ptr<StateOrder<char>> order(makeStateOrder<char>(kind));
        std::deque<char> reference;
        // The fixed seed makes the run repeatable. lrand48() % 3 != 0 puts on about two steps in
        // three, so the order keeps growing while gets move its head.
        srand48(7);
        for (int i = 0; i < 20000; ++i) {
            if (lrand48() % 3 != 0) {
                char c = char('a' + lrand48() % 26);
                order->put(nullptr, c);
                reference.push_back(c);
            } else {
                char got = '?';
                bool taken = order->get(got);
                ASSERT_EQ(taken, !reference.empty());
                // An empty get is checked against the reference above and then skips the size
                // check.
                if (!taken) continue;
                // A queue answers the oldest element, the reference's front; a stack answers the
                // newest, its back.
                char expected = kind == 0 ? reference.front() : reference.back();
                if (kind == 0) reference.pop_front();
                else
                    reference.pop_back();
                ASSERT_EQ(got, expected) << "step " << i;
            }
            ASSERT_EQ(order->size(), int32_t(reference.size()));
        }
    }
}

// Any non-null pointer turns randomisation on, even one pointing to 0, and null turns it off.
TEST_F(SearchOrderTest, RandomisationIsSwitchedByPresenceNotByTheValue) {
    PriorityOrder<char> order;
    int32_t zero = 0;
    EXPECT_FALSE(order.isRandomised());
    pipeline::send<keys::kRandomise>(order, &zero);
    EXPECT_TRUE(order.isRandomised());
    pipeline::send<keys::kRandomise>(order, nullptr);
    EXPECT_FALSE(order.isRandomised());
}

// With randomisation each put goes to the back of its class when lrand48 is
// odd, to the front when even: replaying the same seed predicts the order.
TEST_F(SearchOrderTest, RandomisedTiesFollowTheParityOfLrand48) {
    // Elements a to h get priority 2 and i to p priority 1, so all of the priority-1 class leaves
    // before the priority-2 class.
    std::unique_ptr<StateOrder<char>> order = priorityOrder();
    int32_t on = 1;
    pipeline::send<keys::kRandomise>(*order, &on);
    const std::string elements = "abcdefghijklmnop";
    srand48(12345);
    for (char c : elements) order->put(stateOf(c < 'i' ? 2 : 1), c);

    // Reseeding replays the same lrand48 values. The prediction holds only if each put draws
    // exactly one value and nothing else draws between them.
    srand48(12345);
    std::deque<char> low, high;  // reference classes of priority 1 and 2
    for (char c : elements) {
        std::deque<char>& cls = c < 'i' ? high : low;
        if ((lrand48() & 1) != 0) cls.push_back(c);
        else
            cls.push_front(c);
    }
    std::string expected(low.begin(), low.end());
    expected.append(high.begin(), high.end());
    EXPECT_EQ(drain(*order), expected);
}

// The clone is an empty priority order that keeps the original's function and randomisation flag.
// The original keeps its 'a'.
TEST_F(SearchOrderTest, EmptyCloneKeepsFunctionAndRandomisation) {
    std::unique_ptr<StateOrder<char>> order = priorityOrder(negatedTag);
    int32_t on = 1;
    pipeline::send<keys::kRandomise>(*order, &on);
    order->put(stateOf(1), 'a');
    std::unique_ptr<StateOrder<char>> clone(order->cloneEmpty());
    auto* priorityClone = dynamic_cast<PriorityOrder<char>*>(clone.get());
    ASSERT_NE(priorityClone, nullptr);
    EXPECT_EQ(clone->size(), 0);
    EXPECT_TRUE(priorityClone->isRandomised());
    EXPECT_EQ(priorityClone->getPriorityFunction(), &negatedTag);
    // With randomisation off on the clone, tags 1 and 5 become priorities -1 and -5. -5 is
    // smaller, so y leaves before x.
    pipeline::send<keys::kRandomise>(*clone, nullptr);
    clone->put(stateOf(1), 'x');
    clone->put(stateOf(5), 'y');
    EXPECT_EQ(drain(*clone), "yx");  // larger tags leave first under the negated function
    EXPECT_EQ(order->size(), 1);
}

// The queue holds 'a' when it is cloned, yet its clone starts with size 0.
TEST_F(SearchOrderTest, EmptyClonesOfQueueAndStackAreOfTheirClass) {
    QueueOrder<char> queue;
    StackOrder<char> stack;
    queue.put(nullptr, 'a');
    std::unique_ptr<StateOrder<char>> q(queue.cloneEmpty());
    std::unique_ptr<StateOrder<char>> s(stack.cloneEmpty());
    EXPECT_NE(dynamic_cast<QueueOrder<char>*>(q.get()), nullptr);
    EXPECT_NE(dynamic_cast<StackOrder<char>*>(s.get()), nullptr);
    EXPECT_EQ(q->size(), 0);
}

TEST_F(SearchOrderTest, OtherKeysAreIgnored) {
    std::unique_ptr<StateOrder<char>> order = priorityOrder();
    // Same text as the key but at another address: the test expects this setProperty not to
    // replace the function, so the order stays ascending.
    std::string copy = keys::kPriorityFunction;
    order->setProperty(copy.c_str(), reinterpret_cast<void*>(&negatedTag));
    int32_t on = 1;
    // kStateOrder sent to a priority order must not change how it orders.
    order->setProperty(keys::kStateOrder, &on);
    order->put(stateOf(1), 'a');
    order->put(stateOf(2), 'b');
    EXPECT_EQ(drain(*order), "ab");
}

TEST_F(SearchOrderTest, PriorityOrderWithoutFunctionIsABug) {
    PriorityOrder<char> order;
    // The failing put must leave nothing behind, so size stays 0.
    EXPECT_THROW(order.put(stateOf(1), 'a'), Bug);
    EXPECT_EQ(order.size(), 0);
}

// Three-word records copied by value, the element of the bit-state list.
struct Record {
    uint32_t words[3];
};

// Puts at priority 4 and then 3, so the later copy, with words[0] changed to 9, leaves first. The
// earlier element still reads 1, which shows put stored a copy and not r itself.
TEST_F(SearchOrderTest, RecordElementsAreCopiedByValue) {
    std::unique_ptr<StateOrder<Record>> order(makeStateOrder<Record>(2));
    pipeline::send<keys::kPriorityFunction>(*order, tagPriority);
    Record r{{1, 2, 3}};
    order->put(stateOf(4), r);
    r.words[0] = 9;
    order->put(stateOf(3), r);
    Record out{};
    ASSERT_TRUE(order->get(out));
    EXPECT_EQ(out.words[0], 9u);
    ASSERT_TRUE(order->get(out));
    EXPECT_EQ(out.words[0], 1u);
    EXPECT_EQ(out.words[2], 3u);
}

// A priority order against a reference of its definition over many priorities.
TEST_F(SearchOrderTest, PriorityOrderMatchesAReferenceOnARandomRun) {
    // The reference is a vector of (priority, class) pairs kept sorted by priority. A class is a
    // deque where the last put is at the front.
    std::unique_ptr<StateOrder<char>> order = priorityOrder();
    std::vector<std::pair<int32_t, std::deque<char>>> reference;  // sorted by priority
    srand48(99);
    for (int i = 0; i < 5000; ++i) {
        // Puts on three steps in five, with priorities in -10..10 and elements 'A' to 'A'+49.
        if (lrand48() % 5 < 3) {
            int32_t p = int32_t(lrand48() % 21) - 10;
            char c = char('A' + lrand48() % 50);
            order->put(stateOf(p), c);
            // lower_bound finds the first class at or above p; a new class is inserted there when
            // none has priority p.
            auto it = std::lower_bound(reference.begin(), reference.end(), p,
                                       [](const auto& cls, int32_t q) { return cls.first < q; });
            if (it == reference.end() || it->first != p) it = reference.insert(it, {p, {}});
            it->second.push_front(c);
        } else {
            char got = '?';
            bool taken = order->get(got);
            ASSERT_EQ(taken, !reference.empty());
            if (!taken) continue;
            // A get must answer the front of the lowest class; a class that empties is erased, so
            // a later put at its priority makes it anew.
            ASSERT_EQ(got, reference.front().second.front()) << "step " << i;
            reference.front().second.pop_front();
            if (reference.front().second.empty()) reference.erase(reference.begin());
        }
    }
}

}  // namespace

// The waiting stack of the liveness checker: last in, first out, without
// markers and attachments; emptied only by clearStack.
#include "filter_testing.h"

#include "explore/statistics_collector.h"
#include "explore/waiting_stack.h"
#include "runtime/intern_table.h"
#include "runtime/runtime_errors.h"

#include <gtest/gtest.h>

namespace {

// One process with edges ab and ba between a and b gives the stack real transitions to hold.
struct StackModel : FilterModel {
    StackModel() {
        Process* p = addProcess("P", {"a", "b"});
        ab = internal(p, "a", "b", "ab");
        ba = internal(p, "b", "a", "ba");
        finish();
    }
    Edge* ab;
    Edge* ba;
};

TEST(WaitingStack, LastInFirstOutWithoutMarkersOrAttachments) {
    StackModel m;
    WaitingStack stack;
    SymbolicState* a = m.initial();
    SymbolicState* b = m.initial();
    const Edge* first[] = {m.ab, nullptr};
    const Edge* second[] = {m.ba, nullptr};
    // A successor with kEmptyTransition is a marker: put accepts it but stores nothing.
    Successor marker(a, kEmptyTransition);
    EXPECT_TRUE(stack.put(&marker));
    EXPECT_EQ(stack.size(), 0u);
    Successor pa(a, first, ExpressionRef(new VarEquals(m.system->addStateVariable("v", 0, 1, 0, false), 1)));
    EXPECT_TRUE(stack.put(&pa));
    Successor pb(b, second);
    EXPECT_TRUE(stack.put(&pb));
    EXPECT_EQ(stack.size(), 2u);
    stack.clear();  // the pipeline's clear keeps the entries
    EXPECT_EQ(stack.size(), 2u);
    Successor out;
    // A non-empty attachment goes into out first, so the checks below show that get clears it.
    out.attachment = pa.attachment;
    ASSERT_TRUE(stack.get(out));
    EXPECT_EQ(out.state, b);
    EXPECT_EQ(m.text(out.transition), "ba");
    // The transition handed back is the interned form of the edge list.
    EXPECT_EQ(out.transition, intern(static_cast<Transition>(second)));
    EXPECT_FALSE(out.attachment);
    ASSERT_TRUE(stack.get(out));
    EXPECT_EQ(out.state, a);
    EXPECT_EQ(m.text(out.transition), "ab");
    EXPECT_FALSE(out.attachment);
    EXPECT_FALSE(stack.get(out));
    a->release();
    b->release();
}

TEST(WaitingStack, ClearStackEmptiesAndStatisticsCountEntries) {
    StackModel m;
    WaitingStack stack;
    base::ObjectRef<DefaultStatisticsCollector> collector(new DefaultStatisticsCollector());
    // Sending the collector registers the stack's statistics, among them Load.
    pipeline::send<pipeline::keys::kStatistics>(stack, collector.get());
    const Edge* t[] = {m.ab, nullptr};
    SymbolicState* s = m.initial();
    for (int i = 0; i < 3; ++i) {
        Successor p(s, t);
        stack.put(&p);
    }
    const StatisticDescriptor* load = collector->find("Load");
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->group, "Waiting stack");
    // Load counts the three entries put above.
    EXPECT_EQ(load->provider->statistic(load->id), 3);
    // Id 1 is not a statistic of the stack and throws Bug.
    EXPECT_THROW(stack.statistic(1), Bug);
    stack.clearStack();
    EXPECT_EQ(stack.size(), 0u);
    Successor out;
    EXPECT_FALSE(stack.get(out));
    Successor none(s, nullptr);
    // A null transition is rejected with Bug, unlike the marker's kEmptyTransition.
    EXPECT_THROW(stack.put(&none), Bug);
    s->release();
}

}  // namespace

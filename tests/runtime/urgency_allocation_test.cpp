// The urgency test of the delay filter runs for every explored state: it must
// not allocate. Global operator new counts its calls while a test watches
// (malloc-backed, so the inlined new/delete pairs of this file are no mismatch).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include "plain_discrete_state.h"
#include "test_model.h"

#include "runtime/discrete_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {

bool gCounting = false;
long gAllocations = 0;

}  // namespace

void* operator new(std::size_t size) {
    if (gCounting) ++gAllocations;
    if (void* p = std::malloc(size != 0 ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(UrgencyAllocation, UrgentSyncTestAllocatesNothing) {
    TestModel m;
    addChannel(true, false, "hurry");
    Process* p = m.addProcess("P", {"a"});
    Process* q = m.addProcess("Q", {"a"});
    Process* r = m.addProcess("R", {"a"});
    m.edge(p, "a", "a")->setSync(ExpressionRef(new SyncValue(1)), {1}, "hurry!");
    m.edge(q, "a", "a")->setSync(ExpressionRef(new SyncValue(1)), {1}, "hurry!");
    m.edge(r, "a", "a")->setSync(ExpressionRef(new SyncValue(1)), {1}, "hurry!");  // no receiver
    m.finish();
    PlainDiscrete s(m.system.get());
    for (int32_t i = 0; i < 3; ++i) s.setLocation(i, m.system->getProcess(i)->getInitialLocation());
    gAllocations = 0;
    gCounting = true;
    bool enabled = false;
    for (int round = 0; round < 100; ++round) enabled = enabled || s.isUrgentSyncEnabled(-1, nullptr);
    const bool delays = s.canDelay(nullptr);
    gCounting = false;
    EXPECT_FALSE(enabled);
    EXPECT_TRUE(delays);
    EXPECT_EQ(gAllocations, 0);
}

}  // namespace

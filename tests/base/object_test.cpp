/*
 * Tests intrusive reference counting: an object starts at count zero, each ObjectRef holding it
 * adds one, and dropping the last one calls destroy(), which deletes it. Probe and SecondBase
 * record destructor runs and destroy() calls through int pointers owned by each test.
 */
#include "base/object.h"

#include <gtest/gtest.h>

namespace {

struct Probe : base::Object {
    explicit Probe(int* destroyed) : destroyed_(destroyed) {}
    ~Probe() override { ++*destroyed_; }
    int* destroyed_;
};

struct OtherBase {
    virtual ~OtherBase() = default;
    int payload = 7;
};

// base::Object is the second base here, so releases go through a base adjustment.
struct SecondBase : OtherBase, base::Object {
    explicit SecondBase(int* destroyed, int* destroyCalls) : destroyed_(destroyed), calls_(destroyCalls) {}
    ~SecondBase() override { ++*destroyed_; }
    // Counting calls here shows that a release through the base::Object pointer still reaches this
    // override.
    void destroy() override {
        ++*calls_;
        base::Object::destroy();
    }
    int* destroyed_;
    int* calls_;
};

TEST(ObjectRef, NullHandlesAreHarmless) {
    base::ObjectRef<Probe> h;
    EXPECT_FALSE(h);
    h.reset();
    EXPECT_EQ(h.get(), nullptr);
}

TEST(ObjectRef, CountsStartAtZeroAndLastReleaseDestroys) {
    int destroyed = 0;
    auto* p = new Probe(&destroyed);
    EXPECT_EQ(p->getReferenceCount(), 0);
    {
        base::ObjectRef<Probe> a(p);
        EXPECT_EQ(p->getReferenceCount(), 1);
        base::ObjectRef<Probe> b(a);
        EXPECT_EQ(p->getReferenceCount(), 2);
        b.reset();
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(ObjectRef, UntakenObjectIsNeverDestroyed) {
    int destroyed = 0;
    {
        // An object never held by an ObjectRef keeps count 0 and is destroyed only by its own
        // scope.
        Probe local(&destroyed);
        EXPECT_EQ(local.getReferenceCount(), 0);
    }
    EXPECT_EQ(destroyed, 1);  // only by its own scope
}

TEST(ObjectRef, SelfAssignmentKeepsObject) {
    int destroyed = 0;
    base::ObjectRef<Probe> a(new Probe(&destroyed));
    base::ObjectRef<Probe>& alias = a;
    a = alias;
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(a->getReferenceCount(), 1);
}

TEST(ObjectRef, AssigningReleasesTheOldObject) {
    int destroyedA = 0, destroyedB = 0;
    base::ObjectRef<Probe> a(new Probe(&destroyedA));
    base::ObjectRef<Probe> b(new Probe(&destroyedB));
    a = b;
    EXPECT_EQ(destroyedA, 1);
    EXPECT_EQ(destroyedB, 0);
    EXPECT_EQ(b->getReferenceCount(), 2);
}

TEST(ObjectRef, SecondBaseObjectIsDestroyedWhole) {
    int destroyed = 0, calls = 0;
    {
        base::ObjectRef<SecondBase> h(new SecondBase(&destroyed, &calls));
        // asBase is built from the raw pointer and shares the same count, so resetting h leaves it
        // at 1 and destroy() is not yet called.
        base::ObjectRef<base::Object> asBase(h.get());
        h.reset();
        EXPECT_EQ(calls, 0);
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(destroyed, 1);
}

}  // namespace

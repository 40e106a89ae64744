/*
 * Exercises shared ownership through counts kept in the objects themselves, and the list and the
 * pool that rely on it. The probes tally their destruction in a counter that belongs to the test,
 * so it has to outlive them.
 */
#include "kwb/base/ref_count.hpp"

#include <gtest/gtest.h>

#include "kwb/base/linked_list.hpp"
#include "kwb/base/object_pool.hpp"

namespace kwb {
namespace {

struct Probe : CListMember<Probe> {
    explicit Probe(int& counter) : destructions(&counter) {}
    ~Probe() override {
        // Takes and drops a reference during destruction. The count returning to zero must not
        // destroy the object a second time.
        const CRefCount<Probe> again(this);
        ++*destructions;
    }
    int* destructions;
};

TEST(RefCount, DestroysOnceWithTheLastHolder) {
    int destructions = 0;
    CRefCount<Probe> first = MakeRef<Probe>(destructions);
    first = *&first;
    // A holder made from the raw pointer joins the same count, and the last release then goes
    // through a const base type.
    CRefCount<const CRefCountNumber> adopted = first.Get();
    first.Reset();
    EXPECT_EQ(destructions, 0);
    adopted = nullptr;
    EXPECT_EQ(destructions, 1);
}

TEST(RefCount, ACopyOfAnObjectHasItsOwnCount) {
    int destructions = 0;
    const CRefCount<Probe> original = MakeRef<Probe>(destructions);
    // The temporary copy dies with this statement. Had it inherited the count of the original, it
    // would survive.
    MakeRef<Probe>(*original);
    EXPECT_EQ(destructions, 1);
}

TEST(LinkedList, KeepsOrderAndRemovesOnlyItsOwnMembers) {
    int destructions = 0;
    const auto a = MakeRef<Probe>(destructions), b = MakeRef<Probe>(destructions), c = MakeRef<Probe>(destructions);
    CMTLinkedList<Probe> list, other;
    list.PushBack(b);
    list.PushBack(c);
    list.PushFront(a);

    EXPECT_FALSE(other.Remove(*b));
    EXPECT_EQ(list.Remove(*b), b);
    EXPECT_FALSE(list.Remove(*b));
    EXPECT_EQ(list.PopFront(), a);
    EXPECT_EQ(list.PopBack(), c);
    EXPECT_FALSE(list.PopFront());

    list.PushBack(MakeRef<Probe>(destructions));
    EXPECT_EQ(destructions, 0);
    list.Clear();
    EXPECT_EQ(destructions, 1);
}

struct Pooled : CRefCountPooledObject {
    void Clear() { ++reuses; }
    int reuses = 0;
};

TEST(ObjectPool, ReusesClearedObjectsUpToItsCapacity) {
    // With room for one object, the pool can hand back just one of the two released below, so the
    // other Acquire has to create a new one.
    CObjectPool<Pooled> pool(1);
    CSmartPtr<Pooled> first = pool.Acquire(), second = pool.Acquire();
    first = second = nullptr;

    first = pool.Acquire();
    second = pool.Acquire();
    EXPECT_EQ(first->reuses, 1);
    EXPECT_EQ(second->reuses, 0);
}

}  // namespace
}  // namespace kwb

/*
 * Checks when reference-counted objects are destroyed and how transforms and rectangles compute
 * their results. The ownership tests create Probe objects under an AutoreleasePool or a RefPtr,
 * then compare live and reference counts around the moment a holder lets go. The live count is
 * static, so the fixture resets it before each of those tests. The transform and rectangle tests
 * share no state.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine2d/base/AffineTransform.h"
#include "engine2d/base/AutoreleasePool.h"
#include "engine2d/base/RefPtr.h"

namespace {

using namespace engine2d;

// Counts the live instances so tests can see exactly when an object goes.
class Probe : public Ref {
public:
    static Probe* create() { return autoreleased(new Probe(), true); }
    // The object is in no pool, so the caller has to take over its first reference, as adoptRef
    // does below.
    static Probe* createOwned() { return new Probe(); }
    ~Probe() override { --alive; }
    static inline int alive = 0;

private:
    Probe() { ++alive; }
};

class RefCounting : public ::testing::Test {
protected:
    void SetUp() override { Probe::alive = 0; }
};

TEST_F(RefCounting, AnObjectNobodyRetainsIsGoneWhenThePoolDrains) {
    AutoreleasePool pool;
    Probe::create();
    EXPECT_EQ(Probe::alive, 1);
    pool.clear();
    EXPECT_EQ(Probe::alive, 0);
}

TEST_F(RefCounting, ARetainedObjectOutlivesThePoolAndGoesWithItsLastHolder) {
    RefPtr<Probe> kept;
    {
        AutoreleasePool pool;
        kept = Probe::create();
        RefPtr<Probe> second = kept;
        // Before this the pool, kept and second hold one reference each, three in all; draining
        // the pool leaves two.
        pool.clear();
        EXPECT_EQ(kept->getReferenceCount(), 2u);
    }
    EXPECT_EQ(Probe::alive, 1);
    kept = nullptr;
    EXPECT_EQ(Probe::alive, 0);
}

TEST_F(RefCounting, NestedPoolsDrainOnlyTheirOwnObjects) {
    AutoreleasePool outer;
    Probe::create();
    {
        AutoreleasePool inner;
        Probe::create();
        EXPECT_EQ(&AutoreleasePool::current(), &inner);
    }
    // Leaving the block destroyed the inner pool along with its one object, and the outer pool's
    // object is untouched.
    EXPECT_EQ(Probe::alive, 1);
    EXPECT_EQ(&AutoreleasePool::current(), &outer);
    outer.clear();
    EXPECT_EQ(Probe::alive, 0);
}

TEST_F(RefCounting, RefPtrMovesWithoutTouchingTheCountAndSurvivesSelfAssignment) {
    AutoreleasePool pool;
    RefPtr<Probe> a = Probe::create();
    pool.clear();
    ASSERT_EQ(a->getReferenceCount(), 1u);
    RefPtr<Probe> b = std::move(a);
    EXPECT_EQ(a, nullptr);  // NOLINT(bugprone-use-after-move): moved-from is empty
    EXPECT_EQ(b->getReferenceCount(), 1u);
    RefPtr<Probe>& alias = b;
    // The object has a count of one here, so an assignment that released the old pointer before
    // retaining the new one would destroy it.
    b = alias;
    EXPECT_EQ(Probe::alive, 1);
    RefPtr<Ref> base = b;
    EXPECT_EQ(b->getReferenceCount(), 2u);
}

TEST_F(RefCounting, AnAdoptedObjectHasItsRefPtrAsOnlyOwner) {
    RefPtr<Probe> owner = adoptRef(Probe::createOwned());
    EXPECT_EQ(owner->getReferenceCount(), 1u);
    owner = nullptr;
    EXPECT_EQ(Probe::alive, 0);
}

#ifndef NDEBUG
TEST_F(RefCounting, ReleasingWhatThePoolStillHoldsStopsADebugBuild) {
    EXPECT_DEATH(
        {
            AutoreleasePool pool;
            Probe::create()->release();
        },
        "autorelease pool still holds");
}

TEST_F(RefCounting, DeletingAnObjectOthersStillHoldStopsADebugBuild) {
    EXPECT_DEATH(
        {
            AutoreleasePool pool;
            Probe* probe = Probe::create();
            probe->retain();
            delete probe;
        },
        "still hold");
}
#endif

TEST(AffineTransformTest, RotationIsClockwiseAndInverseUndoesAChain) {
    const Vec2 p = AffineTransform::rotation(90).apply(Vec2(1, 0));
    EXPECT_NEAR(p.x, 0, 1e-6);
    EXPECT_NEAR(p.y, -1, 1e-6);

    const AffineTransform chain = AffineTransform::translation(240, 400) *
                                  AffineTransform::rotation(30) * AffineTransform::scaling(2, 0.5f);
    const Vec2 back = chain.inverse().apply(chain.apply(Vec2(13, -7)));
    EXPECT_NEAR(back.x, 13, 1e-4);
    EXPECT_NEAR(back.y, -7, 1e-4);
}

TEST(AffineTransformTest, ADegenerateTransformInvertsToNoPointAtAll) {
    // A zero scale cannot be undone, so the inverse yields NaN. NaN fails every ordered
    // comparison, so even a rectangle 2e9 wide does not contain the point.
    const Vec2 p = AffineTransform::scaling(0, 0).inverse().apply(Vec2(5, 5));
    EXPECT_TRUE(std::isnan(p.x));
    EXPECT_FALSE(Rect(-1e9f, -1e9f, 2e9f, 2e9f).containsPoint(p));
}

TEST(RectTest, IntersectionOfDisjointRectanglesIsEmpty) {
    // Both axes overlap from 5 to 10, which gives a 5 by 5 result. In the next case x would run
    // from 20 to 10, and the result is the empty Rect rather than one with a negative width.
    EXPECT_EQ(Rect(0, 0, 10, 10).intersection(Rect(5, 5, 10, 10)), Rect(5, 5, 5, 5));
    EXPECT_EQ(Rect(0, 0, 10, 10).intersection(Rect(20, 0, 5, 5)), Rect());
}

}  // namespace

#include "engine2d/scene/SpriteFrameCache.h"

#include "engine2d/scene/Sprite.h"
#include "tests/engine2d/scene/SceneFixture.h"

namespace engine2d {
namespace {

using testing_support::memoryTexture;
using SpriteFrameCacheTest = testing_support::SceneFixture;

TEST_F(SpriteFrameCacheTest, ACachedFrameOutlivesItsFrameAndDrawsItsRegionByName) {
    SpriteFrameCache::getInstance()->addSpriteFrame(
        SpriteFrame::createWithTexture(memoryTexture(64, 32), Rect(16, 0, 24, 20)), "stone");
    driver.frame();  // the autorelease pool lets go of the frame and its picture

    Sprite* sprite = Sprite::createWithSpriteFrameName("stone");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getSpriteFrame(),
              SpriteFrameCache::getInstance()->getSpriteFrameByName("stone"));
    EXPECT_EQ(sprite->getContentSize(), Size(24, 20));
    sprite->setPosition(100, 100);
    scene->addChild(sprite);
    ASSERT_EQ(drawn().size(), 1u);
    EXPECT_EQ(drawn()[0].quad.source, Rect(16, 0, 24, 20));
}

TEST_F(SpriteFrameCacheTest, NamesAreReplacedAndRemovedOneByOneOrAllAtOnce) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    const RefPtr<SpriteFrame> first =
        SpriteFrame::createWithTexture(memoryTexture(8, 8), Rect(0, 0, 8, 8));
    const RefPtr<SpriteFrame> second =
        SpriteFrame::createWithTexture(memoryTexture(4, 4), Rect(0, 0, 4, 4));
    cache->addSpriteFrame(first.get(), "a");
    cache->addSpriteFrame(first.get(), "b");
    cache->addSpriteFrame(second.get(), "a");
    cache->addSpriteFrame(nullptr, "b");  // ignored: "b" keeps its frame
    driver.frame();
    EXPECT_EQ(cache->getSpriteFrameByName("a"), second.get());
    EXPECT_EQ(cache->getSpriteFrameByName("b"), first.get());
    EXPECT_EQ(first->getReferenceCount(), 2u);  // the test's and the cache's for "b"

    cache->removeSpriteFrameByName("b");
    cache->removeSpriteFrameByName("never added");
    EXPECT_EQ(cache->getSpriteFrameByName("b"), nullptr);
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(cache->getSpriteFrameByName("a"), second.get());

    cache->removeSpriteFrames();
    EXPECT_EQ(cache->getSpriteFrameByName("a"), nullptr);
    EXPECT_EQ(second->getReferenceCount(), 1u);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("a"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName(""), nullptr);
}

}  // namespace
}  // namespace engine2d

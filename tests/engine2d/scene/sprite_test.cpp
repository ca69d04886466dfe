#include "engine2d/scene/Sprite.h"

#include "engine2d/scene/SpriteFrame.h"
#include "tests/engine2d/scene/SceneFixture.h"

namespace engine2d {
namespace {

using SpriteTest = testing_support::SceneFixture;

TEST_F(SpriteTest, DrawsItsPictureTintedAndFadedAroundItsCentre) {
    writePicture("game/stone.png", 40, 20, 0xffffffff);
    Sprite* sprite = Sprite::create("game/stone.png");
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(100, 200);
    sprite->setColor(Color3B(207, 202, 95));
    sprite->setOpacity(200);
    scene->addChild(sprite);

    ASSERT_EQ(drawn().size(), 1u);
    const QuadCommand& q = drawn()[0].quad;
    EXPECT_EQ(driver.renderer().textureSize(q.texture), Size(40, 20));
    EXPECT_EQ(q.source, Rect(0, 0, 40, 20));
    EXPECT_EQ(q.local, Rect(0, 0, 40, 20));
    EXPECT_EQ(q.transform.apply(Vec2(0, 0)), Vec2(80, 190));
    EXPECT_EQ(q.color, Color4B(207, 202, 95, 200));
}

TEST_F(SpriteTest, APictureSharedBySpritesIsDecodedOnce) {
    writePicture("game/big_x_002.png", 8, 8, 0xff0000ff);
    for (int i = 0; i < 200; ++i) {
        scene->addChild(Sprite::create("game/big_x_002.png"));
    }
    const auto& quads = drawn();
    ASSERT_EQ(quads.size(), 200u);
    EXPECT_EQ(TextureCache::getInstance()->getDecodeCount(), 1);
    EXPECT_EQ(driver.renderer().liveTextureCount(), 1u);
    EXPECT_EQ(quads.front().quad.texture, quads.back().quad.texture);
}

TEST_F(SpriteTest, ACroppedRectShowsPartOfThePictureAtItsFullHeight) {
    writePicture("game/time_gauge.png", 146, 12, 0x00ff00ff);
    Sprite* bar = Sprite::create("game/time_gauge.png");
    bar->setAnchorPoint(Vec2(0, 0.5f));
    bar->setTextureRect(Rect(0, 0, 146 * 0.25f, 12));
    scene->addChild(bar);
    EXPECT_EQ(bar->getContentSize(), Size(36.5f, 12));
    EXPECT_EQ(drawn()[0].quad.source, Rect(0, 0, 36.5f, 12));
}

TEST_F(SpriteTest, FlippingMirrorsTheQuadInPlace) {
    writePicture("a.png", 10, 10, 0xffffffff);
    Sprite* sprite = Sprite::create("a.png");
    sprite->setFlippedX(true);
    scene->addChild(sprite);
    const AffineTransform& t = drawn()[0].quad.transform;
    EXPECT_LT(t.a, 0);
    EXPECT_EQ(t.apply(Rect(0, 0, 10, 10)), Rect(-5, -5, 10, 10));
}

TEST_F(SpriteTest, FramesChangeThePictureAndMissingFilesGiveNull) {
    writePicture("game/time000.png", 10, 10, 0xffffffff);
    writePicture("game/time001.png", 12, 14, 0xffffffff);
    Sprite* sprite = Sprite::createWithSpriteFrame(SpriteFrame::create("game/time000.png"));
    sprite->setSpriteFrame(SpriteFrame::create("game/time001.png"));
    EXPECT_EQ(sprite->getContentSize(), Size(12, 14));
    sprite->setSpriteFrame(SpriteFrame::create());  // a frame with no picture keeps the last one
    EXPECT_EQ(sprite->getContentSize(), Size(12, 14));

    dir.write("broken.png", "not a picture");
    EXPECT_EQ(Sprite::create("missing.png"), nullptr);
    EXPECT_EQ(Sprite::create("broken.png"), nullptr);
    EXPECT_EQ(SpriteFrame::create("missing.png"), nullptr);
}

TEST_F(SpriteTest, ARendererTextureIsFreedOnceNothingUsesItsPicture) {
    writePicture("a.png", 4, 4, 0xffffffff);
    Sprite* sprite = Sprite::create("a.png");
    scene->addChild(sprite);
    drawn();
    EXPECT_EQ(driver.renderer().liveTextureCount(), 1u);

    sprite->removeFromParent();
    TextureCache::getInstance()->removeAllTextures();
    writePicture("b.png", 4, 4, 0xffffffff);
    scene->addChild(Sprite::create("b.png"));
    drawn();
    EXPECT_EQ(driver.renderer().liveTextureCount(), 1u);
}

}  // namespace
}  // namespace engine2d

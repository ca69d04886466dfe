#include "gridora/ui/touch_sprite.h"

#include <gtest/gtest.h>

#include <string>

#include "gridora/ui/tiled_sprite.h"
#include "tests/gridora/ui/ui_fixture.h"

namespace gridora {
namespace {

using engine2d::Color3B;
using engine2d::Node;
using engine2d::Sprite;

using TouchSpriteTest = testing_support::UiFixture;
using testing_support::picture;

// "N", "S", "D" for the images shown, in that order.
std::string look(const TouchSprite* sprite) {
    std::string shown;
    const Node* images[] = {sprite->getNormalImage(), sprite->getSelectedImage(),
                            sprite->getDisabledImage()};
    for (int i = 0; i < 3; ++i) {
        if (images[i] != nullptr && images[i]->isVisible()) {
            shown += "NSD"[i];
        }
    }
    return shown;
}

TEST_F(TouchSpriteTest, DraggingOffAndBackTogglesTheLookAndOnlyAReleaseOverItClicks) {
    TouchSprite* sprite = button(100, 100);  // covers x 60..140, y 80..120
    sprite->setTag(7);
    EXPECT_EQ(look(sprite), "N");

    driver.press(139, 81);
    EXPECT_EQ(look(sprite), "S");
    driver.move(141, 100);
    EXPECT_EQ(look(sprite), "N");
    driver.move(100, 100);
    EXPECT_EQ(look(sprite), "S");
    driver.release(100, 100);
    EXPECT_EQ(look(sprite), "N");
    EXPECT_EQ(owner->log, "B1#7 M0#7 M1#7 E1#7");
    EXPECT_EQ(owner->clicks, 1);
    EXPECT_EQ(owner->lastClicked, sprite);

    owner->log.clear();
    driver.press(100, 100);
    driver.move(100, 130);
    driver.release(100, 130);
    EXPECT_EQ(owner->log, "B1#7 M0#7 E0#7");
    EXPECT_EQ(owner->clicks, 1);
    EXPECT_EQ(look(sprite), "N");
    EXPECT_EQ(owner->layerTouches, 0);  // claimed touches are swallowed
}

TEST_F(TouchSpriteTest, WithoutATargetTheSpriteNeverClaims) {
    TouchSprite* sprite = TouchSprite::createWithNodes(picture(80, 40), picture(80, 40), nullptr);
    sprite->setPosition(100, 100);
    owner->addChild(sprite);
    EXPECT_FALSE(sprite->getTouchEnable());
    sprite->setTouchEnable(true);  // still no handler to say yes
    driver.press(100, 100);
    EXPECT_EQ(look(sprite), "N");
    driver.release(100, 100);
    EXPECT_EQ(owner->layerTouches, 1);
}

TEST_F(TouchSpriteTest, TouchesAreRefusedUnlessEnabledVisibleAndInAVisibleParent) {
    TouchSprite* sprite = button(100, 100);
    Node* container = Node::create();
    owner->addChild(container);
    TouchSprite* nested = button(300, 100, container);

    struct Case {
        const char* name;
        void (*lock)(TouchSprite*, Node*);
        void (*unlock)(TouchSprite*, Node*);
    };
    const Case cases[] = {
        {"touch off", [](TouchSprite* s, Node*) { s->setTouchEnable(false); },
         [](TouchSprite* s, Node*) { s->setTouchEnable(true); }},
        {"disabled", [](TouchSprite* s, Node*) { s->setEnabled(false); },
         [](TouchSprite* s, Node*) { s->setEnabled(true); }},
        {"hidden", [](TouchSprite* s, Node*) { s->setVisible(false); },
         [](TouchSprite* s, Node*) { s->setVisible(true); }},
        {"hidden parent", [](TouchSprite*, Node* c) { c->setVisible(false); },
         [](TouchSprite*, Node* c) { c->setVisible(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TouchSprite* target = std::string(c.name) == "hidden parent" ? nested : sprite;
        const float x = target->getPositionX();
        c.lock(target, container);
        owner->clicks = 0;
        owner->layerTouches = 0;
        driver.tap(x, 100);
        EXPECT_EQ(owner->clicks, 0);
        EXPECT_EQ(owner->layerTouches, 1);  // the touch went on to the layer
        c.unlock(target, container);
        driver.tap(x, 100);
        EXPECT_EQ(owner->clicks, 1);
    }
}

// The touch area is the content placed by the anchor: taps just inside each corner click, taps
// just outside do not.
TEST_F(TouchSpriteTest, TheTouchAreaFollowsTheAnchorPoint) {
    for (const engine2d::Vec2 anchor :
         {engine2d::Vec2(0, 0), engine2d::Vec2(1, 1), engine2d::Vec2(0.25f, 0.75f)}) {
        SCOPED_TRACE(anchor.x);
        TouchSprite* sprite = button(200, 200);  // 80 x 40
        sprite->setAnchorPoint(anchor);
        const float left = 200 - (80 * anchor.x);
        const float bottom = 200 - (40 * anchor.y);
        owner->clicks = 0;
        driver.tap(left + 1, bottom + 1);
        driver.tap(left + 79, bottom + 39);
        EXPECT_EQ(owner->clicks, 2);
        driver.tap(left - 1, bottom + 20);
        driver.tap(left + 81, bottom + 20);
        driver.tap(left + 40, bottom - 1);
        driver.tap(left + 40, bottom + 41);
        EXPECT_EQ(owner->clicks, 2);
        sprite->removeFromParent();
    }
}

TEST_F(TouchSpriteTest, ADisabledSpriteShowsItsDisabledImageOrElseTheNormalOne) {
    TouchSprite* plain = button(100, 100);
    TouchSprite* withImage =
        TouchSprite::createWithNodes(picture(80, 40), picture(80, 40), picture(80, 40), owner,
                                     &testing_support::OwnerLayer::onClick_Button);
    owner->addChild(withImage);
    for (TouchSprite* s : {plain, withImage}) {
        s->setEnabled(false);
        s->selected();    // a press shown while disabled ...
        s->unselected();  // ... goes back to the disabled look
    }
    EXPECT_EQ(look(plain), "N");
    EXPECT_EQ(look(withImage), "D");
    withImage->setEnabled(true);
    EXPECT_EQ(look(withImage), "N");
}

TEST_F(TouchSpriteTest, TheSpriteOnTopGetsTheTouchAndARefusalPassesItDown) {
    TouchSprite* below = button(100, 100);
    TouchSprite* above = button(110, 100);
    below->setTag(1);
    above->setTag(2);
    driver.tap(105, 100);
    EXPECT_EQ(owner->log, "B1#2 E1#2");

    // The owner's touch input off: its handler refuses, so the touch goes on to the lower
    // button (refusing too) and then to the layer's own handler, which is off as well.
    owner->log.clear();
    owner->setTouchEnabled(false);
    driver.tap(105, 100);
    EXPECT_EQ(owner->log, "B1#2 B1#1");
    EXPECT_EQ(look(above), "N");
    EXPECT_EQ(owner->clicks, 1);
}

TEST_F(TouchSpriteTest, AHandlerMayRemoveItsOwnButton) {
    button(100, 100);
    owner->removeOnClick = true;
    driver.tap(100, 100);
    driver.frame();
    EXPECT_EQ(owner->clicks, 1);
    EXPECT_EQ(owner->getChildrenCount(), 0u);
}

TEST_F(TouchSpriteTest, ImageSettersKeepTheNormalImageAndReplaceTheOthers) {
    TouchSprite* sprite = button(100, 100);
    Node* normal = sprite->getNormalImage();
    Node* selected = sprite->getSelectedImage();
    sprite->setSelectedImage(normal);
    sprite->setSelectedImage(selected);
    EXPECT_EQ(sprite->getSelectedImage(), selected);
    EXPECT_EQ(sprite->getChildrenCount(), 2u);

    Sprite* wider = picture(120, 50);
    sprite->setNormalImage(wider);
    EXPECT_EQ(sprite->getContentSize(), engine2d::Size(120, 50));
    EXPECT_EQ(sprite->getChildByTag(TouchSprite::NORMAL_IMAGE_TAG), wider);
    EXPECT_EQ(wider->getLocalZOrder(), -30);
    EXPECT_EQ(wider->getAnchorPoint(), engine2d::Vec2(0, 0));
    EXPECT_EQ(sprite->getChildrenCount(), 2u);
    driver.tap(155, 100);  // inside the new size only
    EXPECT_EQ(owner->clicks, 1);
}

TEST_F(TouchSpriteTest, OpacityAndColourReachEveryImage) {
    TouchSprite* sprite = button(100, 100);
    sprite->setDisabledImageAutoCreate();
    sprite->setOpacity(128);
    sprite->setColor(Color3B(10, 20, 30));
    for (Node* image :
         {sprite->getNormalImage(), sprite->getSelectedImage(), sprite->getDisabledImage()}) {
        EXPECT_EQ(image->getOpacity(), 128);
        EXPECT_EQ(image->getColor(), Color3B(10, 20, 30));
    }
}

TEST_F(TouchSpriteTest, AutomaticImagesCopyTheNormalPicture) {
    writePicture("game/pause_btn.png", 50, 30, 0xffffffff);
    TouchSprite* sprite = TouchSprite::create("game/pause_btn.png", nullptr, nullptr, owner,
                                              &testing_support::OwnerLayer::onClick_Button);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), engine2d::Size(50, 30));
    sprite->setSelectedImageAutoCreate();
    sprite->setDisabledImageAutoCreate();

    const auto* normal = dynamic_cast<Sprite*>(sprite->getNormalImage());
    const auto* pressed = dynamic_cast<Sprite*>(sprite->getSelectedImage());
    const auto* disabled = dynamic_cast<Sprite*>(sprite->getDisabledImage());
    ASSERT_TRUE(normal && pressed && disabled);
    EXPECT_EQ(pressed->getTexture(), normal->getTexture());
    EXPECT_FLOAT_EQ(pressed->getScale(), 49.0f / 50.0f);
    EXPECT_EQ(pressed->getOpacity(), 200);
    EXPECT_EQ(disabled->getTexture(), normal->getTexture());
    EXPECT_EQ(disabled->getColor(), Color3B(55, 55, 55));
    EXPECT_EQ(disabled->getOpacity(), 196);
    EXPECT_EQ(look(sprite), "N");
}

TEST_F(TouchSpriteTest, AMissingPictureGivesAnEmptyButtonThatClaimsNothing) {
    TouchSprite* sprite = TouchSprite::create("common/missing.png", nullptr, nullptr, owner,
                                              &testing_support::OwnerLayer::onClick_Button);
    ASSERT_NE(sprite, nullptr);
    sprite->setSelectedImageAutoCreate();
    sprite->setDisabledImageAutoCreate();
    sprite->setPosition(100, 100);
    owner->addChild(sprite);
    EXPECT_EQ(sprite->getContentSize(), engine2d::Size(0, 0));
    driver.tap(100, 100);
    EXPECT_EQ(owner->log, "");
    EXPECT_EQ(owner->layerTouches, 1);
}

TEST_F(TouchSpriteTest, FrameNamesGiveTheRegionsOfTheirPicture) {
    engine2d::Texture* atlas = engine2d::testing_support::memoryTexture(128, 64);
    testing_support::cacheFrame("pause", atlas, engine2d::Rect(0, 0, 80, 40));
    testing_support::cacheFrame("pause_on", atlas, engine2d::Rect(80, 0, 48, 40));
    driver.frame();  // only the cache holds the frames now
    TouchSprite* sprite = TouchSprite::createWithSpriteFrameName(
        "pause", "pause_on", nullptr, owner, &testing_support::OwnerLayer::onClick_Button);
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(100, 100);  // covers x 60..140, y 80..120
    owner->addChild(sprite);
    EXPECT_EQ(sprite->getContentSize(), engine2d::Size(80, 40));
    const auto* pressed = dynamic_cast<Sprite*>(sprite->getSelectedImage());
    ASSERT_NE(pressed, nullptr);
    EXPECT_EQ(pressed->getTexture(), atlas);
    EXPECT_EQ(pressed->getTextureRect(), engine2d::Rect(80, 0, 48, 40));

    driver.press(139, 81);
    EXPECT_EQ(look(sprite), "S");
    driver.release(139, 81);
    EXPECT_EQ(owner->clicks, 1);

    sprite->setDisabledImageAutoCreate();  // copies the normal frame's region, not the atlas
    const auto* disabled = dynamic_cast<Sprite*>(sprite->getDisabledImage());
    ASSERT_NE(disabled, nullptr);
    EXPECT_EQ(disabled->getTextureRect(), engine2d::Rect(0, 0, 80, 40));
}

TEST_F(TouchSpriteTest, AnUnknownFrameNameGivesNoImageAsANullNameDoes) {
    testing_support::cacheFrame("known", engine2d::testing_support::memoryTexture(80, 40),
                                engine2d::Rect(0, 0, 80, 40));
    const struct {
        const char* normal;
        const char* selected;
    } cases[] = {{nullptr, "known"}, {"unknown", "known"}, {"known", "unknown"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.normal ? c.normal : "null") + " " + c.selected);
        owner->log.clear();
        TouchSprite* sprite = TouchSprite::createWithSpriteFrameName(
            c.normal, c.selected, "unknown", owner, &testing_support::OwnerLayer::onClick_Button);
        ASSERT_NE(sprite, nullptr);
        sprite->setPosition(100, 100);
        owner->addChild(sprite);
        EXPECT_EQ(sprite->getDisabledImage(), nullptr);
        const bool hasNormal = c.normal != nullptr && std::string(c.normal) == "known";
        EXPECT_EQ(sprite->getNormalImage() != nullptr, hasNormal);
        EXPECT_EQ(sprite->getSelectedImage() != nullptr, !hasNormal);
        driver.tap(100, 100);
        EXPECT_EQ(owner->log, hasNormal ? "B1 E1" : "");  // no picture, no size: claims nothing
        sprite->removeFromParent();
    }
}

TEST_F(TouchSpriteTest, TiledSpriteIndexesOutsideItsFramesShowFrameZero) {
    for (int i = 0; i < 4; ++i) {
        writePicture("tile" + std::to_string(i) + ".png", 10 + i, 10, 0xffffffff);
    }
    TiledSprite* tiles =
        TiledSprite::create({"tile0.png", "tile1.png", "missing.png", "tile2.png", "tile3.png"});
    ASSERT_NE(tiles, nullptr);
    EXPECT_EQ(tiles->getFrameCount(), 4);
    EXPECT_EQ(tiles->getContentSize().width, 10);

    const struct {
        int index;
        int shown;
    } cases[] = {{3, 3}, {5, 0}, {2, 2}, {-1, 0}, {4, 0}, {1, 1}};
    for (const auto& c : cases) {
        tiles->setTileIndex(c.index);
        EXPECT_EQ(tiles->getTileIndex(), c.shown) << c.index;
        EXPECT_EQ(tiles->getContentSize().width, 10 + c.shown) << c.index;
    }

    TiledSprite* empty = TiledSprite::create({});
    empty->addFrame(nullptr);
    empty->setTileIndex(2);
    EXPECT_EQ(empty->getFrameCount(), 0);
    EXPECT_EQ(empty->getTileIndex(), 0);
}

}  // namespace
}  // namespace gridora

#include "engine2d/scene/ParticleSystem.h"

#include "engine2d/media/Texture.h"
#include "tests/engine2d/scene/SceneFixture.h"

namespace engine2d {
namespace {

class ParticleTest : public testing_support::SceneFixture {
protected:
    // A burst of 20 particles over 0.25 s, each living 0.5 s, thrown up and pulled down.
    void writeEffect(const std::string& duration) {
        writePicture("raw/star.png", 8, 8, 0xffffffff);
        dir.write("raw/stone_finish.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>maxParticles</key><integer>20</integer>
  <key>duration</key><real>)" + duration + R"(</real>
  <key>emissionRate</key><real>80</real>
  <key>particleLifespan</key><real>0.5</real>
  <key>angle</key><real>90</real><key>angleVariance</key><real>10</real>
  <key>speed</key><real>200</real>
  <key>gravityx</key><real>0</real><key>gravityy</key><real>-400</real>
  <key>startParticleSize</key><real>16</real><key>finishParticleSize</key><real>4</real>
  <key>startColorRed</key><real>1</real><key>startColorGreen</key><real>0.8</real>
  <key>startColorBlue</key><real>0.2</real><key>startColorAlpha</key><real>1</real>
  <key>finishColorAlpha</key><real>0</real>
  <key>blendFuncSource</key><integer>770</integer><key>blendFuncDestination</key><integer>1</integer>
  <key>textureFileName</key><string>star.png</string>
</dict></plist>)");
    }
};

TEST_F(ParticleTest, EmitsMovesAndFadesParticlesFromTheList) {
    writeEffect("0.25");
    ParticleSystem* effect = ParticleSystem::create("raw/stone_finish.plist");
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getTexture(), TextureCache::getInstance()->getTextureForKey("raw/star.png"));
    effect->setPosition(240, 400);
    scene->addChild(effect);

    driver.advance(0.1f);
    int early = effect->getParticleCount();
    EXPECT_GE(early, 6);
    EXPECT_LE(early, 9);
    const auto& quads = drawn();
    ASSERT_EQ(static_cast<int>(quads.size()), effect->getParticleCount());
    float highest = 0;
    for (const auto& q : quads) {
        Vec2 centre = q.quad.transform.apply(Vec2(0, 0));
        highest = std::max(highest, centre.y);
        EXPECT_NEAR(centre.x, 240, 10);
        EXPECT_GT(q.quad.color.r, q.quad.color.b);  // from the start colour towards black
        EXPECT_LT(q.quad.color.a, 255);             // fading towards 0
        EXPECT_LT(q.quad.local.size.width, 16);
    }
    EXPECT_GT(highest, 410);  // thrown upwards

    driver.advance(0.2f);
    EXPECT_FALSE(effect->isActive());
    EXPECT_LE(effect->getParticleCount(), 20);
}

TEST_F(ParticleTest, AFiniteEffectRemovesItselfOnceItsLastParticleIsGone) {
    writeEffect("0.25");
    scene->addChild(ParticleSystem::create("raw/stone_finish.plist"));
    driver.advance(0.7f);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    driver.advance(0.2f);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(ParticleTest, AnEndlessEffectKeepsItsNumberOfParticles) {
    writeEffect("-1");
    ParticleSystem* effect = ParticleSystem::create("raw/stone_finish.plist");
    scene->addChild(effect);
    driver.advance(5);
    EXPECT_TRUE(effect->isActive());
    EXPECT_GE(effect->getParticleCount(), 35 / 2);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
}

TEST_F(ParticleTest, AMissingOrForeignListGivesNull) {
    EXPECT_EQ(ParticleSystem::create("raw/none.plist"), nullptr);
    dir.write("raw/sounds.plist",
              "<plist><dict><key>BTN_CLICK</key><string>a.ogg</string></dict></plist>");
    EXPECT_EQ(ParticleSystem::create("raw/sounds.plist"), nullptr);
}

}  // namespace
}  // namespace engine2d

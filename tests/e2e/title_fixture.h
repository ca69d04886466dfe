#pragma once

// The title, the stage selection and the play scenes they open, run headless in a test world
// from a fresh installation, with the five-in-a-row helpers for the games that follow.

#include <string>

#include "gridora/menus/stage_scene.h"
#include "gridora/menus/title_scene.h"
#include "gridora/play/p3_omok_ai_thread.h"
#include "gridora/play/play3_scene.h"
#include "tests/e2e/five_fixture.h"
#include "tests/e2e/running_layer.h"

namespace gridora::e2e {

class TitleFixture : public FiveFixture {
protected:
    // Where the title's buttons stand (the main screen's are on the layer itself).
    static constexpr engine2d::Vec2 kSingle3{160, 556};
    static constexpr engine2d::Vec2 kSingle5{320, 556};
    static constexpr engine2d::Vec2 kTwoPlayers{368, 195};
    static constexpr engine2d::Vec2 kOnline{160, 330};
    static constexpr engine2d::Vec2 kOnline33{320, 330};
    static constexpr engine2d::Vec2 kLeaders{238, 195};
    static constexpr engine2d::Vec2 kBack{45, 701};
    static constexpr engine2d::Vec2 kOptions{437, 701};
    static constexpr engine2d::Vec2 kSidePanel{445, 30};
    // The board choice's panel is 400 x 250 about (240, 200).
    static constexpr engine2d::Vec2 kChoice3{40 + 110, 75 + 120};
    static constexpr engine2d::Vec2 kChoice5{40 + 297, 75 + 120};
    // The options panel is 400 x 450 about (240, 400); its sound bar at (200, 350) on it.
    static constexpr engine2d::Vec2 kSoundBar{40 + 200, 175 + 350};
    // The side panel, open, from (131, 60): a point on it clear of its buttons.
    static constexpr engine2d::Vec2 kOnSidePanel{140, 745};
    static constexpr float kFade = 0.5F;
    // The logo's three ticks of a second and its slide to the title.
    static constexpr float kPastLogo = 3.6F;

    void SetUp() override {
        FiveFixture::SetUp();
        P3_OmokAiThread::setThinkDelayScale(0);
    }

    void TearDown() override {
        P3_OmokAiThread::setThinkDelayScale(1);
        Play3Scene::m_gamemode = 0;
        FiveFixture::TearDown();
    }

    // Puts a scene on screen at once, in place of the running one if there is one.
    void show(engine2d::Scene* scene) {
        driver_->show(scene);
        driver_->frame();
    }
    void openTitle() { show(TitleScene::scene()); }
    // The game launched from a fresh installation (no consent asked) and past its logo.
    bool launchToTitle() {
        if (!world_->launch()) {
            return false;
        }
        driver_->advance(kPastLogo);
        return true;
    }

    TitleScene* title() const { return runningLayer<TitleScene>(*driver_); }
    StageScene* stage() const { return runningLayer<StageScene>(*driver_); }
    Play3Scene* play3() const { return runningLayer<Play3Scene>(*driver_); }
    const TitleState& titleState() const { return title()->state(); }

    void tap(engine2d::Vec2 point) { driver_->tap(point.x, point.y); }
    // Past a fade and a frame more.
    void afterFade() { driver_->advance(kFade + 0.1F); }
    // Past the side panel's slide.
    void afterSlide() { driver_->advance(0.3F); }

    // Taps the middle of a node, whatever its anchor.
    void tapMiddle(const engine2d::Node* node) {
        const engine2d::Size size = node->getContentSize();
        tap(node->convertToWorldSpace(engine2d::Vec2(size.width / 2, size.height / 2)));
    }

    // Taps the node of that name under root (a popup's own button rather than the title's).
    void tapIn(engine2d::Node* root, const std::string& name) {
        engine2d::Node* node = descendant(root, name);
        ASSERT_NE(node, nullptr) << name;
        tap(node->convertToWorldSpaceAR(engine2d::Vec2()));
    }
    static engine2d::Node* descendant(engine2d::Node* root, const std::string& name) {
        for (const auto& child : root->getChildren()) {
            if (child->getName() == name) {
                return child.get();
            }
            if (engine2d::Node* found = descendant(child.get(), name)) {
                return found;
            }
        }
        return nullptr;
    }
};

}  // namespace gridora::e2e

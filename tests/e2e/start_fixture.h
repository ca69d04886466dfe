#pragma once

// The game launched from a fresh installation on a device of a chosen language and country,
// through the consent scenes, the logo and the more-games page to the title, and launched again
// in the same folders (the next start of the application).

#include <string>

#include "engine2d/platform/UserDefault.h"
#include "gridora/menus/agree_scene.h"
#include "gridora/menus/cross_manager.h"
#include "gridora/menus/gdpr_manager.h"
#include "gridora/menus/gdpr_scene.h"
#include "gridora/menus/logo.h"
#include "gridora/server/var_list.h"
#include "gridora/ui/gdpr_pop_layer.h"
#include "tests/e2e/title_fixture.h"

namespace gridora::e2e {

class StartFixture : public TitleFixture {
protected:
    // Where the terms' check boxes stand: 50 below the panels at (240, 650) and (240, 250).
    static constexpr engine2d::Vec2 kServiceBox{240, 650 - 150 - 50};
    static constexpr engine2d::Vec2 kPrivacyBox{240, 250 - 150 - 50};
    // After both boxes: the half second, then the logo's fade of a second.
    static constexpr float kPastTerms = 0.5F + 1.0F + 0.1F;
    // The options panel's GDPR button at (200, 90) on the 400 x 450 panel about (240, 400).
    static constexpr engine2d::Vec2 kGdprButton{40 + 200, 175 + 90};

    // Launch appends the art folders itself.
    testing::TestWorld::Options worldOptions() override {
        return {.assetsRoot = GRIDORA_ASSETS_DIR};
    }

    // What the device reports: its language and its country, to every part that asks.
    void setDevice(const std::string& language, const std::string& country) {
        host_->script(host::methods::kGetLanguage, language);
        host_->script(host::methods::kCrossGetLanguage, language);
        host_->script(host::methods::kGetCountry, country);
        host_->script(host::methods::kGdprGetCountry, country);
        host_->script(host::methods::kCrossGetCountry, country);
        // Read afresh by the launch.
        AppManager::restartSharedAppManager();
        VarList::purgeSharedVarLIst();
        GdprManager::purgeGdprManager();
        CrossManager::purgeCrossManager();
    }

    bool launch() { return world_->launch(); }
    // The next start of the application in the same folders.
    bool relaunch() {
        const bool launched = world_->relaunch();
        driver_ = &world_->driver();
        audio_ = &world_->audio();
        return launched;
    }
    bool ended() const { return driver_->director().hasEnded(); }

    AgreeScene* agree() const { return runningLayer<AgreeScene>(*driver_); }
    GdprScene* gdpr() const { return runningLayer<GdprScene>(*driver_); }
    Logo* logo() const { return runningLayer<Logo>(*driver_); }

    static engine2d::UserDefault& settings() { return *engine2d::UserDefault::getInstance(); }
    static bool gdprCheckOn() { return settings().getBoolForKey(GdprManager::kCheckOnKey, true); }
    static bool gdprAgreed() { return settings().getBoolForKey(GdprManager::kAgreeKey, false); }

    // The screen views the host was told of, in order.
    std::vector<std::string> screenViews() const {
        std::vector<std::string> views;
        for (const host::RecordedCall& call :
             host_->callsOf(host::methods::kSendTrackerScreenInfo)) {
            views.push_back(std::get<std::string>(call.args.at(0)));
        }
        return views;
    }

    // Both terms ticked and past the way to the next scene.
    void agreeToTerms() {
        tap(kServiceBox);
        tap(kPrivacyBox);
        driver_->advance(kPastTerms);
    }
    // The consent popup agreed and past the fade to the logo.
    void agreeToGdpr() {
        ASSERT_NE(gdpr(), nullptr);
        tapIn(gdpr()->getConsentPopup(), "gdpr/bt_agree_a.webp");
        driver_->advance(0.2F);
    }
};

}  // namespace gridora::e2e

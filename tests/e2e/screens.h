#pragma once

// Screenshots of the real scenes for people to look at (no pixel comparisons): SDL's software
// renderer draws the frame and it is saved as a PNG picture into GRIDORA_SCREENS_DIR when that is
// set, else into the test's scratch folder. GRIDORA_SCREENS_LANG picks the art language, "en"
// (the default), "kor" or "ja", with a device language that reads the matching text table.
// tools/screens.sh runs every test whose name holds "Screens" once per art language and makes
// the contact sheets of docs/screens/ from what they saved.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "engine2d/media/Image.h"
#include "engine2d/render/sdl/SdlOffscreenRenderer.h"
#include "engine2d/scene/Label.h"
#include "engine2d/testing/Driver.h"
#include "gridora/testing/test_world.h"

namespace gridora::e2e {

class Screens {
public:
    Screens() {
        const char* art = std::getenv("GRIDORA_SCREENS_LANG");
        art_ = art != nullptr && *art != '\0' ? art : "en";
        device_ = art_ == "kor" ? "ko_KR" : art_ == "ja" ? "ja_JP" : "en_US";
        country_ = device_.substr(device_.find('_') + 1);
    }

    // The art folder, as launch adds it after gfx/game/small.
    std::string artFolder() const { return "gfx/game/" + art_; }
    // What the host reports as the device's language and country.
    const std::string& deviceLanguage() const { return device_; }
    const std::string& deviceCountry() const { return country_; }

    // The renderer to hand to the director; kept here to take the pictures.
    std::unique_ptr<engine2d::SdlOffscreenRenderer> makeRenderer() {
        auto renderer = std::make_unique<engine2d::SdlOffscreenRenderer>(480, 800);
        renderer_ = renderer.get();
        return renderer;
    }

    // A test world drawing with that renderer in this art language.
    testing::TestWorld::Options worldOptions() {
        return {.assetsRoot = GRIDORA_ASSETS_DIR,
                .searchPaths = {"gfx/game/small", artFolder()},
                .renderer = makeRenderer()};
    }
    void setScratchFolder(const std::string& folder) {
        const char* screens = std::getenv("GRIDORA_SCREENS_DIR");
        outputDir_ = screens != nullptr ? screens : folder;
    }

    // Draws a frame and saves it; the picture must show more than a blank screen.
    void save(engine2d::testing::Driver& driver, const std::string& name) const {
        ASSERT_TRUE(renderer_ != nullptr && renderer_->isReady());
        driver.frame();
        const engine2d::Image picture = renderer_->capture();
        std::set<std::uint32_t> colours;
        for (std::size_t i = 0; i + 3 < picture.rgba.size() && colours.size() < 64; i += 4 * 97) {
            colours.insert(static_cast<std::uint32_t>(picture.rgba[i]) << 16 |
                           static_cast<std::uint32_t>(picture.rgba[i + 1]) << 8 |
                           picture.rgba[i + 2]);
        }
        EXPECT_GE(colours.size(), 8U) << name << " looks blank";
        EXPECT_TRUE(picture.savePng(outputDir_ + "/" + name));
    }

private:
    std::string art_;
    std::string device_;
    std::string country_;
    engine2d::SdlOffscreenRenderer* renderer_ = nullptr;
    std::string outputDir_;
};

// A play scene's fixture drawing with the software renderer in the screens' art language.
template <class Fixture>
class ScreensOf : public Fixture {
protected:
    testing::TestWorld::Options worldOptions() override { return screens_.worldOptions(); }
    std::string deviceLanguage() const override { return screens_.deviceLanguage(); }
    std::string deviceCountry() const override { return screens_.deviceCountry(); }

    void SetUp() override {
        engine2d::Label::setDefaultLanguage(screens_.deviceLanguage());
        Fixture::SetUp();
        screens_.setScratchFolder(this->world_->root().string());
    }

    void TearDown() override {
        Fixture::TearDown();
        engine2d::Label::setDefaultLanguage("");
    }

    void save(const std::string& name) { screens_.save(*this->driver_, name); }

    Screens screens_;
};

}  // namespace gridora::e2e

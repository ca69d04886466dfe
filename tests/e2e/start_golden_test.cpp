// The whole first start of two devices as the player sees it: the scenes one after the other
// and the popups over them, each line written when what is on screen changes.

#include <string>
#include <vector>

#include "gridora/menus/title_scene.h"
#include "gridora/promo/more_scene.h"
#include "gridora/ui/popup_base.h"
#include "tests/e2e/start_fixture.h"

namespace gridora::e2e {
namespace {

// Records a first start as a list of text lines and compares it with the expected list. After each
// frame, play() has note() describe the screen through onScreen(), which joins the scene's name
// with the open popups and their named buttons. Time passed with the driver's own advance() would
// leave no lines, so the tests move on with play(), after one note() for the first screen.
class StartGoldenTest : public StartFixture {
protected:
    // Frames for `seconds`, noting every change of what is shown.
    void play(float seconds) {
        for (float t = 0; t < seconds; t += engine2d::testing::Driver::FRAME) {
            driver_->frame();
            note();
        }
    }
    void note() {
        const std::string shown = onScreen();
        // Only a repeat of the last line is dropped, so a screen that comes back later is written
        // again. The empty text of a transition is skipped.
        if (!shown.empty() && (log_.empty() || log_.back() != shown)) {
            log_.push_back(shown);
        }
    }
    std::string sequence() const {
        // The leading line break matches the raw strings in the tests, whose text begins on the
        // line after the opening bracket.
        std::string text = "\n";
        for (const std::string& line : log_) {
            text += line + "\n";
        }
        return text;
    }

private:
    // The scene's layer and its open popups with their buttons; empty during a transition.
    std::string onScreen() const {
        engine2d::Scene* running = driver_->director().getRunningScene();
        if (running == nullptr || dynamic_cast<engine2d::TransitionScene*>(running) != nullptr) {
            return {};
        }
        std::string shown = sceneName();
        for (engine2d::Node* node : driver_->findAll([](const engine2d::Node& n) {
                 auto* popup = dynamic_cast<const PopupBase*>(&n);
                 // A popup already closed but still in the tree does not count as shown.
                 return popup != nullptr && !popup->isClosed();
             })) {
            shown +=
                dynamic_cast<GdprPopLayer*>(node) != nullptr ? " | consent popup:" : " | popup:";
            for (engine2d::Node* button : driver_->findAll([node](const engine2d::Node& n) {
                     return dynamic_cast<const TouchSprite*>(&n) != nullptr &&
                            !n.getName().empty() && isUnder(&n, node);
                 })) {
                shown += " " + button->getName();
            }
        }
        return shown;
    }
    std::string sceneName() const {
        if (agree() != nullptr) {
            return "AgreeScene";
        }
        if (gdpr() != nullptr) {
            return "GdprScene";
        }
        if (logo() != nullptr) {
            return "Logo";
        }
        if (runningLayer<MoreScene>(*driver_) != nullptr) {
            return "MoreScene";
        }
        // An unknown scene becomes a question mark, so it breaks the comparison instead of passing
        // unnoticed.
        return title() != nullptr ? "TitleScene" : "?";
    }
    // Climbs the parents from the node upwards; a node counts as being under itself.
    static bool isUnder(const engine2d::Node* node, const engine2d::Node* root) {
        for (; node != nullptr; node = node->getParent()) {
            if (node == root) {
                return true;
            }
        }
        return false;
    }

    std::vector<std::string> log_;
};

TEST_F(StartGoldenTest, FirstStartOfAKoreanDeviceOutsideEurope) {
    setDevice("ko", "KR");
    ASSERT_TRUE(launch());
    note();
    play(1.0F);
    tap(kServiceBox);
    play(0.3F);
    tap(kPrivacyBox);
    // Five seconds cover the half-second wait, the fade, the logo's three ticks and the slide to
    // the title.
    play(5.0F);
    EXPECT_EQ(sequence(), R"(
AgreeScene
Logo
TitleScene
)");
    const std::vector<std::string> views{"AGREE", "LOGO", "TITLE"};
    EXPECT_EQ(screenViews(), views);
}

TEST_F(StartGoldenTest, FirstStartOfAGermanDevice) {
    setDevice("de", "DE");
    ASSERT_TRUE(launch());
    note();
    play(1.0F);
    // Learning more leaves the popup as it was, so this tap adds no line.
    tapIn(gdpr()->getConsentPopup(), "gdpr/learnmore.webp");
    play(0.5F);
    tapIn(gdpr()->getConsentPopup(), "gdpr/bt_agree_a.webp");
    play(5.0F);
    // The options panel adds no line of its own; the popup opened from it does, with another agree
    // button and one to disagree.
    tap(kOptions);
    play(0.1F);
    tap(kGdprButton);
    play(0.5F);
    EXPECT_EQ(sequence(), R"(
GdprScene | consent popup: gdpr/learnmore.webp gdpr/bt_agree_a.webp
Logo
TitleScene
TitleScene | consent popup: gdpr/learnmore.webp gdpr/bt_agree_b.webp gdpr/bt_disagree.webp
)");
    // Unlike the terms, the consent scene reports no screen view, so the list starts with the
    // logo.
    const std::vector<std::string> views{"LOGO", "TITLE"};
    EXPECT_EQ(screenViews(), views);
}

}  // namespace
}  // namespace gridora::e2e

/*
 * Drives the match search overlay with commands, answers, touches and the back key, and checks
 * when it shows and what it keeps from the scene below. The fixture counts the overlay's leave
 * callbacks in leaves_ and records in heard_ whatever input gets through to the scene. Tests of
 * input start a search first, then read the two records together: a cancel must raise one and
 * leave the other alone.
 */
#include "apps/desktop/match_search_overlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine2d/input/EventDispatcher.h"
#include "engine2d/input/EventListener.h"
#include "engine2d/scene/Director.h"
#include "engine2d/scene/Scene.h"
#include "engine2d/testing/Driver.h"

namespace gridora::desktop {
namespace {

using engine2d::Vec2;

constexpr const char* kStartMatch = R"({"command": "startmatch"})";
constexpr const char* kTaken = R"({"command": "startmatch", "ret_code": "0", "ret_msg": ""})";

// The event is JSON inside a JSON string, hence the escaped quotes: "setopp" gives a ret_msg that
// reads {"setdatacom": "setopp"} once unescaped.
std::string roomEvent(const std::string& name) {
    return R"({"command": "onsetdata", "ret_code": "0", "ret_msg": "{\"setdatacom\": \")" + name +
           R"(\"}"})";
}

// The overlay over a scene that takes every touch and the back key, to see what reaches it.
class MatchSearchOverlayTest : public ::testing::Test {
protected:
    MatchSearchOverlayTest() {
        overlay_ = MatchSearchOverlay::create([this] { ++leaves_; });
        // The overlay hangs on the director and not on the scene, so the listeners below belong to
        // a different node tree.
        driver_.director().setNotificationNode(overlay_);
        engine2d::Scene* scene = engine2d::Scene::create();
        driver_.runWithScene(scene);
        auto* touches = engine2d::EventListenerTouchOneByOne::create();
        touches->onTouchBegan = [this](engine2d::Touch*, engine2d::Event*) {
            heard_.push_back("touch");
            return true;
        };
        auto* keys = engine2d::EventListenerKeyboard::create();
        keys->onKeyReleased = [this](engine2d::KeyCode, engine2d::Event*) {
            heard_.push_back("back");
        };
        auto* dispatcher = driver_.director().getEventDispatcher();
        dispatcher->addEventListenerWithSceneGraphPriority(touches, scene);
        dispatcher->addEventListenerWithSceneGraphPriority(keys, scene);
    }

    void startSearch() {
        overlay_->commandSent(kStartMatch, kTaken);
        ASSERT_TRUE(overlay_->isShowing());
    }

    static Vec2 middleOf(const engine2d::Node* node) {
        // The node's middle is taken in its own coordinates and then converted, because the
        // driver's taps are given in world coordinates.
        const engine2d::Size size = node->getContentSize();
        return node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
    }

    engine2d::testing::Driver driver_;
    MatchSearchOverlay* overlay_;
    int leaves_ = 0;
    std::vector<std::string> heard_;
};

TEST_F(MatchSearchOverlayTest, ShowsFromATakenSearchUntilTheAnswerThatEndsIt) {
    const struct {
        const char* command;
        const char* answer;
        bool shows;
    } sent[] = {
        {kStartMatch, kTaken, true},
        {R"({"command": "startmatch33"})", kTaken, true},
        {kStartMatch, R"({"command": "startmatch", "ret_code": "1", "ret_msg": "busy"})", false},
        {R"({"command": "googlelogin"})", kTaken, false},
        {"not json", kTaken, false},
    };
    for (const auto& c : sent) {
        // Hides what the row before may have left showing, so that a row expecting false cannot
        // fail on an earlier search.
        overlay_->answerArrived(roomEvent("myoutend"));
        overlay_->commandSent(c.command, c.answer);
        EXPECT_EQ(overlay_->isShowing(), c.shows) << c.command << " " << c.answer;
    }

    const struct {
        std::string answer;
        bool ends;
    } answers[] = {
        {roomEvent("setopp"), true},
        {roomEvent("myoutend"), true},
        {R"({"command": "onerror", "ret_code": "1", "ret_msg": "lost"})", true},
        {R"({"command": "googlelogout", "ret_code": "0", "ret_msg": ""})", true},
        {roomEvent("setmy"), false},
        {R"({"command": "onmessage", "ret_code": "0", "ret_msg": "{}"})", false},
        {"{", false},
    };
    for (const auto& c : answers) {
        // Each answer meets a fresh search, since the one before may have ended it.
        startSearch();
        overlay_->answerArrived(c.answer);
        EXPECT_EQ(overlay_->isShowing(), !c.ends) << c.answer;
    }
    EXPECT_EQ(leaves_, 0) << "only the player cancels";
}

TEST_F(MatchSearchOverlayTest, ThePanelIsNearTheTopClearOfTheBoard) {
    startSearch();
    const engine2d::Rect panel = overlay_->panel()->getBoundingBox();
    EXPECT_LE(panel.getMaxY(), MatchSearchOverlay::kPanelTop);
    // With y growing upwards, the panel's lower edge must lie above 400, half of the 800 high
    // screen.
    EXPECT_GT(panel.getMinY(), 800 / 2) << "clear of the middle of the screen";
    EXPECT_NEAR(panel.getMidX(), 240, 0.5f);
}

TEST_F(MatchSearchOverlayTest, CancelLeavesTheSearchAndTakesOnlyThePanelsTouches) {
    startSearch();
    driver_.tap(240, 200);
    EXPECT_EQ(heard_, std::vector<std::string>{"touch"}) << "off the panel the scene has it";
    EXPECT_TRUE(overlay_->isShowing());

    // A point 4 units in from the panel's corner is on the panel but off its button: the touch is
    // taken, yet nothing is cancelled.
    const Vec2 panel = overlay_->panel()->convertToWorldSpace(Vec2(4, 4));
    driver_.tap(panel.x, panel.y);
    EXPECT_EQ(leaves_, 0) << "the panel beside its button";
    EXPECT_TRUE(overlay_->isShowing());

    const Vec2 cancel = middleOf(overlay_->cancelButton());
    driver_.press(cancel.x, cancel.y);
    // The release lands far from the button, and the press must then neither cancel nor reach the
    // scene.
    driver_.release(240, 200);
    EXPECT_EQ(leaves_, 0) << "a press that slid off the button";

    driver_.tap(cancel.x, cancel.y);
    EXPECT_EQ(leaves_, 1);
    EXPECT_FALSE(overlay_->isShowing());
    // The one entry is the first tap off the panel; the corner tap, the slid press and the cancel
    // added none.
    EXPECT_EQ(heard_.size(), 1u) << "the scene heard none of the panel's touches";

    driver_.tap(cancel.x, cancel.y);
    EXPECT_EQ(leaves_, 1) << "hidden, it takes nothing";
    // The same spot now belongs to the scene, which hears its second touch.
    EXPECT_EQ(heard_.size(), 2u);
}

TEST_F(MatchSearchOverlayTest, TheBackKeyCancelsWhileItShows) {
    startSearch();
    driver_.backKey();
    EXPECT_EQ(leaves_, 1);
    EXPECT_FALSE(overlay_->isShowing());
    EXPECT_TRUE(heard_.empty()) << "the scene does not go back as well";
    // With the overlay hidden the second press goes to the scene, so heard_ gets its first entry
    // while leaves_ stays at 1.
    driver_.backKey();
    EXPECT_EQ(leaves_, 1);
    EXPECT_EQ(heard_, std::vector<std::string>{"back"});
}

}  // namespace
}  // namespace gridora::desktop

/*
 * Drives popups with taps, drags and the back key and records their answers as words in one
 * string, so that the order and number of answers are checked together. The fixture builds a scene
 * with an owner layer, on which a popup is shown modally: the owner's touch input goes off, an
 * answer closes the popup, and the next frame removes it and turns the owner's input on again.
 * That is why tests run a frame between closing a popup and using what lies under it. Some tests
 * only check positions, message text and looks, on popups that are never shown.
 */
#include "gridora/ui/pop_layer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine2d/media/NullAudioEngine.h"
#include "engine2d/scene/Director.h"
#include "engine2d/scene/Scene.h"
#include "engine2d/scene/Sprite.h"
#include "gridora/server/var_list.h"
#include "gridora/ui/gdpr_pop_layer.h"
#include "tests/gridora/app/app_world.h"
#include "tests/gridora/ui/ui_fixture.h"

namespace gridora {
namespace {

using engine2d::Color3B;
using engine2d::Sprite;
using engine2d::Vec2;
using testing_support::picture;

// The answers a popup gives; a base of the fixture, so that it outlives the driver, whose end
// destroys the popups.
struct AnswerLog {
    void yes() { add("yes"); }
    void no() { add("no"); }
    void ok() { add("ok"); }
    void hide() { add("hide"); }
    void dismiss() { add("dismiss"); }
    void extra() { add("extra"); }
    // Words are joined by one space and none leads, so a yes followed by a no reads "yes no", and
    // a repeated answer shows as a repeated word.
    void add(const std::string& answer) { log += (log.empty() ? "" : " ") + answer; }

    std::string log;
};

// The popups in a world with the application manager, which plays their click.
class PopupTest : public AnswerLog, public gridora::testing::AppWorld {
protected:
    PopupTest() {
        // Written before the manager is made below, so that the click's name has a sound file to
        // stand for in this world; clicks() counts the plays of that file.
        writePlist("raw/SoundEffects.plist", {{"BTN_CLICK", "btn_click.ogg"}});
        AppManager::restartSharedAppManager();
        AppManager::sharedAppManager();  // made in this world
        engine2d::Scene* scene = engine2d::Scene::create();
        owner = testing_support::OwnerLayer::create();
        scene->addChild(owner);
        driver.runWithScene(scene);
    }
    int clicks() const {
        return audio->count(engine2d::NullAudioEngine::Op::Play, "mfx/btn_click.ogg");
    }

    void writePicture(const std::string& name, int width, int height) const {
        engine2d::Image image;
        image.width = width;
        image.height = height;
        // Every byte is 0xff, which makes an opaque white picture; the tests go by sizes, not by
        // content. The casts widen the factors before they are multiplied.
        image.rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4,
                          0xff);
        std::filesystem::create_directories((resources / name).parent_path());
        // A failed ASSERT leaves only this helper; the test itself goes on with the failure
        // recorded.
        ASSERT_TRUE(image.savePng((resources / name).string()));
    }

    // The sizes enter into the tests: a button of 100 by 50 gives the area that taps and drags are
    // worked out from. Tests that leave out this call run with missing pictures or with cached
    // frames.
    void writePopupPictures() {
        writePicture("common/popup.png", 48, 48);
        writePicture("common/popup_close.png", 30, 30);
        writePicture("common/button_yes.png", 100, 50);
        writePicture("common/button_no.png", 100, 50);
        writePicture("gdpr/board.webp", 450, 500);
        writePicture("gdpr/bt_close.webp", 40, 40);
    }

    testing_support::OwnerLayer* owner = nullptr;

    // Shown as the scenes show it, modal on the owner.
    template <class Popup>
    Popup* show(Popup* popup) {
        // The true makes the popup modal, which turns off the owner's touch input until the popup
        // is removed. The pointer comes back with its own type, so calls can be chained on it.
        owner->addLayer(popup, true, 0);
        return popup;
    }

    // Taps the centre of `node` in design coordinates.
    void tapOn(const engine2d::Node* node) {
        const engine2d::Size size = node->getContentSize();
        // The conversion takes in the panel's place on the screen, so the tap follows a button
        // wherever its popup puts it; a 100 by 50 button is tapped at its own (50, 25).
        const Vec2 centre = node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
        driver.tap(centre.x, centre.y);
    }

    // Closing only marks the popup, and the removal comes with the next tick. This runs that one
    // tick and tells whether the parent has gone.
    bool removedAfterTick(engine2d::Node* popup) {
        const engine2d::RefPtr<engine2d::Node> keep = popup;  // the tick also destroys it
        driver.frame();
        return keep->getParent() == nullptr;
    }
};

TEST_F(PopupTest, EachButtonAnswersPlaysTheClickAndClosesOnce) {
    writePopupPictures();
    enum Button { YES, NO, OK, CLOSE };
    const struct {
        Button button;
        const char* answer;
    } cases[] = {{YES, "yes"}, {NO, "no"}, {OK, "ok"}, {CLOSE, "hide"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        log.clear();
        const int clicksBefore = clicks();
        PopLayer* popup = show(PopLayer::create());
        TouchSprite* buttons[] = {popup->addYesBtn("common/button_yes.png", 300, 65,
                                                   static_cast<AnswerLog*>(this), &AnswerLog::yes),
                                  popup->addNoBtn("common/button_no.png", 100, 65,
                                                  static_cast<AnswerLog*>(this), &AnswerLog::no),
                                  popup->addOkBtn("common/button_yes.png", 200, 160,
                                                  static_cast<AnswerLog*>(this), &AnswerLog::ok),
                                  popup->getCloseButton()};
        popup->setHideClickFunc(static_cast<AnswerLog*>(this), &AnswerLog::hide);
        // This answer belongs to a popup destroyed without having been closed; it is set here to
        // show that it stays out once a button has closed the popup.
        popup->setNoClickFunc(static_cast<AnswerLog*>(this), &AnswerLog::dismiss);
        // Holds the popup beyond its removal, so that its destruction happens at the reset below
        // and not during the tick.
        engine2d::RefPtr<PopLayer> kept = popup;

        tapOn(buttons[c.button]);
        tapOn(buttons[c.button]);  // before the removal's tick: no second answer
        EXPECT_EQ(log, c.answer);
        EXPECT_EQ(clicks() - clicksBefore, 1);
        EXPECT_TRUE(popup->isClosed());
        EXPECT_FALSE(owner->isTouchEnabled());
        EXPECT_TRUE(removedAfterTick(popup));
        EXPECT_TRUE(owner->isTouchEnabled());
        kept.reset();  // closed, so no dismiss answer
        EXPECT_EQ(log, c.answer);
    }
}

TEST_F(PopupTest, OnceTheManagerHasGoneAButtonAnswersSilently) {
    writePopupPictures();
    AppManager::purgeSharedAppManager();  // as at process end
    PopLayer* popup = show(PopLayer::create());
    TouchSprite* yes = popup->addYesBtn("common/button_yes.png", 300, 65,
                                        static_cast<AnswerLog*>(this), &AnswerLog::yes);
    tapOn(yes);
    EXPECT_EQ(log, "yes");
    EXPECT_EQ(clicks(), 0);
    EXPECT_TRUE(popup->isClosed());
}

TEST_F(PopupTest, TheBackKeyAnswersByWhichButtonsThePopupHas) {
    writePopupPictures();
    // With the close button hidden, the key gives the answer of the OK button or of the no button,
    // whichever there is. With it showing, the key gives the no answer if the popup has one, then
    // the hide answer if one is set; an OK button stays silent then, as the fourth row shows. In
    // the last row nothing is answered, yet the popup closes.
    const struct {
        const char* name;
        bool yesAndNo;
        bool okButton;
        bool hideCloseButton;
        bool hideAnswer;
        const char* answers;
    } cases[] = {
        {"OK only, no close button", false, true, true, false, "ok"},
        {"yes and no, no close button", true, false, true, false, "no"},
        {"close button with hide and no", true, false, false, true, "no hide"},
        {"close button with hide only", false, true, false, true, "hide"},
        {"close button without hide", false, true, false, false, ""},
    };
    auto* answers = static_cast<AnswerLog*>(this);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        PopLayer* popup = show(PopLayer::create());
        if (c.yesAndNo) {
            popup->addYesBtn("common/button_yes.png", 300, 65, answers, &AnswerLog::yes);
            popup->addNoBtn("common/button_no.png", 100, 65, answers, &AnswerLog::no);
        }
        if (c.okButton) {
            popup->addOkBtn("common/button_yes.png", 200, 65, answers, &AnswerLog::ok);
        }
        if (c.hideCloseButton) {
            popup->hide_Back_Btn();
        }
        if (c.hideAnswer) {
            popup->setHideClickFunc(answers, &AnswerLog::hide);
        }
        driver.backKey();
        driver.backKey();  // already closed: nothing more
        EXPECT_EQ(log, c.answers);
        EXPECT_EQ(clicks(), 0);
        EXPECT_TRUE(removedAfterTick(popup));
    }
    EXPECT_EQ(owner->getChildrenCount(), 0u);
}

TEST_F(PopupTest, APopupCoveredByAnotherHearsNeitherKeyNorTouch) {
    writePopupPictures();
    auto* answers = static_cast<AnswerLog*>(this);
    PopLayer* lower = show(PopLayer::create());
    TouchSprite* lowerYes =
        lower->addYesBtn("common/button_yes.png", 300, 65, answers, &AnswerLog::yes);
    lower->setHideClickFunc(answers, &AnswerLog::hide);
    PopLayer* upper = PopLayer::create();
    upper->addOkBtn("common/button_no.png", 200, 200, answers, &AnswerLog::ok);
    upper->hide_Back_Btn();
    lower->addLayer(upper, true, 0);

    tapOn(lowerYes);  // not covered by the upper popup's button, but its layer is switched off
    EXPECT_EQ(log, "");
    driver.backKey();
    // The upper popup has an OK button and no close button, so the key means OK there; for the
    // lower one, with its close button showing, the same key means hide.
    EXPECT_EQ(log, "ok");
    driver.frame();
    driver.backKey();  // the lower popup is on again
    EXPECT_EQ(log, "ok hide");
    EXPECT_EQ(log.find("yes"), std::string::npos);
}

TEST_F(PopupTest, TheScenesButtonsRefuseWhileAPopupCoversIt) {
    writePopupPictures();
    TouchSprite* pause = TouchSprite::createWithNodes(picture(60, 60), nullptr, nullptr, owner,
                                                      &testing_support::OwnerLayer::onClick_Button);
    // The panel is 400 by 280 around (240, 400) and so ends at y 540; a tap at y 650 meets the
    // scene's button with no part of the panel over it.
    pause->setPosition(440, 650);  // outside the popup's panel
    owner->addChild(pause);
    PopLayer* popup = show(PopLayer::create());
    popup->addOkBtn("common/button_yes.png", 200, 65, static_cast<AnswerLog*>(this),
                    &AnswerLog::ok);

    driver.tap(440, 650);
    EXPECT_EQ(owner->clicks, 0);
    EXPECT_EQ(owner->log, "B1");  // asked, and refused: the scene's touch input is off
    driver.backKey();
    EXPECT_EQ(log, "");  // the close button shows and there is no hide answer
    driver.frame();
    driver.tap(440, 650);
    EXPECT_EQ(owner->clicks, 1);
}

TEST_F(PopupTest, DraggingOffAButtonGivesNoAnswer) {
    writePopupPictures();
    PopLayer* popup = show(PopLayer::create());
    // The panel's lower left corner lies at (40, 260), so a button placed at (300, 65) is centred
    // on (340, 325) on the screen.
    popup->addYesBtn("common/button_yes.png", 300, 65, static_cast<AnswerLog*>(this),
                     &AnswerLog::yes);
    // The button covers x 290..390, y 300..350 on the screen.
    driver.press(340, 325);
    // This is 50 above the button's top edge at 350; the finger is let go there, so the press ends
    // outside and the popup stays open.
    driver.move(340, 400);
    driver.release(340, 400);
    EXPECT_EQ(log, "");
    EXPECT_EQ(clicks(), 0);
    EXPECT_FALSE(popup->isClosed());
}

TEST_F(PopupTest, TheExtraButtonAnswersAsOftenAsPressedAndLeavesThePopupOpen) {
    writePopupPictures();
    auto* answers = static_cast<AnswerLog*>(this);
    GdprPopLayer* popup = show(GdprPopLayer::create());
    TouchSprite* extra =
        popup->addExtraBtn("common/button_no.png", 380, 185, answers, &AnswerLog::extra);
    popup->setHideClickFunc(answers, &AnswerLog::hide);
    for (int i = 0; i < 3; ++i) {
        tapOn(extra);
        // A popup closed by the tap would be removed in this frame, and the checks after the loop
        // would find it without its parent.
        driver.frame();
    }
    EXPECT_EQ(log, "extra extra extra");
    EXPECT_EQ(clicks(), 3);
    EXPECT_FALSE(popup->isClosed());
    EXPECT_EQ(popup->getParent(), owner);

    tapOn(popup->getCloseButton());
    EXPECT_EQ(log, "extra extra extra hide");
    EXPECT_TRUE(removedAfterTick(popup));
}

TEST_F(PopupTest, ThePopupsBackKeyGoesByTheCloseButton) {
    writePopupPictures();
    auto* answers = static_cast<AnswerLog*>(this);
    GdprPopLayer* consent = show(GdprPopLayer::create());
    consent->addOkBtn("common/button_yes.png", 225, 88, answers, &AnswerLog::ok);
    consent->setNoClickFunc(answers, &AnswerLog::no);
    consent->hide_CloseX_Btn();
    // With its close button hidden, this popup answers with the function set for no and then with
    // the OK button's, in that order.
    driver.backKey();
    EXPECT_EQ(log, "no ok");
    EXPECT_TRUE(removedAfterTick(consent));
}

TEST_F(PopupTest, ANeverClosedPopupGivesItsDestructionAnswerUnlessItsOwnerWentFirst) {
    writePopupPictures();
    auto* answers = static_cast<AnswerLog*>(this);
    PopLayer* popup = show(PopLayer::create());
    popup->setNoClickFunc(answers, &AnswerLog::dismiss);
    GdprPopLayer* consent = show(GdprPopLayer::create());
    consent->setNoClickFunc(answers, &AnswerLog::no);
    // Removal by the owner does not mark the popup as closed, so its destruction in the next frame
    // still gives the answer.
    owner->removeLayer(consent);  // taken away by the owner, not closed
    driver.frame();
    EXPECT_EQ(log, "no");
    owner->removeLayer(popup);
    driver.frame();
    EXPECT_EQ(log, "no dismiss");

    // A scene torn down with its popup open: the answer's target may be gone with it.
    log.clear();
    show(PopLayer::create())->setNoClickFunc(answers, &AnswerLog::dismiss);
    show(GdprPopLayer::create())->setNoClickFunc(answers, &AnswerLog::no);
    // The owner goes down with the old scene, and popups whose owner went first stay silent. The
    // fixture's owner pointer must not be used after this.
    driver.director().replaceScene(engine2d::Scene::create());
    driver.frame();
    driver.frame();
    EXPECT_EQ(log, "");
}

TEST_F(PopupTest, AnAnswerMayTakeThePopupAwayAtOnce) {
    writePopupPictures();
    struct Remover {
        // Runs inside the popup's own handling of the key or the tap and drops the owner's hold on
        // it, so the popup may be destroyed before that handling returns.
        void remove() { owner->removeLayer(popup); }
        ZtLayer* owner;
        PopLayer* popup;
    } remover{owner, nullptr};
    for (bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "back key" : "button");
        remover.popup = show(PopLayer::create());
        TouchSprite* ok =
            remover.popup->addOkBtn("common/button_yes.png", 200, 65, &remover, &Remover::remove);
        remover.popup->hide_Back_Btn();
        driver.frame();  // nothing holds the popup but its owner now
        if (byKey) {
            driver.backKey();
        } else {
            tapOn(ok);
        }
        EXPECT_EQ(owner->getChildrenCount(), 0u);
        driver.frame();
        EXPECT_TRUE(owner->isTouchEnabled());
    }
}

// Every message is a text of a text table or of the game-data server, where "|" marks a line
// break: questions, the server's notice and update offer (the helper the title's checks show
// them with), the game service's errors.
TEST_F(PopupTest, EveryMessageShowsItsLineBreakMarksAsLineBreaks) {
    VarList& vars = *VarList::getInstance();
    vars.setSVR_VAR_Notify_TxtValue("The servers rest tonight.|Back at 6:00.");
    vars.setSVR_VAR_Option_Update_VALUE("Version 26 is out.|Update now?");
    // Each mark becomes one line break, also when two stand together or one stands last: "a||b|"
    // has three marks and gives three breaks.
    const struct {
        const char* kind;
        std::string text;
        std::string shown;
    } cases[] = {
        {"question", "Quit this game and|go back to the menu?",
         "Quit this game and\ngo back to the menu?"},
        {"notice", vars.getSVR_VAR_Notify_TxtValue(), "The servers rest tonight.\nBack at 6:00."},
        {"update offer", vars.getSVR_VAR_Option_Update_VALUE(), "Version 26 is out.\nUpdate now?"},
        {"error", "Game error.|[RECONNECT_REQUIRED]", "Game error.\n[RECONNECT_REQUIRED]"},
        {"blank line", "a||b|", "a\n\nb\n"},
        {"no mark", "Quit?", "Quit?"},
    };
    for (const auto& c : cases) {
        PopLayer* popup = PopLayer::create();
        popup->setMessage(c.text);
        EXPECT_EQ(popup->getMessageLabel()->getString(), c.shown) << c.kind;
    }
}

TEST_F(PopupTest, SizeAndMessageOperationsPlaceThePartsOnThePanel) {
    writePopupPictures();
    PopLayer* popup = PopLayer::create();
    EXPECT_EQ(popup->getPopSize(), engine2d::Size(400, 280));
    EXPECT_EQ(popup->getOpacity(), 100);
    // The wider panel stays centred on (240, 400), and the close button keeps 26 from the right
    // and top edges: 450 - 26 = 424 and 280 - 26 = 254.
    popup->setPopSize(450, 280);
    EXPECT_EQ(popup->getPanel()->getContentSize(), engine2d::Size(450, 280));
    EXPECT_EQ(popup->getPanel()->getPosition(), Vec2(240, 400));
    EXPECT_EQ(popup->getCloseButton()->getPosition(), Vec2(424, 254));
    engine2d::Label* message = popup->getMessageLabel();
    EXPECT_EQ(message->getPosition(), Vec2(225, 180));
    EXPECT_EQ(message->getDimensions().width, 408);

    // The fraction runs over the panel's height less 42, which is 238, and starts at 31, so 0.65
    // gives 185.7. Fractions outside 0 to 1 are clamped, which is why 2 lands on 238 + 31 = 269
    // and -1 on 31.
    popup->setMessagePositionY(0.65f);
    EXPECT_FLOAT_EQ(message->getPositionY(), 0.65f * 238 + 31);
    popup->setMessagePositionY(2);
    EXPECT_FLOAT_EQ(message->getPositionY(), 269);
    popup->setMessagePositionX(-1);
    EXPECT_FLOAT_EQ(message->getPositionX(), 31);
    popup->setMessage("Quit?");
    EXPECT_EQ(message->getString(), "Quit?");

    Sprite* image = picture(418, 569);
    // Here the fractions apply to the whole panel without a margin: 0.5 of 450 is 225 and 0.25 of
    // 280 is 70.
    popup->setBackground(image, 0.5f, 0.25f);
    EXPECT_EQ(image->getParent(), popup->getPanel());
    EXPECT_EQ(image->getPosition(), Vec2(225, 70));
    // Only the panel's own picture turns transparent; the opacity is not passed down, so the
    // background put on it stays fully visible.
    popup->hide_Back_Img();
    EXPECT_EQ(popup->getPanel()->getOpacity(), 0);
    EXPECT_EQ(image->getDisplayedOpacity(), 255);

    // Answer buttons stack yes below no below OK; pressed looks come from the same picture.
    TouchSprite* yes = popup->addYesBtn("common/button_yes.png", 337, 65, {});
    TouchSprite* no = popup->addNoBtn("common/button_no.png", 67, 65, {});
    TouchSprite* ok = popup->addOkBtn("common/button_yes.png", "common/button_no.png", 225, 65, {});
    EXPECT_EQ(yes->getLocalZOrder(), 20);
    EXPECT_EQ(no->getLocalZOrder(), 30);
    EXPECT_EQ(ok->getLocalZOrder(), 40);
    // With one picture given, the pressed look is the same texture tinted, made fainter and scaled
    // by 0.99, so a button 100 wide shrinks to 99.
    const auto* pressed = dynamic_cast<Sprite*>(yes->getSelectedImage());
    ASSERT_NE(pressed, nullptr);
    EXPECT_EQ(pressed->getTexture(), dynamic_cast<Sprite*>(yes->getNormalImage())->getTexture());
    EXPECT_EQ(pressed->getColor(), Color3B(200, 200, 200));
    EXPECT_EQ(pressed->getOpacity(), 200);
    EXPECT_FLOAT_EQ(pressed->getScale(), 99.0f / 100.0f);
    EXPECT_EQ(ok->getSelectedImage()->getColor(), Color3B::WHITE);  // given, used as it is

    GdprPopLayer* consent = GdprPopLayer::create();
    TouchSprite* agree = consent->addOkBtn("common/button_yes.png", 225, 88, {});
    EXPECT_EQ(agree->getParent(), consent->getBoard());
    EXPECT_EQ(agree->getSelectedImage()->getColor(), Color3B(125, 147, 185));
    EXPECT_EQ(consent->getCloseButton()->getPosition(), Vec2(410, 412));
}

TEST_F(PopupTest, FrameNameButtonsAnswerAndLookLikeTheirFileTwins) {
    using engine2d::Rect;
    // No picture file is written in this test, so the buttons' looks can only come from these
    // three regions of one 256 by 64 texture.
    engine2d::Texture* atlas = engine2d::testing_support::memoryTexture(256, 64);
    testing_support::cacheFrame("yes", atlas, Rect(0, 0, 100, 50));
    testing_support::cacheFrame("no", atlas, Rect(100, 0, 100, 50));
    testing_support::cacheFrame("no_on", atlas, Rect(200, 0, 50, 50));
    auto* answers = static_cast<AnswerLog*>(this);
    enum Button { YES, NO, OK };
    const struct {
        Button button;
        const char* answer;
    } cases[] = {{YES, "yes"}, {NO, "no"}, {OK, "ok"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        log.clear();
        const int clicksBefore = clicks();
        PopLayer* popup = show(PopLayer::create());
        TouchSprite* buttons[] = {
            popup->addYesBtnWithSpriteFrameName("yes", 300, 65, answers, &AnswerLog::yes),
            popup->addNoBtnWithSpriteFrameName("no", "no_on", 100, 65, {answers, &AnswerLog::no}),
            popup->addOkBtnWithSpriteFrameName("yes", 200, 160, answers, &AnswerLog::ok)};
        EXPECT_EQ(buttons[YES]->getLocalZOrder(), 20);
        EXPECT_EQ(buttons[NO]->getLocalZOrder(), 30);
        EXPECT_EQ(buttons[OK]->getLocalZOrder(), 40);

        // The pressed look made from the frame's region, or the given frame used as it is.
        const auto* pressed = dynamic_cast<Sprite*>(buttons[YES]->getSelectedImage());
        ASSERT_NE(pressed, nullptr);
        EXPECT_EQ(pressed->getTexture(), atlas);
        // The region has to match too: the texture alone would be equal even if the whole atlas
        // were drawn.
        EXPECT_EQ(pressed->getTextureRect(), Rect(0, 0, 100, 50));
        EXPECT_EQ(pressed->getColor(), Color3B(200, 200, 200));
        EXPECT_EQ(pressed->getOpacity(), 200);
        EXPECT_FLOAT_EQ(pressed->getScale(), 99.0f / 100.0f);
        const auto* given = dynamic_cast<Sprite*>(buttons[NO]->getSelectedImage());
        ASSERT_NE(given, nullptr);
        EXPECT_EQ(given->getTextureRect(), Rect(200, 0, 50, 50));
        EXPECT_EQ(given->getColor(), Color3B::WHITE);

        tapOn(buttons[c.button]);
        EXPECT_EQ(log, c.answer);
        EXPECT_EQ(clicks() - clicksBefore, 1);
        EXPECT_TRUE(removedAfterTick(popup));
    }
}

TEST_F(PopupTest, AnUnknownFrameNameGivesAnEmptyButtonAsAMissingFileDoes) {
    auto* answers = static_cast<AnswerLog*>(this);
    PopLayer* popup = show(PopLayer::create());
    // A button comes back even for an unknown name. Without images its size is zero, so it cannot
    // be hit, but its answer is still there for the back key.
    TouchSprite* ok =
        popup->addOkBtnWithSpriteFrameName("unknown", 200, 65, answers, &AnswerLog::ok);
    popup->hide_Back_Btn();
    EXPECT_EQ(ok->getNormalImage(), nullptr);
    EXPECT_EQ(ok->getSelectedImage(), nullptr);
    EXPECT_EQ(ok->getContentSize(), engine2d::Size(0, 0));
    tapOn(ok);
    EXPECT_EQ(log, "");
    driver.backKey();
    EXPECT_EQ(log, "ok");
    EXPECT_TRUE(removedAfterTick(popup));
}

TEST_F(PopupTest, MissingPicturesLeaveWorkingPopups) {
    auto* answers = static_cast<AnswerLog*>(this);
    PopLayer* popup = show(PopLayer::create());
    popup->addOkBtn("common/button_done.png", 200, 65, answers, &AnswerLog::ok);
    popup->hide_Back_Btn();
    popup->setMessage("No pictures");
    GdprPopLayer* consent = GdprPopLayer::create();
    popup->addLayer(consent, true, 0);
    consent->addExtraBtn("gdpr/learnmore.webp", 380, 185, answers, &AnswerLog::extra);
    consent->setHideClickFunc(answers, &AnswerLog::hide);
    driver.tap(240, 400);
    EXPECT_EQ(log, "");

    // The consent popup lies on top and shows its close button, so the key means hide; after the
    // frame has removed it, the popup beneath answers OK.
    driver.backKey();
    driver.frame();
    driver.backKey();
    driver.frame();
    EXPECT_EQ(log, "hide ok");
    EXPECT_EQ(owner->getChildrenCount(), 0u);
}

}  // namespace
}  // namespace gridora

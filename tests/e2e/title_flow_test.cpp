// From the front door to every game and back: the title's games, the stage selection, the two
// players' board choice, the options, the side panel, the quit question and the back key, from a
// fresh installation.

#include <algorithm>
#include <string>
#include <vector>

#include "engine2d/media/Texture.h"
#include "engine2d/scene/Scene.h"
#include "gridora/app/save_data.h"
#include "gridora/host/native_entry.h"
#include "gridora/menus/menu_links.h"
#include "tests/e2e/title_fixture.h"

namespace gridora::e2e {
namespace {

using host::methods::kGoGoogleZentor;
using host::methods::kHideAd;
using host::methods::kHideMidAd;
using host::methods::kSendTrackerInfo;
using host::methods::kShowAd;
using host::methods::kShowMidAd;

class TitleFlowTest : public TitleFixture {
protected:
    void TearDown() override {
        setPromotionLinks({});
        TitleFixture::TearDown();
    }

    std::vector<std::string> trackedLabels() const {
        std::vector<std::string> labels;
        for (const host::RecordedCall& call : host_->callsOf(kSendTrackerInfo)) {
            labels.push_back(std::get<std::string>(call.args.at(3)));
        }
        return labels;
    }
    bool tracked(const std::string& label) const {
        const std::vector<std::string> labels = trackedLabels();
        return std::find(labels.begin(), labels.end(), label) != labels.end();
    }
    std::size_t calls(const host::HostMethod& method) const {
        return host_->callsOf(method).size();
    }

    // Which of the nine level panels take touches.
    std::vector<bool> openLevels() const {
        std::vector<bool> open;
        open.reserve(StageScene::kLevels);
        for (int level = 0; level < StageScene::kLevels; ++level) {
            open.push_back(stage()->getPanel(level)->isEnabled());
        }
        return open;
    }
    static std::vector<bool> firstOpen(int count) {
        std::vector<bool> open(StageScene::kLevels, false);
        for (int i = 0; i < count; ++i) {
            open[static_cast<std::size_t>(i)] = true;
        }
        return open;
    }
};

TEST_F(TitleFlowTest, NoughtsAndCrossesFromTheTitleAndBackByTheMenu) {
    ASSERT_TRUE(launchToTitle());
    ASSERT_NE(title(), nullptr) << "the game opens on the title";
    EXPECT_TRUE(app().titleActive);
    EXPECT_EQ(app().getMainLayer(), title());
    const ZtPlayGameListener* first = title();
    EXPECT_EQ(app().getZtPlayGameListener().back(), first);

    app().playSettings.firstMove = false;
    Play3Scene::m_gamemode = 1;
    tap(kSingle3);
    afterFade();
    ASSERT_NE(play3(), nullptr);
    EXPECT_EQ(Play3Scene::m_gamemode, 0);
    EXPECT_TRUE(app().playSettings.firstMove);
    EXPECT_FALSE(app().titleActive);
    EXPECT_TRUE(app().inPlayScene);
    EXPECT_TRUE(tracked("MAIN_GAME_SINGLE"));
    const std::vector<ZtPlayGameListener*>& listeners = app().getZtPlayGameListener();
    EXPECT_EQ(std::count(listeners.begin(), listeners.end(), first), 0) << "the title left";

    // The title's pictures are not kept decoded while the game runs.
    EXPECT_EQ(engine2d::TextureCache::getInstance()->getTextureForKey("title/bg.png"), nullptr);
    EXPECT_NE(engine2d::TextureCache::getInstance()->getTextureForKey("game/top_panel.png"),
              nullptr);

    driver_->advance(2.0F);  // the start effect
    tapPause();
    tapNode("game/bar_menu.png");
    tapNode("common/button_yes.png");
    driver_->advance(1.2F);
    ASSERT_NE(title(), nullptr) << "the game's menu leads to a new title";
    EXPECT_EQ(play3(), nullptr);
    EXPECT_TRUE(app().titleActive);
    EXPECT_FALSE(app().inPlayScene);
}

TEST_F(TitleFlowTest, FiveInARowThroughTheStageAWinAsOUnlocksTheNextLevel) {
    openTitle();
    tap(kSingle5);
    afterFade();
    ASSERT_NE(stage(), nullptr);
    EXPECT_EQ(openLevels(), firstOpen(1)) << "a fresh installation opens level 1 only";
    EXPECT_EQ(stage()->getSelectedLevel(), 0);
    EXPECT_EQ(stage()->getMarker()->getPosition(), engine2d::Vec2(103, 579));
    EXPECT_EQ(labelText("points_x"), "100P");
    EXPECT_EQ(labelText("points_o"), "200P");
    EXPECT_EQ(labelText("total"), "0");
    EXPECT_TRUE(shows("stage/x_1.png"));
    EXPECT_FALSE(shows("stage/o_1.png"));

    tap({241, 577});  // level 2, locked
    EXPECT_EQ(stage()->getSelectedLevel(), 0);
    tap({335, 186});  // O
    EXPECT_TRUE(stage()->isMarkO());
    EXPECT_TRUE(shows("stage/o_1.png"));
    EXPECT_TRUE(shows("stage/x_2.png"));
    EXPECT_EQ(dynamic_cast<engine2d::Label*>(named("points_o"))->getTextColor(),
              engine2d::Color4B(255, 255, 255, 255));
    EXPECT_EQ(dynamic_cast<engine2d::Label*>(named("points_x"))->getTextColor(),
              engine2d::Color4B(99, 107, 109, 255));

    tap({240, 53});  // start
    afterFade();
    scene_ = currentScene();
    ASSERT_NE(scene_, nullptr);
    EXPECT_EQ(PlayScene::m_gamemode, 0);
    EXPECT_EQ(game().level, 0);
    EXPECT_EQ(game().my->stone, kStoneSecond) << "O moves second";
    winAgainstAStalledComputer();
    toResult();
    EXPECT_TRUE(game().won);
    driver_->advance(1.5F);
    tapNode("game/bar_menu.png");
    afterFade();
    scene_ = nullptr;
    ASSERT_NE(title(), nullptr);

    tap(kSingle5);
    afterFade();
    ASSERT_NE(stage(), nullptr);
    EXPECT_EQ(openLevels(), firstOpen(2));
    EXPECT_EQ(stage()->getSelectedLevel(), 1) << "the next level is chosen";
    EXPECT_EQ(labelText("total"), "200");
    EXPECT_EQ(labelText("points_x"), "200P");
}

TEST_F(TitleFlowTest, TheStagesBackButtonAndBackKeyLeadToTheTitle) {
    openTitle();
    tap(kSingle5);
    afterFade();
    driver_->tap(46, 701);
    afterFade();
    ASSERT_NE(title(), nullptr);

    tap(kSingle5);
    afterFade();
    driver_->backKey();
    tap({335, 186});
    EXPECT_FALSE(stage()->isMarkO()) << "nothing reacts while it waits for the title";
    driver_->advance(0.45F);
    EXPECT_NE(stage(), nullptr);
    driver_->advance(0.7F);
    EXPECT_NE(title(), nullptr);
}

// A damaged record or cloud copy cannot open levels that do not exist or lock the first.
struct ClearedCase {
    int32_t stored;
    int openLevels;
    int32_t chosen;
};

class TitleClearedLevelTest : public TitleFlowTest,
                              public ::testing::WithParamInterface<ClearedCase> {};

TEST_P(TitleClearedLevelTest, TheStageTakesTheSavedLevelWithinItsNine) {
    const ClearedCase& c = GetParam();
    SaveData damaged;
    damaged.setSingleClearLv(c.stored);
    ASSERT_TRUE(saveSaveData(damaged));
    AppManager::restartSharedAppManager();
    ASSERT_EQ(app().getSaveData().getSingleClearLv(), c.stored);

    show(StageScene::scene());
    EXPECT_EQ(openLevels(), firstOpen(c.openLevels));
    EXPECT_EQ(stage()->getSelectedLevel(), c.chosen);
    const int row = c.chosen / 3;
    const int column = c.chosen % 3;
    EXPECT_EQ(stage()->getMarker()->getPosition(),
              engine2d::Vec2(103.0F + 138.0F * static_cast<float>(column),
                             579.0F - 112.0F * static_cast<float>(row)));
    tap({240, 53});
    afterFade();
    scene_ = currentScene();
    ASSERT_NE(scene_, nullptr);
    EXPECT_EQ(app().playSettings.level, c.chosen);
    EXPECT_EQ(game().level, c.chosen);
}

INSTANTIATE_TEST_SUITE_P(SavedLevels, TitleClearedLevelTest,
                         ::testing::Values(ClearedCase{99, 9, 8}, ClearedCase{-7, 1, 0},
                                           ClearedCase{-1, 1, 0}, ClearedCase{7, 9, 8},
                                           ClearedCase{8, 9, 8}, ClearedCase{3, 5, 4}));

class TitleTwoPlayerTest : public TitleFlowTest, public ::testing::WithParamInterface<int> {};

TEST_P(TitleTwoPlayerTest, TheBoardChoiceOpensEitherBoardForTwo) {
    const bool five = GetParam() == 5;
    openTitle();
    host_->clearCalls();
    tap(kTwoPlayers);
    EXPECT_TRUE(titleState().choiceOpen);
    EXPECT_EQ(titleState().choicePlayType, 1);
    EXPECT_EQ(calls(kHideAd), 1U);
    EXPECT_EQ(calls(kShowMidAd), 1U);
    EXPECT_TRUE(shows("common/popup_close.png"));
    tap(kSingle5);  // covered by the choice's dimmer
    EXPECT_NE(title(), nullptr);
    EXPECT_TRUE(titleState().choiceOpen);

    app().playSettings.firstMove = false;
    tap(five ? kChoice5 : kChoice3);
    EXPECT_FALSE(titleState().choiceOpen);
    EXPECT_EQ(calls(kHideMidAd), 1U);
    EXPECT_TRUE(tracked("MAIN_GAME_2PLAYER"));
    afterFade();
    EXPECT_TRUE(app().playSettings.firstMove);
    if (five) {
        scene_ = currentScene();
        ASSERT_NE(scene_, nullptr);
        EXPECT_EQ(PlayScene::m_gamemode, 1);
        EXPECT_EQ(PlayScene::m_game33Mode, 0);
        EXPECT_EQ(game().mode(), PlayMode::TwoPlayer);
    } else {
        ASSERT_NE(play3(), nullptr);
        EXPECT_EQ(Play3Scene::m_gamemode, 1);
        EXPECT_EQ(play3()->getGameData()->mode(), PlayMode::TwoPlayer);
    }
}

INSTANTIATE_TEST_SUITE_P(BothBoards, TitleTwoPlayerTest, ::testing::Values(3, 5));

TEST_F(TitleFlowTest, TheBoardChoiceClosesByItsButton) {
    openTitle();
    tap(kTwoPlayers);
    host_->clearCalls();
    tapNode("common/popup_close.png");
    EXPECT_FALSE(titleState().choiceOpen);
    EXPECT_FALSE(shows("common/popup_close.png"));
    EXPECT_EQ(calls(kHideMidAd), 1U);
    EXPECT_EQ(calls(kShowAd), 1U);
}

TEST_F(TitleFlowTest, TheSoundToggleClicksOnlyOnTheWayOn) {
    openTitle();
    tap(kOptions);
    EXPECT_TRUE(titleState().optionOpen);
    EXPECT_TRUE(shows("title/bar_soundon.png"));
    EXPECT_FALSE(shows("title/bar_soundoff.png"));
    EXPECT_EQ(labelText("version"), "Ver 1.2.5GG");
    EXPECT_FALSE(shows("gdpr/bt_option_gdpr.webp")) << "no GDPR in force";
    EXPECT_EQ(soundsPlayed("btn_click.wav"), 1);

    tap(kSoundBar);
    EXPECT_FALSE(app().getSoundOn());
    EXPECT_FALSE(app().getMusicOn());
    EXPECT_TRUE(shows("title/bar_soundoff.png"));
    EXPECT_FALSE(shows("title/bar_soundon.png"));
    EXPECT_EQ(soundsPlayed("btn_click.wav"), 1) << "switching off is silent";

    tap(kSoundBar);
    EXPECT_TRUE(app().getSoundOn());
    EXPECT_TRUE(app().getMusicOn());
    EXPECT_TRUE(shows("title/bar_soundon.png"));
    EXPECT_EQ(soundsPlayed("btn_click.wav"), 2) << "one click on the way on";

    tap(kSoundBar);
    tapNode("common/popup_close.png");
    EXPECT_FALSE(titleState().optionOpen);
    EXPECT_EQ(soundsPlayed("btn_click.wav"), 2) << "sound is off";
    // The next title shows the stored setting.
    show(TitleScene::scene());
    tap(kOptions);
    EXPECT_TRUE(shows("title/bar_soundoff.png"));
}

TEST_F(TitleFlowTest, TheSidePanelOpensAndClosesBySwipeAndByTapOnTheClock) {
    openTitle();
    TouchSprite* panel = dynamic_cast<TouchSprite*>(named("title/sub_bg.png"));
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(shows("dimmer"));
    tap(kSidePanel);
    EXPECT_TRUE(titleState().panelMoving);
    driver_->advance(0.2F);
    EXPECT_FALSE(titleState().panelOpen) << "still sliding";
    driver_->advance(0.1F);
    EXPECT_TRUE(titleState().panelOpen);
    EXPECT_FALSE(titleState().panelMoving);
    EXPECT_EQ(panel->getPosition(), engine2d::Vec2(131, 60));
    EXPECT_TRUE(shows("dimmer"));

    // A short drag moves nothing; a longer one drags the panel at 0.3 of the finger's way.
    driver_->press(kOnSidePanel.x, kOnSidePanel.y);
    driver_->move(kOnSidePanel.x + 60, kOnSidePanel.y);
    EXPECT_EQ(panel->getPositionX(), 131);
    driver_->move(kOnSidePanel.x + 100, kOnSidePanel.y);
    EXPECT_FLOAT_EQ(panel->getPositionX(), 161);
    // Released after 0.5 s it goes back.
    driver_->advance(0.5F);
    driver_->release(kOnSidePanel.x + 100, kOnSidePanel.y);
    EXPECT_EQ(panel->getPositionX(), 131);
    EXPECT_TRUE(titleState().panelOpen);

    // Within 499 ms and more than 70 units: closed, though a server answer moved the
    // application clock an hour on meanwhile.
    driver_->press(kOnSidePanel.x, kOnSidePanel.y);
    driver_->advance(0.2F);
    app().setSvrTimeMs(app().svrTimeMs / 1000 + 3600);
    driver_->move(kOnSidePanel.x + 80, kOnSidePanel.y);
    driver_->release(kOnSidePanel.x + 80, kOnSidePanel.y);
    EXPECT_TRUE(titleState().panelMoving);
    afterSlide();
    EXPECT_FALSE(titleState().panelOpen);
    EXPECT_EQ(panel->getPosition(), engine2d::Vec2(480, 60));
    EXPECT_FALSE(shows("dimmer"));

    // A slow swipe stays slow when the application clock leaps backwards meanwhile.
    tap(kSidePanel);
    afterSlide();
    driver_->press(kOnSidePanel.x, kOnSidePanel.y);
    driver_->advance(0.6F);
    app().setSvrTimeMs(0);
    driver_->release(kOnSidePanel.x + 80, kOnSidePanel.y);
    EXPECT_TRUE(titleState().panelOpen);
    EXPECT_FALSE(titleState().panelMoving);

    // A tap on the dimmer beside it closes it too.
    tap({60, 400});
    EXPECT_TRUE(titleState().panelMoving);
    afterSlide();
    EXPECT_FALSE(titleState().panelOpen);
    tap(kSingle5);
    afterFade();
    EXPECT_NE(stage(), nullptr) << "the main screen reacts again";
}

TEST_F(TitleFlowTest, TheQuitPopupEndsTheGameOnYesAndClosesOnNo) {
    openTitle();
    host_->clearCalls();
    tap(kBack);
    PopLayer* quit = popup();
    ASSERT_NE(quit, nullptr);
    EXPECT_TRUE(titleState().quitOpen);
    EXPECT_EQ(quit->getMessageLabel()->getString(), shownText("quitMessage"));
    EXPECT_EQ(quit->getPopSize(), engine2d::Size(450, 280));
    EXPECT_EQ(quit->getPanel()->getPosition(), engine2d::Vec2(240, 200));
    EXPECT_EQ(named("common/button_yes.png")->getPosition(), engine2d::Vec2(382.5F, 65));
    EXPECT_EQ(named("common/button_no.png")->getPosition(), engine2d::Vec2(67.5F, 65));
    EXPECT_EQ(named("title/more_quit.png")->getPosition(), engine2d::Vec2(225, 65));
    EXPECT_FALSE(quit->getCloseButton()->isVisible());
    EXPECT_EQ(soundsPlayed("pop_warn.wav"), 1);
    EXPECT_EQ(calls(kShowMidAd), 1U);
    EXPECT_EQ(calls(kHideAd), 1U);
    tap(kSingle3);
    afterFade();
    EXPECT_EQ(play3(), nullptr) << "the title beneath the question takes no taps";

    tapNode("common/button_no.png");
    driver_->advance(0.1F);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_FALSE(titleState().quitOpen);
    EXPECT_EQ(calls(kHideMidAd), 1U);
    EXPECT_EQ(calls(kShowAd), 1U);
    EXPECT_FALSE(driver_->director().hasEnded());

    // The more-games button: the maker's store page while no more-games scene may show.
    tap(kBack);
    tapNode("title/more_quit.png");
    EXPECT_EQ(calls(kGoGoogleZentor), 1U);
    EXPECT_TRUE(tracked("END_CALLSHOP"));
    EXPECT_NE(popup(), nullptr);

    tapNode("common/button_yes.png");
    EXPECT_FALSE(titleState().quitOpen);
    driver_->frame();
    EXPECT_TRUE(driver_->director().hasEnded());
}

TEST_F(TitleFlowTest, TheMoreGamesButtonsOpenThePromotionsSceneWhenItMayShow) {
    bool allowed = false;
    engine2d::Scene* more = nullptr;
    setPromotionLinks({.isMoreViewOk = [&] { return allowed; },
                       .moreScene =
                           [&] {
                               more = engine2d::Scene::create();
                               return more;
                           }});
    openTitle();
    tapNode("title/more_btn.png");
    EXPECT_EQ(calls(kGoGoogleZentor), 1U);
    tapNode("title/callhome.png");
    EXPECT_EQ(calls(kGoGoogleZentor), 2U);
    EXPECT_TRUE(tracked("callhome.png"));
    allowed = true;
    tapNode("title/more_btn.png");
    afterFade();
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(driver_->director().getRunningScene(), more);
    EXPECT_FALSE(app().titleActive);
}

// The back key closes the first open thing in this order, then asks to quit.
TEST_F(TitleFlowTest, TheBackKeyClosesTipChoicePanelAndOptionsInTurnThenAsks) {
    openTitle();
    TitleState& flags = title()->state();
    flags.tipOpen = flags.choiceOpen = flags.panelOpen = flags.optionOpen = true;
    driver_->backKey();
    EXPECT_FALSE(flags.tipOpen);
    EXPECT_TRUE(flags.choiceOpen && flags.panelOpen && flags.optionOpen);
    driver_->backKey();
    EXPECT_FALSE(flags.choiceOpen);
    EXPECT_TRUE(flags.panelOpen && flags.optionOpen);
    driver_->backKey();
    EXPECT_TRUE(flags.panelMoving);
    driver_->backKey();
    EXPECT_TRUE(flags.optionOpen) << "nothing while the panel moves";
    afterSlide();
    EXPECT_FALSE(flags.panelOpen);
    driver_->backKey();
    EXPECT_FALSE(flags.optionOpen);
    EXPECT_EQ(popup(), nullptr);
    driver_->backKey();
    ASSERT_NE(popup(), nullptr);
    EXPECT_TRUE(flags.quitOpen);
    // The popup answers the next back key as its no button.
    driver_->backKey();
    driver_->advance(0.1F);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_FALSE(flags.quitOpen);
    EXPECT_FALSE(driver_->director().hasEnded());
}

// Buttons that send a game-service command give touches back after 3.0 s, but never from
// under a modal popup that opened meanwhile.
TEST_F(TitleFlowTest, TheDebounceLeavesTheTitleOffUnderAModalPopup) {
    app().loggedIn = true;
    openTitle();
    tap(kOnline);
    ASSERT_TRUE(titleState().tipOpen);
    tapNode("title/ch_play_btn.png");
    EXPECT_FALSE(titleState().tipOpen);
    EXPECT_EQ(commands("startmatch").size(), 1U);
    EXPECT_FALSE(title()->isTouchEnabled());
    driver_->advance(3.1F);
    EXPECT_TRUE(title()->isTouchEnabled()) << "nothing came: touches are back";

    tap(kOnline33);
    tapNode("title/ch_play_btn.png");
    EXPECT_EQ(commands("startmatch33").size(), 1U);
    // An error popup of the game service opens over the title meanwhile.
    PopLayer* error = PopLayer::create();
    title()->addLayer(error, true, 0);
    driver_->advance(3.1F);
    EXPECT_FALSE(title()->isTouchEnabled());
    tap(kSingle3);
    afterFade();
    EXPECT_EQ(play3(), nullptr) << "the title beneath the popup did not react";
    tapMiddle(error->getCloseButton());
    driver_->advance(0.1F);
    EXPECT_TRUE(title()->isTouchEnabled()) << "closing the popup gives touches back";
}

// A request for a match is left when the player goes to a local game instead.
TEST_F(TitleFlowTest, AnOpenMatchRequestIsLeftWhenTheTitleGoes) {
    app().loggedIn = true;
    openTitle();
    tap(kSingle3);
    afterFade();
    EXPECT_TRUE(commands("leavematch").empty()) << "no request, nothing to leave";

    show(TitleScene::scene());
    tap(kOnline);
    tapNode("title/ch_play_btn.png");
    EXPECT_TRUE(title()->isMatchRequestOpen());
    driver_->advance(3.1F);
    tap(kSingle5);
    EXPECT_TRUE(commands("leavematch").empty());
    driver_->frame();
    EXPECT_EQ(commands("leavematch").size(), 1U) << "sent as the title goes";
    afterFade();
    EXPECT_NE(stage(), nullptr);

    // The online start answers the request: nothing to leave then.
    show(TitleScene::scene());
    tap(kOnline);
    tapNode("title/ch_play_btn.png");
    title()->matchRequestAnswered();
    show(StageScene::scene());
    EXPECT_EQ(commands("leavematch").size(), 1U);
}

TEST_F(TitleFlowTest, SignedOutTheOnlineButtonsAskToSignIn) {
    host_->answerCommand("googlelogin", {R"({"command": "googlelogin", "ret_code": "0"})"});
    openTitle();
    tap(kLeaders);
    PopLayer* signIn = popup();
    ASSERT_NE(signIn, nullptr);
    EXPECT_EQ(signIn->getMessageLabel()->getString(), shownText("nogooglelogin"));
    EXPECT_TRUE(signIn->getCloseButton()->isVisible());
    EXPECT_EQ(signIn->getPanel()->getPosition(), engine2d::Vec2(240, 200));
    EXPECT_TRUE(commands("googleleaderboard").empty());

    tap(kSidePanel);
    EXPECT_FALSE(titleState().panelMoving) << "the popup holds the title";
    tapIn(signIn, "title/sub_signin000.png");
    EXPECT_EQ(commands("googlelogin").size(), 1U);
    driver_->advance(0.1F);
    EXPECT_TRUE(app().loggedIn);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_TRUE(title()->isTouchEnabled());

    tap(kSidePanel);
    afterSlide();
    EXPECT_TRUE(shows("title/sub_signout000.png"));
    EXPECT_FALSE(shows("title/sub_signin000.png"));
    auto* leaders = dynamic_cast<TouchSprite*>(named("title/sub_leader.png"));
    ASSERT_NE(leaders, nullptr);
    EXPECT_TRUE(leaders->isEnabled());
    tapNode("title/sub_leader.png");
    ASSERT_EQ(commands("googleleaderboard").size(), 1U);
    EXPECT_TRUE(tracked("SIDE_LEADERBOARDS"));
    EXPECT_FALSE(tracked("MAIN_LEADERBOARDS"));
}

// The game service's invitation, away from the title, brings a new title that accepts it.
TEST_F(TitleFlowTest, AnInvitationOnTheStageSlidesInATitleThatAcceptsIt) {
    show(StageScene::scene());
    host::nativeZtPlayGameMessageEnd(R"({"command": "googleinviteed"})");
    driver_->advance(0.05F);
    EXPECT_TRUE(dynamic_cast<engine2d::TransitionSlideInR*>(
                    driver_->director().getRunningScene()) != nullptr);
    driver_->advance(0.6F);
    ASSERT_NE(title(), nullptr);
    EXPECT_EQ(commands("googleinviteedok").size(), 1U);
    EXPECT_FALSE(app().invitationPending);
    EXPECT_EQ(titleState().onlineRule33, 0);

    // On the title the invitation is taken at once; the consent scenes let it wait.
    host::nativeZtPlayGameMessageEnd(R"({"command": "googleinviteed", "ret_code": "1"})");
    driver_->advance(0.05F);
    EXPECT_EQ(commands("googleinviteedok").size(), 2U);
    EXPECT_FALSE(app().invitationPending);

    show(engine2d::Scene::create());
    app().inConsentScene = true;
    host::nativeZtPlayGameMessageEnd(R"({"command": "googleinviteed", "ret_code": "2"})");
    driver_->advance(0.7F);
    EXPECT_EQ(title(), nullptr);
    EXPECT_TRUE(app().invitationPending) << "kept for the title after consent";
}

}  // namespace
}  // namespace gridora::e2e

/*
 * Turns taps, swipes and the back key on the title screen into scene changes, popups, panel moves
 * and game-service commands. Most button handlers pass two flag masks and a lambda to onRelease,
 * which compares them with the open and moving flags in m_state before the lambda may run. Game
 * buttons write the mode into static members and then fade to the new scene, while online ones
 * first need a sign-in and end in send. The chosen online rule waits in m_state.onlineRule33
 * between the tap that opens the tip and the tap that starts the match.
 */
#include <json/value.h>

#include <utility>

#include "engine2d/action/ActionInstant.h"
#include "engine2d/action/ActionInterval.h"
#include "engine2d/input/Touch.h"
#include "engine2d/scene/Director.h"
#include "engine2d/scene/Transition.h"
#include "gridora/app/app_manager.h"
#include "gridora/host/host_calls.h"
#include "gridora/menus/gdpr_manager.h"
#include "gridora/menus/gdpr_scene.h"
#include "gridora/menus/menu_links.h"
#include "gridora/menus/stage_scene.h"
#include "gridora/menus/title_scene.h"
#include "gridora/play/play3_scene.h"
#include "gridora/play/play_scene.h"
#include "gridora/ui/gdpr_pop_layer.h"
#include "gridora/ui/pop_layer.h"
#include "gridora/ui/scene_kit.h"
#include "gridora/ui/ui_sound.h"

namespace gridora {

using engine2d::Touch;

namespace {

constexpr float kFadeSeconds = 0.5F;
constexpr float kDebounceSeconds = 3.0F;
// The side-panel swipe: how much of the finger's way the panel follows, how far it must follow
// before it moves, and the quick, long swipe that closes it.
constexpr float kSwipeFollow = 0.3F;
// Compared with the offset after kSwipeFollow has scaled it, so the finger has to travel about 70
// units (21 / 0.3) before the panel starts to move.
constexpr float kSwipeDeadZone = 21;
// Compared with the finger's own unscaled distance, unlike kSwipeDeadZone.
constexpr float kSwipeCloseDistance = 70;
// Inclusive limit in whole milliseconds: a swipe of 499 ms can still close the panel, one of 500
// ms cannot.
constexpr int64_t kSwipeMaxMs = 499;
// The sign-in and quit popups stand below the medium advertisement.
constexpr engine2d::Vec2 kLowPopupCentre(240, 200);
constexpr float kQuitWidening = 50;
// Pushes Yes to the right and No to the left of their quarter points, which leaves room for the
// third button in the middle.
constexpr float kQuitButtonShift = 45;
constexpr float kQuitMessageY = 0.65F;
constexpr float kButtonY = 65;
// After consent is withdrawn the title stops, then the application ends.
constexpr float kWithdrawStartSeconds = 0.02F;
// Counted from the moment the title stops, so the application ends about 0.32 seconds after
// consent is withdrawn.
constexpr float kWithdrawEndSeconds = 0.3F;

// A further panel flag has to be added both here and in flagsAllow, or the handlers will not be
// held back by it. The quit popup is tracked apart from these, in m_state.quitOpen.
constexpr unsigned kAllFive = TitleScene::kPanelOpen | TitleScene::kPanelMoving |
                              TitleScene::kOptionOpen | TitleScene::kChoiceOpen |
                              TitleScene::kTipOpen;
// What most buttons need clear: everything but the open side panel.
constexpr unsigned kBusy = kAllFive & ~TitleScene::kPanelOpen;

// The static inside the function is built on first use, so the address can be set or read without
// depending on the order in which other globals are initialised.
std::string& socialPage() {
    static std::string address(TitleScene::kDefaultSocialPage);
    return address;
}

// Click handlers have a parameter called event that hides this function, which is why their
// lambdas call it as gridora::event.
void event(const std::string& category, const std::string& action, const std::string& label) {
    sendTrackerInfo("TITLE", category, action, label, 1);
}

bool signedIn() {
    return app().loggedIn;
}

// The commands after which the game service may pair this player with another.
bool asksForMatch(const std::string& command) {
    // The whole string has to match, so "googlelogin" or "googleleaderboard" gives false. A new
    // command that can lead to a match must be listed here, or send will not raise
    // m_matchRequestOpen for it.
    for (const char* match : {"startmatch", "startmatch33", "googleinvite", "googleinviteview",
                              "gcminviteedok", "googleinviteedok"}) {
        if (command == match) {
            return true;
        }
    }
    return false;
}

}  // namespace

void TitleScene::setSocialPageAddress(std::string address) {
    // Overwrites the one shared string in place, so a reference obtained earlier from
    // socialPageAddress shows the new address too.
    socialPage() = std::move(address);
}

const std::string& TitleScene::socialPageAddress() {
    return socialPage();
}

// Tells whether every flag in set is up and every flag in clear is down; flags named in neither
// mask do not matter. With the side panel open and still moving, flagsAllow(kPanelOpen, kBusy)
// fails, because kBusy contains kPanelMoving.
bool TitleScene::flagsAllow(unsigned set, unsigned clear) const {
    const unsigned flags =
        (m_state.panelOpen ? kPanelOpen : 0U) | (m_state.panelMoving ? kPanelMoving : 0U) |
        (m_state.optionOpen ? kOptionOpen : 0U) | (m_state.choiceOpen ? kChoiceOpen : 0U) |
        (m_state.tipOpen ? kTipOpen : 0U);
    return (flags & set) == set && (flags & clear) == 0;
}

// The flags are tested afresh on each touch event, so a press that began while a button was
// allowed is still refused if a panel has opened by the time the finger lifts. When they refuse,
// the result is false and kit::onRelease is not called.
template <class Act>
bool TitleScene::onRelease(unsigned set, unsigned clear, tagCLICK_EVENT_ID event, bool inside,
                           Act act) {
    return flagsAllow(set, clear) && kit::onRelease(*this, event, inside, act);
}

// --- what the buttons lead to ----------------------------------------------------------------

void TitleScene::fadeTo(engine2d::Scene* next) {
    // A null scene leaves the title showing, so callers can pass on what a scene factory returned
    // without testing it.
    if (next != nullptr) {
        engine2d::Director::getInstance()->replaceScene(
            engine2d::TransitionFade::create(kFadeSeconds, next));
    }
}

// Switches the title's touch off for three seconds, so that a second tap cannot repeat a request
// that has just been sent. changeTouchEnable ends the pause.
void TitleScene::debounce() {
    setTouchEnabled(false);
    scheduleOnce(&TitleScene::changeTouchEnable, kDebounceSeconds);
}

void TitleScene::changeTouchEnable(float /*dt*/) {
    unschedule(&TitleScene::changeTouchEnable);
    // A modal popup that opened meanwhile keeps the title beneath it switched off; closing it
    // switches the title on.
    if (!isUpLayerExistAndModal()) {
        setTouchEnabled(true);
    }
}

// Wraps the command in a JSON object with the single member "command" and hands it to the game
// service. The match flag goes up only after ztPlayGameMessage returns, so code run inside that
// call still sees the old value. Sign-in, sign-out and board commands leave the flag as it was.
void TitleScene::send(const std::string& command) {
    Json::Value message(Json::objectValue);
    message["command"] = command;
    ztPlayGameMessage(message);
    if (asksForMatch(command)) {
        m_matchRequestOpen = true;
    }
}

// A null scene means the in-app page may not be shown, and the outside link is used instead. The
// main screen's button and the one on the quit popup share this choice.
void TitleScene::moreGames() {
    if (engine2d::Scene* more = moreGamesSceneIfAllowed()) {
        fadeTo(more);
    } else {
        goGoogleZentor();
    }
}

// Only direct children of m_panel count. A button nested deeper in the panel, or a null sender, is
// treated as one on the main screen.
bool TitleScene::isSidePanelButton(const TouchSprite* sender) const {
    return sender != nullptr && sender->getParent() == m_panel;
}

// Common path of the leaderboard and achievement buttons, which exist both on the main screen and
// in the side panel. The sender only decides which tracker label is used; the command is the same.
// A player who is not signed in gets the sign-in popup, and neither an event nor a command goes
// out.
void TitleScene::showBoard(TouchSprite* sender, const std::string& sideLabel,
                           const std::string& mainLabel, const std::string& command) {
    playButtonClick();
    if (!signedIn()) {
        showGoogleLoginPopup();
        return;
    }
    if (isSidePanelButton(sender)) {
        event("SIDEBAR", "SELECT", sideLabel);
    } else {
        event("MAINMENU", "SELECT", mainLabel);
    }
    send(command);
}

// --- main screen ----------------------------------------------------------------------------

bool TitleScene::onClick_Single3(TouchSprite* /*sender*/, Touch* /*touch*/, tagCLICK_EVENT_ID event,
                                 int /*tag*/, bool inside) {
    return onRelease(0, kBusy, event, inside, [this] {
        gridora::event("MAINMENU", "SELECT", "MAIN_GAME_SINGLE");
        playButtonClick();
        app().playSettings.firstMove = true;
        // The mode travels in a static member and not as an argument of scene(), so it has to be
        // written before the scene is created. Here 0 stands for one player; onClick_Choice3Ball
        // writes 1.
        Play3Scene::m_gamemode = 0;
        fadeTo(Play3Scene::scene());
    });
}

bool TitleScene::onClick_Single5(TouchSprite* /*sender*/, Touch* /*touch*/, tagCLICK_EVENT_ID event,
                                 int /*tag*/, bool inside) {
    return onRelease(0, kBusy, event, inside, [this] {
        // This is the same label as in onClick_Single3, so the tracker counts both boards
        // together.
        gridora::event("MAINMENU", "SELECT", "MAIN_GAME_SINGLE");
        playButtonClick();
        app().playSettings.firstMove = true;
        PlayScene::m_gamemode = 0;
        // Static members keep their value from one game to the next, so both modes are written
        // each time and nothing is carried over from an earlier choice.
        PlayScene::m_game33Mode = 0;
        fadeTo(StageScene::scene());
    });
}

bool TitleScene::onClick_TwoPlayer(TouchSprite* /*sender*/, Touch* /*touch*/,
                                   tagCLICK_EVENT_ID event, int /*tag*/, bool inside) {
    return onRelease(0, kBusy, event, inside, [this] {
        playButtonClick();
        // The advertisement makes way for the board choice; onClick_Choice34Exit shows it again.
        hideAd();
        m_state.choicePlayType = 1;
        openBoardChoice();
    });
}

bool TitleScene::onClick_MultiPlayer(TouchSprite* /*sender*/, Touch* /*touch*/,
                                     tagCLICK_EVENT_ID event, int /*tag*/, bool inside) {
    return onRelease(0, kBusy, event, inside, [this] {
        playButtonClick();
        if (!signedIn()) {
            showGoogleLoginPopup();
            return;
        }
        // Only remembered here. The command is picked later, when onClick_ChPlay reads this value
        // after the player has confirmed the tip.
        m_state.onlineRule33 = 0;
        openTip();
    });
}

bool TitleScene::onClick_MultiPlayer33(TouchSprite* /*sender*/, Touch* /*touch*/,
                                       tagCLICK_EVENT_ID event, int /*tag*/, bool inside) {
    return onRelease(0, kBusy, event, inside, [this] {
        playButtonClick();
        if (!signedIn()) {
            showGoogleLoginPopup();
            return;
        }
        // With 1 stored, onClick_ChPlay sends "startmatch33" in place of "startmatch".
        m_state.onlineRule33 = 1;
        openTip();
    });
}

bool TitleScene::onClick_GameLeader(TouchSprite* sender, Touch* /*touch*/, tagCLICK_EVENT_ID event,
                                    int /*tag*/, bool inside) {
    return onRelease(0, kBusy, event, inside, [this, sender] {
        showBoard(sender, "SIDE_LEADERBOARDS", "MAIN_LEADERBOARDS", "googleleaderboard");
    });
}

bool TitleScene::onClick_GameAchiv(TouchSprite* sender, Touch* /*touch*/, tagCLICK_EVENT_ID event,
                                   int /*tag*/, bool inside) {
    return onRelease(0, kBusy, event, inside, [this, sender] {
        showBoard(sender, "SIDE_ACHIEVEMENTS", "MAIN_ACHIEVEMENTS", "googleachivement");
    });
}

bool TitleScene::onClick_CrossBack(TouchSprite* /*sender*/, Touch* /*touch*/,
                                   tagCLICK_EVENT_ID event, int /*tag*/, bool inside) {
    return onRelease(0, kAllFive, event, inside, [this] {
        playButtonClick();
        // Makes the same choice as moreGames, but is written out here because the tracker event
        // belongs to the outside link alone.
        if (engine2d::Scene* more = moreGamesSceneIfAllowed()) {
            fadeTo(more);
            return;
        }
        gridora::event("GZENTORLINK", "CLICK", "callhome.png");
        goGoogleZentor();
    });
}

bool TitleScene::onClick_Back(TouchSprite* /*sender*/, Touch* /*touch*/, tagCLICK_EVENT_ID event,
                              int /*tag*/, bool inside) {
    return onRelease(0, kAllFive, event, inside, [this] {
        playButtonClick();
        showQuitPopup();
    });
}

bool TitleScene::onClick_Option(TouchSprite* /*sender*/, Touch* /*touch*/, tagCLICK_EVENT_ID event,
                                int /*tag*/, bool inside) {
    return onRelease(0, kAllFive, event, inside, [this] {
        playButtonClick();
        openOptions();
    });
}

bool TitleScene::onClick_More(TouchSprite* /*sender*/, Touch* /*touch*/, tagCLICK_EVENT_ID event,
                              int /*tag*/, bool inside) {
    return onRelease(0, kAllFive, event, inside, [this] {
        gridora::event("MAINMENU", "SELECT", "MAIN_CALLSHOP");
        playButtonClick();
        moreGames();
    });
}

bool TitleScene::onClick_Gplus(TouchSprite* /*sender*/, Touch* /*touch*/, tagCLICK_EVENT_ID event,
                               int /*tag*/, bool inside) {
    return onRelease(0, kAllFive, event, inside, [this] {
        gridora::event("MAINMENU", "SELECT", "GOOGLEGAME");
        playButtonClick();
        openSidePanel();
    });
}

bool TitleScene::onClick_GoShare(TouchSprite* /*sender*/, Touch* /*touch*/, tagCLICK_EVENT_ID event,
                                 int /*tag*/, bool inside) {
    return onRelease(0, kAllFive, event, inside, [] {
        gridora::event("MAINMENU", "SELECT", "SHARED");
        playButtonClick();
        goshare();
    });
}

bool TitleScene::onClick_GoFaceUrl(TouchSprite* /*sender*/, Touch* /*touch*/,
                                   tagCLICK_EVENT_ID event, int /*tag*/, bool inside) {
    return onRelease(0, kAllFive, event, inside, [] {
        gridora::event("MAINMENU", "SELECT", "FACEBOOK");
        playButtonClick();
        // The address is read at the moment of the tap, so one set while the title is already
        // showing is used.
        openUrl(socialPageAddress());
    });
}

bool TitleScene::onClick_GoYoutube(TouchSprite* /*sender*/, Touch* /*touch*/,
                                   tagCLICK_EVENT_ID event, int /*tag*/, bool inside) {
    return onRelease(0, kAllFive, event, inside, [] {
        playButtonClick();
        goZentorYouTube();
    });
}

// --- side panel -----------------------------------------------------------------------------

bool TitleScene::onClick_GplusBlackBack(TouchSprite* /*sender*/, Touch* /*touch*/,
                                        tagCLICK_EVENT_ID event, int /*tag*/, bool inside) {
    // flagsAllow can only ask for flags that are all up together, so the condition "side panel or
    // options" is tested by hand before onRelease checks the rest.
    if (!m_state.panelOpen && !m_state.optionOpen) {
        return false;
    }
    // Over the options panel the tap is only taken, so that nothing beneath reacts.
    return onRelease(0, kPanelMoving | kChoiceOpen | kTipOpen, event, inside, [this] {
        playButtonClick();
        if (m_state.panelOpen) {
            closeSidePanel();
        }
    });
}

bool TitleScene::onClick_GplusBack(TouchSprite* /*sender*/, Touch* touch, tagCLICK_EVENT_ID event,
                                   int /*tag*/, bool inside) {
    // Needs the press and the moves as well as the release, so it repeats the checks itself and
    // does not go through onRelease.
    if (!flagsAllow(kPanelOpen, kBusy) || !isTouchEnabled()) {
        return false;
    }
    // A finger that leaves the panel cancels the swipe, and the panel returns to its open
    // position.
    if (!inside) {
        putSidePanelBack();
        return false;
    }
    // Measured in the title's coordinates and not the panel's. The panel moves during the drag, so
    // a point relative to it would shift along with it and falsify the distance.
    const engine2d::Vec2 point = convertTouchToNodeSpace(touch);
    switch (event) {
        case CLICK_EVENT_BEGAN:
            m_state.dragStart = point;
            m_state.dragStartTime = monotonicMs();
            break;
        case CLICK_EVENT_MOVED: {
            m_state.dragCurrent = point;
            // A finger 60 units to the right gives 18, which is inside the dead zone, so the panel
            // stays. At 100 units the offset is 30 and the panel stands at kPanelOpenX + 30. Moves
            // to the left give a negative offset and never shift it.
            const float offset = (m_state.dragCurrent.x - m_state.dragStart.x) * kSwipeFollow;
            if (offset > kSwipeDeadZone) {
                m_panel->setPositionX(kPanelOpenX + offset);
            }
            break;
        }
        case CLICK_EVENT_ENDED:
            m_state.dragEnd = point;
            m_state.dragEndTime = monotonicMs();
            // Both limits must be met: 90 units in 300 ms closes the panel, while 90 units in 600
            // ms or 60 units in 200 ms puts it back.
            if (m_state.dragEndTime - m_state.dragStartTime <= kSwipeMaxMs &&
                m_state.dragEnd.x - m_state.dragStart.x > kSwipeCloseDistance &&
                m_state.panelOpen) {
                closeSidePanel();
            } else {
                putSidePanelBack();
            }
            break;
    }
    return true;
}

bool TitleScene::onClick_Invite(TouchSprite* /*sender*/, Touch* /*touch*/, tagCLICK_EVENT_ID event,
                                int /*tag*/, bool inside) {
    return onRelease(kPanelOpen, kBusy, event, inside, [this] {
        playButtonClick();
        if (!signedIn()) {
            showGoogleLoginPopup();
            return;
        }
        // Invitations use the plain rule, so a 1 left behind by onClick_MultiPlayer33 has to be
        // cleared before the command goes out.
        m_state.onlineRule33 = 0;
        gridora::event("SIDEBAR", "SELECT", "INVITEFRIEND");
        send("googleinvite");
    });
}

bool TitleScene::onClick_InviteView(TouchSprite* /*sender*/, Touch* /*touch*/,
                                    tagCLICK_EVENT_ID event, int /*tag*/, bool inside) {
    return onRelease(kPanelOpen, kBusy, event, inside, [this] {
        playButtonClick();
        if (!signedIn()) {
            showGoogleLoginPopup();
            return;
        }
        gridora::event("SIDEBAR", "SELECT", "INVITATION");
        m_state.onlineRule33 = 0;
        send("googleinviteview");
    });
}

bool TitleScene::onClick_GooLogin(TouchSprite* /*sender*/, Touch* /*touch*/,
                                  tagCLICK_EVENT_ID event, int /*tag*/, bool inside) {
    return onRelease(0, kBusy, event, inside, [this] {
        playButtonClick();
        // Runs the same steps as the OK button of the sign-in popup, so both ways of signing in
        // leave the same advertisement showing and pause touch alike.
        OnClick_GooLogin_End();
    });
}

bool TitleScene::onClick_GooLogout(TouchSprite* /*sender*/, Touch* /*touch*/,
                                   tagCLICK_EVENT_ID event, int /*tag*/, bool inside) {
    return onRelease(kPanelOpen, kBusy, event, inside, [this] {
        playButtonClick();
        debounce();
        send("googlelogout");
    });
}

void TitleScene::OnClick_GooLogin_End() {
    hideMidAd();
    showAd(0);
    // Touch goes off before the request is sent, so no tap can slip in between the two.
    debounce();
    send("googlelogin");
}

void TitleScene::OnClick_GooLogin_Cancel() {
    hideMidAd();
    showAd(0);
}

// Swaps the normal advertisement for the medium one while the popup is up. OnClick_GooLogin_End
// and OnClick_GooLogin_Cancel each swap them back, so any new way out of the popup must do the
// same.
void TitleScene::showGoogleLoginPopup() {
    hideAd();
    showMidAd(0);
    PopLayer* popup = PopLayer::create();
    popup->setMessage(app().getstringDataStr("nogooglelogin"));
    popup
        ->addOkBtn("title/sub_signin000.png", popup->getPopSize().width / 2, kButtonY, this,
                   &TitleScene::OnClick_GooLogin_End)
        ->setName("title/sub_signin000.png");
    popup->setHideClickFunc(this, &TitleScene::OnClick_GooLogin_Cancel);
    // With the anchor in the middle, kLowPopupCentre is the centre of the panel and not one of its
    // corners.
    popup->getPanel()->setAnchorPoint(engine2d::Vec2(0.5F, 0.5F));
    popup->getPanel()->setPosition(kLowPopupCentre);
    addLayer(popup, true, 0);
    app().playSoundEffect("POP_WARN");
}

// --- two-player board choice ----------------------------------------------------------------

bool TitleScene::onClick_Choice34BlackBack(TouchSprite* /*sender*/, Touch* /*touch*/,
                                           tagCLICK_EVENT_ID event, int /*tag*/, bool inside) {
    // Only taken, so that nothing beneath reacts.
    return onRelease(kChoiceOpen, kPanelOpen | kPanelMoving | kTipOpen, event, inside,
                     [] { playButtonClick(); });
}

bool TitleScene::onClick_Choice34Exit(TouchSprite* /*sender*/, Touch* /*touch*/,
                                      tagCLICK_EVENT_ID event, int /*tag*/, bool inside) {
    return onRelease(kChoiceOpen, kPanelMoving | kOptionOpen | kTipOpen, event, inside, [this] {
        playButtonClick();
        closeBoardChoice();
        showAd(0);
    });
}

bool TitleScene::onClick_Choice3Ball(TouchSprite* /*sender*/, Touch* /*touch*/,
                                     tagCLICK_EVENT_ID event, int /*tag*/, bool inside) {
    return onRelease(kChoiceOpen, kPanelMoving | kOptionOpen | kTipOpen, event, inside, [this] {
        playButtonClick();
        closeBoardChoice();
        gridora::event("MAINMENU", "SELECT", "MAIN_GAME_2PLAYER");
        app().playSettings.firstMove = true;
        // Same scene as in onClick_Single3, but 1 makes it a game for two players.
        Play3Scene::m_gamemode = 1;
        fadeTo(Play3Scene::scene());
    });
}

bool TitleScene::onClick_Choice4Ball(TouchSprite* /*sender*/, Touch* /*touch*/,
                                     tagCLICK_EVENT_ID event, int /*tag*/, bool inside) {
    return onRelease(kChoiceOpen, kPanelMoving | kOptionOpen | kTipOpen, event, inside, [this] {
        playButtonClick();
        closeBoardChoice();
        gridora::event("MAINMENU", "SELECT", "MAIN_GAME_2PLAYER");
        app().playSettings.firstMove = true;
        PlayScene::m_gamemode = 1;
        PlayScene::m_game33Mode = 0;
        // Two players go straight to the board, without the StageScene that onClick_Single5 opens
        // first.
        fadeTo(PlayScene::scene());
    });
}

// --- options --------------------------------------------------------------------------------

bool TitleScene::onClick_OptionExit(TouchSprite* /*sender*/, Touch* /*touch*/,
                                    tagCLICK_EVENT_ID event, int /*tag*/, bool inside) {
    return onRelease(kOptionOpen, kPanelOpen | kPanelMoving | kChoiceOpen | kTipOpen, event, inside,
                     [this] {
                         playButtonClick();
                         closeOptions();
                     });
}

bool TitleScene::onClick_Sound(TouchSprite* sender, Touch* /*touch*/, tagCLICK_EVENT_ID event,
                               int /*tag*/, bool inside) {
    // Two sprites stand for the two states, and a tap counts only if it comes from the one that
    // matches the current setting. Sound and music are always switched together, though only
    // getSoundOn is asked. Switching off plays no click.
    return onRelease(kOptionOpen, kPanelOpen | kPanelMoving | kChoiceOpen | kTipOpen, event, inside,
                     [this, sender] {
                         AppManager& manager = app();
                         const bool on = manager.getSoundOn();
                         if (on && sender == m_soundOn) {
                             manager.setSoundOn(false);
                             manager.setMusicOn(false);
                             m_soundOn->setVisible(false);
                             m_soundOff->setVisible(true);
                         } else if (!on && sender == m_soundOff) {
                             manager.setSoundOn(true);
                             manager.setMusicOn(true);
                             m_soundOn->setVisible(true);
                             m_soundOff->setVisible(false);
                             // Heard only now that sound is on.
                             playButtonClick();
                         }
                     });
}

bool TitleScene::onClick_Gdpr(TouchSprite* /*sender*/, Touch* /*touch*/, tagCLICK_EVENT_ID event,
                              int /*tag*/, bool inside) {
    return onRelease(kOptionOpen, kPanelOpen | kPanelMoving, event, inside, [this] {
        playButtonClick();
        closeOptions();
        showGdprReview();
    });
}

// First of two steps for withdrawing consent. Disagreeing here only opens the notice from
// onClick_DisAgree; nothing is withdrawn until that notice is answered with Yes.
void TitleScene::showGdprReview() {
    GdprPopLayer* popup = gdprBoardPopup("gdpr/title_gdpr.webp", 215, "gdpr/content_gdpr.webp",
                                         PopCallback(this, &TitleScene::onClick_GdprDetail));
    // Keeping consent only closes the popup.
    popup->addNoBtn("gdpr/bt_agree_b.webp", 115, 88, nullptr)->setName("gdpr/bt_agree_b.webp");
    popup->addYesBtn("gdpr/bt_disagree.webp", 335, 88, this, &TitleScene::onClick_DisAgree)
        ->setName("gdpr/bt_disagree.webp");
    addLayer(popup, true, 0);
}

void TitleScene::onClick_DisAgree() {
    closeOptions();
    GdprPopLayer* popup = gdprBoardPopup("gdpr/title_notice.webp", 225, "gdpr/content_notice.webp",
                                         PopCallback(this, &TitleScene::onClick_GdprDetail));
    // The sides are swapped compared with showGdprReview: the button that goes ahead now stands at
    // 115, where the button that keeps consent stood before.
    popup->addYesBtn("gdpr/bt_yes.webp", 115, 88, this, &TitleScene::onClick_Gdpr_Notice_Yes)
        ->setName("gdpr/bt_yes.webp");
    // No callback is given, so answering No leaves the consent as it is.
    popup->addNoBtn("gdpr/bt_no.webp", 335, 88, nullptr)->setName("gdpr/bt_no.webp");
    popup->hide_CloseX_Btn();
    addLayer(popup, true, 0);
}

void TitleScene::onClick_GdprDetail() {
    GdprManager::getInstance()->goDetailView();
}

// Consent is withdrawn at once, before the delays start. After 0.02 seconds the title stops taking
// touches and keys, and 0.3 seconds later the director ends the application.
void TitleScene::onClick_Gdpr_Notice_Yes() {
    GdprManager::getInstance()->setDisAgree();
    runAction(engine2d::Sequence::create(
        engine2d::DelayTime::create(kWithdrawStartSeconds), engine2d::CallFunc::create([this] {
            setTouchEnabled(false);
            setKeyEnabled(false);
            setActive(false);
        }),
        engine2d::DelayTime::create(kWithdrawEndSeconds),
        engine2d::CallFunc::create([] { engine2d::Director::getInstance()->end(); })));
}

// --- online-rule tip ------------------------------------------------------------------------

bool TitleScene::onClick_ChExit(TouchSprite* /*sender*/, Touch* /*touch*/, tagCLICK_EVENT_ID event,
                                int /*tag*/, bool inside) {
    return onRelease(kTipOpen, kPanelMoving | kOptionOpen | kChoiceOpen, event, inside, [this] {
        playButtonClick();
        closeTip();
    });
}

bool TitleScene::onClick_ChPlay(TouchSprite* /*sender*/, Touch* /*touch*/, tagCLICK_EVENT_ID event,
                                int /*tag*/, bool inside) {
    return onRelease(kTipOpen, kPanelMoving | kOptionOpen | kChoiceOpen, event, inside, [this] {
        playButtonClick();
        // The tip can stay open for a while, so the sign-in is checked again here. Returning
        // before closeTip leaves the tip in place, and the player can press play again after
        // signing in.
        if (!signedIn()) {
            showGoogleLoginPopup();
            return;
        }
        closeTip();
        debounce();
        // Any stored value other than 1 falls back to the plain match.
        send(m_state.onlineRule33 == 1 ? "startmatch33" : "startmatch");
    });
}

// --- quitting -------------------------------------------------------------------------------

void TitleScene::showQuitPopup() {
    PopLayer* popup = PopLayer::create();
    popup->hide_Back_Btn();
    showMidAd(0);
    hideAd();
    // Keeps the back key from opening a second quit popup on top of this one. Both answers,
    // OnClick_Quit_End and OnClick_Quit_Cancel, clear it again.
    m_state.quitOpen = true;
    popup->setMessage(app().getstringDataStr("quitMessage"));
    const engine2d::Size size = popup->getPopSize();
    popup->setPopSize(size.width + kQuitWidening, size.height);
    // Read again after the widening, because the buttons are placed by the final width. If that is
    // 400, Yes stands at 345, No at 55 and the button between them at 200.
    const float width = popup->getPopSize().width;
    popup
        ->addYesBtn("common/button_yes.png", width * 0.75F + kQuitButtonShift, kButtonY, this,
                    &TitleScene::OnClick_Quit_End)
        ->setName("common/button_yes.png");
    popup
        ->addNoBtn("common/button_no.png", width * 0.25F - kQuitButtonShift, kButtonY, this,
                   &TitleScene::OnClick_Quit_Cancel)
        ->setName("common/button_no.png");
    popup->setMessagePositionY(kQuitMessageY);
    popup->getPanel()->setAnchorPoint(engine2d::Vec2(0.5F, 0.5F));
    popup->getPanel()->setPosition(kLowPopupCentre);
    // The button hangs on the popup's panel, but its handler belongs to the title, so it moves
    // with the popup and can still call moreGames.
    addButton(popup->getPanel(), "title/more_quit.png", width / 2, kButtonY,
              &TitleScene::onClick_MoreQuit);
    addLayer(popup, true, 0);
    app().playSoundEffect("POP_WARN");
}

bool TitleScene::onClick_MoreQuit(TouchSprite* /*sender*/, Touch* /*touch*/,
                                  tagCLICK_EVENT_ID event, int /*tag*/, bool inside) {
    // This button sits on a popup above the title, so the handler tests the flags and the finger's
    // position itself and does not ask whether the title's own touch is on.
    if (!flagsAllow(0, kAllFive) || !inside) {
        return false;
    }
    if (event == CLICK_EVENT_ENDED) {
        playButtonClick();
        gridora::event("MAINMENU", "SELECT", "END_CALLSHOP");
        moreGames();
    }
    return true;
}

void TitleScene::OnClick_Quit_End() {
    m_state.quitOpen = false;
    engine2d::Director::getInstance()->end();
}

// Undoes the advertisement swap made by showQuitPopup.
void TitleScene::OnClick_Quit_Cancel() {
    m_state.quitOpen = false;
    hideMidAd();
    showAd(0);
}

// --- back key -------------------------------------------------------------------------------

void TitleScene::onKeyReleased(engine2d::KeyCode key, engine2d::Event* event) {
    // The key is ignored while the title is switched off, while a panel is still moving and while
    // the quit popup is up.
    if (key == engine2d::KeyCode::BACK && isTouchEnabled() && isActive() && !m_state.panelMoving &&
        !m_state.quitOpen) {
        // Each press closes one thing, and the order matters because the tip can be opened while
        // the side panel is out. In that case the first press closes the tip, the second the
        // panel, and the third brings up the quit popup.
        if (m_state.tipOpen) {
            closeTip();
        } else if (m_state.choiceOpen) {
            closeBoardChoice();
        } else if (m_state.panelOpen) {
            closeSidePanel();
        } else if (m_state.optionOpen) {
            closeOptions();
        } else {
            showQuitPopup();
        }
    }
    // The base class gets each released key, including a back key that was already used above.
    ZtLayer::onKeyReleased(key, event);
}

}  // namespace gridora

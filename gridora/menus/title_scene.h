#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine2d/base/Geometry.h"
#include "gridora/service/zt_play_game_listener.h"
#include "gridora/ui/touch_sprite.h"
#include "gridora/ui/zt_layer.h"

namespace Json {
class Value;
}  // namespace Json

namespace engine2d {
class Node;
class Scene;
class Touch;
}  // namespace engine2d

namespace gridora {

class PopLayer;
class TiledSprite;

// What decides which of the title's buttons react, and the record of a side-panel swipe.
struct TitleState {
    bool panelOpen = false;
    bool panelMoving = false;
    bool optionOpen = false;
    bool choiceOpen = false;
    bool tipOpen = false;
    bool quitOpen = false;
    // Set to 1 when the two-player board choice opens.
    int32_t choicePlayType = 0;
    // The rule of the next online match: 0 free rules, 1 the double-three rule.
    int32_t onlineRule33 = 0;
    engine2d::Vec2 dragStart;
    engine2d::Vec2 dragCurrent;
    engine2d::Vec2 dragEnd;
    // Milliseconds of a monotonic clock at touch-down and release.
    int64_t dragStartTime = 0;
    int64_t dragEndTime = 0;
};

// The main menu: every kind of game starts here, and every scene comes back here. Besides the
// games it holds the game-service side panel, the options, the two-player board choice, the
// online-rule tip and the quit question. Each handler acts only while the title takes touches
// and its flags are as it needs them (flagsAllow).
class TitleScene : public ZtLayer, public ZtPlayGameListener {
public:
    // The flags as the handlers' conditions name them.
    enum Flag : unsigned {
        kPanelOpen = 1U << 0,
        kPanelMoving = 1U << 1,
        kOptionOpen = 1U << 2,
        kChoiceOpen = 1U << 3,
        kTipOpen = 1U << 4,
    };

    static constexpr std::string_view kDefaultSocialPage = "https://www.facebook.com/zentorgames";

    // A new engine scene holding a new TitleScene, registered as the main layer.
    static engine2d::Scene* scene();
    static TitleScene* create();
    ~TitleScene() override;
    TitleScene(const TitleScene&) = delete;
    TitleScene& operator=(const TitleScene&) = delete;

    // Main screen.
    bool onClick_Single3(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                         int tag, bool inside);
    bool onClick_Single5(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                         int tag, bool inside);
    bool onClick_TwoPlayer(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                           int tag, bool inside);
    bool onClick_MultiPlayer(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                             int tag, bool inside);
    bool onClick_MultiPlayer33(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                               int tag, bool inside);
    bool onClick_GameLeader(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                            int tag, bool inside);
    bool onClick_GameAchiv(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                           int tag, bool inside);
    bool onClick_CrossBack(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                           int tag, bool inside);
    bool onClick_Back(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event, int tag,
                      bool inside);
    bool onClick_Option(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                        int tag, bool inside);
    bool onClick_More(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event, int tag,
                      bool inside);
    bool onClick_Gplus(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                       int tag, bool inside);
    bool onClick_GoShare(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                         int tag, bool inside);
    bool onClick_GoFaceUrl(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                           int tag, bool inside);
    bool onClick_GoYoutube(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                           int tag, bool inside);

    // Side panel.
    bool onClick_GplusBlackBack(TouchSprite* sender, engine2d::Touch* touch,
                                tagCLICK_EVENT_ID event, int tag, bool inside);
    bool onClick_GplusBack(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                           int tag, bool inside);
    bool onClick_Invite(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                        int tag, bool inside);
    bool onClick_InviteView(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                            int tag, bool inside);
    bool onClick_GooLogin(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                          int tag, bool inside);
    bool onClick_GooLogout(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                           int tag, bool inside);

    // Two-player board choice.
    bool onClick_Choice34BlackBack(TouchSprite* sender, engine2d::Touch* touch,
                                   tagCLICK_EVENT_ID event, int tag, bool inside);
    bool onClick_Choice34Exit(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                              int tag, bool inside);
    bool onClick_Choice3Ball(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                             int tag, bool inside);
    bool onClick_Choice4Ball(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                             int tag, bool inside);

    // Options.
    bool onClick_OptionExit(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                            int tag, bool inside);
    bool onClick_Sound(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                       int tag, bool inside);
    bool onClick_Gdpr(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event, int tag,
                      bool inside);

    // Online-rule tip.
    bool onClick_ChExit(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                        int tag, bool inside);
    bool onClick_ChPlay(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                        int tag, bool inside);

    // The quit popup's more-games button; it does not ask whether the title takes touches (the
    // popup over it has switched them off).
    bool onClick_MoreQuit(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                          int tag, bool inside);

    // Popup answers.
    void OnClick_GooLogin_End();
    void OnClick_GooLogin_Cancel();
    void OnClick_Quit_End();
    void OnClick_Quit_Cancel();
    void onClick_DisAgree();
    void onClick_GdprDetail();
    void onClick_Gdpr_Notice_Yes();

    // The maker's social-network page, a setting that starts at kDefaultSocialPage.
    static void setSocialPageAddress(std::string address);
    static const std::string& socialPageAddress();

    // Gives touches back after a game-service command, unless a modal popup opened meanwhile.
    void changeTouchEnable(float dt);
    // Shows the sign-in state in the side panel; then gives touches back unless a modal popup is
    // open.
    void checkGoogleLogin();
    void showGoogleLoginPopup();

    // The checks of each visit: the update offers, the invitation or the server's notice.
    void checkVarVersion();
    void optionUpdateCancel();
    // Acknowledges an invitation waiting in the manager; true when it sent a command.
    bool checkGoogleInvite();
    // The promotion popups still queued, the next one shown; each answer shows the one after.
    void checkPopUpProcess();
    void cross_ok();
    void cross_close();

    // The answers of the update offers and of a notice.
    void optionUpdateOk();
    void versionErrorOk();
    void versionErrorCancel();
    void notifyClicked();

    // The online match about to open from the title: the request the title sent is answered
    // and must not be left when the title goes.
    void matchRequestAnswered() { m_matchRequestOpen = false; }

    // Game-service events.
    void onLoginSuccess() override;
    void onLoginFail() override;
    void onLogoutSuccess() override;
    void onLogoutFail() override;
    void onInvited() override;

    // --- the online match start ---
    // NOLINTBEGIN(performance-unnecessary-value-param)
    void onMessage(std::string text) override;
    void onSetData(std::string text) override;
    void onError(std::string text) override;
    // NOLINTEND(performance-unnecessary-value-param)
    // Whether a is greater than b at the first character where they differ (signed), or, when
    // one begins the other, whether a is the longer: never true both ways round.
    static bool strCompareLeftBig(std::string_view a, std::string_view b);
    // Who opens the match: fewer wins, then more losses, then the smaller participant id.
    static bool movesFirst(int32_t myWin, int32_t myLose, int32_t oppWin, int32_t oppLose,
                           std::string_view myId, std::string_view oppId);

    // Whether the flags in `set` are all set and those in `clear` all clear.
    bool flagsAllow(unsigned set, unsigned clear) const;

    // What tests read and set.
    TitleState& state() { return m_state; }
    const TitleState& state() const { return m_state; }
    bool isMatchRequestOpen() const { return m_matchRequestOpen; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;

protected:
    TitleScene();
    bool init() override;
    void onKeyReleased(engine2d::KeyCode key, engine2d::Event* event) override;

private:
    // The side panel's place, open and closed (out of sight to the right), by its left edge.
    static constexpr float kPanelOpenX = 131;
    static constexpr float kPanelClosedX = 480;

    // A handler's opening: its flags, then the layer's touch input and the touch's place.
    template <class Act>
    bool onRelease(unsigned set, unsigned clear, tagCLICK_EVENT_ID event, bool inside, Act act);

    void buildMainScreen();
    void buildSidePanel();
    void buildBoardChoice();
    void buildOptions();
    void buildTip();
    TouchSprite* addButton(engine2d::Node* parent, const std::string& file, float x, float y,
                           ClickHandler<TitleScene> handler);
    // A touchable black rectangle over the whole screen.
    TouchSprite* addDimmer(ClickHandler<TitleScene> handler);
    // A popup panel with its close button.
    engine2d::Node* addPopupPanel(float height, ClickHandler<TitleScene> closeHandler);

    void openSidePanel();
    void closeSidePanel();
    void endSidePanelClose();
    void putSidePanelBack();
    void openOptions();
    void closeOptions();
    void openBoardChoice();
    void closeBoardChoice();
    void openTip();
    void closeTip();
    void showQuitPopup();
    void showGdprReview();
    // Fades to the next scene (a match request still open is left as the title goes).
    void fadeTo(engine2d::Scene* next);
    void debounce();
    // Sends a game-service command; those that ask for a match leave a request open.
    void send(const std::string& command);
    void moreGames();
    // The leaderboards or achievements, with the event of the button touched.
    void showBoard(TouchSprite* sender, const std::string& sideLabel, const std::string& mainLabel,
                   const std::string& command);
    bool isSidePanelButton(const TouchSprite* sender) const;
    // The opponent's record "sendsavedata" brought: the match opens, or is refused.
    void startMatch(const Json::Value& record);
    void refuseMatch();
    void showInformation(const std::string& message);
    static int64_t monotonicMs();

    // The update offers and the server's notice.
    void showUpdateOffer(const std::string& text, void (TitleScene::*yes)(),
                         void (TitleScene::*no)());
    void showTextNotice();
    void showPictureNotice();
    // The first visit's checks wait for the game information while it is on its way.
    void waitForDoor();
    void stopWaitingForDoor();

    TitleState m_state;
    bool m_matchRequestOpen = false;
    bool m_waitingForDoor = false;
    // An invitation accepted while the checks waited: the notice then stays away, as it does
    // when the invitation is accepted after the version check.
    bool m_invitedWhileWaiting = false;

    // The promotion popup: its picture as a popup over the title; the package of the one shown.
    bool showPromotionPopup(const std::string& pictureFile, const std::string& package);
    std::string m_crossPackage;

    TouchSprite* m_crossButton = nullptr;

    TouchSprite* m_panelDimmer = nullptr;
    TouchSprite* m_panel = nullptr;
    // The six that need a signed-in player, then sign in and sign out.
    TouchSprite* m_panelButtons[6] = {};
    TouchSprite* m_signIn = nullptr;
    TouchSprite* m_signOut = nullptr;

    TouchSprite* m_choiceDimmer = nullptr;
    engine2d::Node* m_choicePanel = nullptr;

    engine2d::Node* m_optionPanel = nullptr;
    TouchSprite* m_soundOn = nullptr;
    TouchSprite* m_soundOff = nullptr;

    TiledSprite* m_tip = nullptr;
};

}  // namespace gridora

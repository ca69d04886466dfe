/*
 * Builds the title screen, opens and closes its panels, and handles its arrival and departure. The
 * buttons and panels are made once in init; after that, opening and closing only change
 * visibility, position and the flags in m_state. The sign-in display is redrawn from the
 * application manager's login state whenever a login or logout event arrives. The title is
 * inactive while it fades in, becomes active and starts the promotion popups when the transition
 * ends, and gives up its listener and any open match request as soon as it starts to leave.
 */
#include "gridora/menus/title_scene.h"

#include "engine2d/action/ActionInstant.h"
#include "engine2d/action/ActionInterval.h"
#include "engine2d/scene/Director.h"
#include "engine2d/scene/Label.h"
#include "engine2d/scene/Layer.h"
#include "engine2d/scene/Scene.h"
#include "engine2d/scene/Sprite.h"
#include "engine2d/time/Clock.h"
#include "gridora/app/app_manager.h"
#include "gridora/host/host_calls.h"
#include "gridora/menus/gdpr_manager.h"
#include "gridora/server/var_list.h"
#include "gridora/ui/scene_kit.h"
#include "gridora/ui/tiled_sprite.h"

namespace gridora {

using engine2d::Node;
using engine2d::Vec2;

namespace {

constexpr float kPanelY = 60;
constexpr float kPanelSlideSeconds = 0.25F;
constexpr float kPanelSettleSeconds = 0.01F;
constexpr float kPanelButtonX = 170;
// 96 of 255 darkens what lies behind by about 38 percent.
constexpr std::uint8_t kDimmerOpacity = 96;
// The disabled look of the side panel's buttons.
constexpr std::uint8_t kDisabledOpacity = 128;
constexpr engine2d::Color3B kDisabledTint(120, 120, 120);

constexpr float kPopupWidth = 400;
constexpr float kChoiceHeight = 250;
constexpr float kOptionsHeight = 450;
// From a panel's top right corner to its close button's lower-left corner.
constexpr float kCloseInset = 26;

// "Ver 1.2.5" and the characters at 1 and 2 of the store code.
constexpr std::string_view kVersionText = "Ver 1.2.5";
constexpr std::string_view kStoreCode = "AGGF";
constexpr float kVersionFontSize = 18;

Node* popupPanel(float height) {
    Node* panel = makePopupPanel();
    panel->setContentSize(engine2d::Size(kPopupWidth, height));
    panel->setName("common/popup.png");
    return panel;
}

// Opacity and visibility change together because endSidePanelClose leaves the side panel visible
// at opacity 0; setting visibility alone would not bring it back.
void show(Node* node, bool shown) {
    node->setOpacity(shown ? 255 : 0);
    node->setVisible(shown);
}

}  // namespace

// The main layer is registered here, not in init, so a title made through create alone is not the
// main layer. The destructor withdraws the registration.
engine2d::Scene* TitleScene::scene() {
    engine2d::Scene* scene = engine2d::Scene::create();
    TitleScene* layer = TitleScene::create();
    scene->addChild(layer);
    app().setMainLayer(layer);
    return scene;
}

TitleScene* TitleScene::create() {
    auto* layer = new TitleScene();
    return engine2d::autoreleased(layer, layer->init());
}

TitleScene::TitleScene() = default;

// Repeats part of what onExitTransitionDidStart does, so a title destroyed without that call still
// leaves the listener list and stops waiting. The manager is tested for null before it is used.
TitleScene::~TitleScene() {
    stopWaitingForDoor();
    hideMidAd();
    unschedule(&TitleScene::changeTouchEnable);
    if (AppManager* manager = AppManager::sharedAppManager()) {
        manager->removeZtPlayGameListener(this);
    }
    AppManager::forgetMainLayer(this);
}

bool TitleScene::init() {
    if (!ZtLayer::initWithColor(engine2d::Color4B(0, 0, 0, 0))) {
        return false;
    }
    // The flags start clear before anything is built, matching the closed panels that the build
    // steps leave behind.
    m_state = {};
    buildMainScreen();
    buildSidePanel();
    buildBoardChoice();
    buildOptions();
    buildTip();
    // Puts the side panel straight into its closed state without the slide. It needs the dimmer
    // and the panel, so it must follow buildSidePanel.
    endSidePanelClose();

    app().addZtPlayGameListener(this);
    app().titleActive = true;
    m_crossButton->setVisible(true);
    VarList& vars = *VarList::getInstance();
    vars.setCrossOn(1);
    vars.setCross_Svr_OK(0);
    vars.setCross_ImgUrl("title/callhome.png", 0);
    vars.setCross_Link("title/callhome.png", 0);
    sendTrackerInfo("TITLE", "GZENTORLINK", "VIEW", vars.getCross_ImgUrl(0), 1);
    // Needs the sign-in, sign-out and six panel buttons built above; until it runs, sign in and
    // sign out are both visible in the same place.
    checkGoogleLogin();
    sendTrackerScreenInfo("TITLE");
    return true;
}

// --- building -------------------------------------------------------------------------------

TouchSprite* TitleScene::addButton(Node* parent, const std::string& file, float x, float y,
                                   ClickHandler<TitleScene> handler) {
    TouchSprite* button = kit::button(file, this, handler);
    button->setPosition(x, y);
    parent->addChild(button);
    return button;
}

// The dimmer comes back visible, so each caller must hide it or leave that to a later step:
// buildBoardChoice does it at once, while the side panel's waits for endSidePanelClose.
TouchSprite* TitleScene::addDimmer(ClickHandler<TitleScene> handler) {
    auto* shade =
        engine2d::LayerColor::create(engine2d::Color4B(0, 0, 0, kDimmerOpacity), 480, 800);
    TouchSprite* dimmer = TouchSprite::createWithNodes(shade, nullptr, nullptr, this, handler);
    dimmer->setName("dimmer");
    dimmer->setPosition(240, 400);
    addChild(dimmer);
    return dimmer;
}

// The panel is returned still visible and without its final position; the caller places it, fills
// it and then hides it. The close button is the panel's child, so it moves with it.
Node* TitleScene::addPopupPanel(float height, ClickHandler<TitleScene> closeHandler) {
    Node* panel = popupPanel(height);
    addChild(panel);
    TouchSprite* close = TouchSprite::create(
        "common/popup_close.png", "common/popup_close_down.png", nullptr, this, closeHandler);
    close->setName("common/popup_close.png");
    close->setAnchorPoint(Vec2(0, 0));
    // The button is anchored by its lower-left corner: 374, 224 on the 400 by 250 choice panel and
    // 374, 424 on the 450 high options panel.
    close->setPosition(kPopupWidth - kCloseInset, height - kCloseInset);
    panel->addChild(close);
    return panel;
}

void TitleScene::buildMainScreen() {
    Node* background = kit::picture("title/bg.png");
    background->setPosition(240, 400);
    addChild(background);
    Node* strip = kit::picture("bg/main_bottom.png");
    strip->setAnchorPoint(Vec2(0.5F, 0));
    strip->setPosition(240, 0);
    background->addChild(strip);
    Node* logo = kit::picture("title/title.png");
    logo->setPosition(240, 701);
    addChild(logo);

    addButton(this, "title/btn_1.png", 160, 556, &TitleScene::onClick_Single3);
    addButton(this, "title/btn_2.png", 320, 556, &TitleScene::onClick_Single5);
    addButton(this, "title/main_two.png", 368, 195, &TitleScene::onClick_TwoPlayer);
    addButton(this, "title/btn_3.png", 160, 330, &TitleScene::onClick_MultiPlayer);
    addButton(this, "title/btn_4.png", 320, 330, &TitleScene::onClick_MultiPlayer33);
    addButton(this, "title/main_leader.png", 238, 195, &TitleScene::onClick_GameLeader);
    addButton(this, "title/main_achieve.png", 114, 195, &TitleScene::onClick_GameAchiv);
    // Unlike the other buttons, this one is a child of the background, so its position is measured
    // within that picture.
    m_crossButton =
        addButton(background, "title/callhome.png", 240, 115, &TitleScene::onClick_CrossBack);

    TouchSprite* back = TouchSprite::create("common/back_btn.png", "common/back_btn_down.png",
                                            nullptr, this, &TitleScene::onClick_Back);
    back->setName("common/back_btn.png");
    back->setPosition(45, 701);
    addChild(back);
    TouchSprite* options =
        TouchSprite::create("title/main_option_up.png", "title/main_option_down.png", nullptr, this,
                            &TitleScene::onClick_Option);
    options->setName("title/main_option_up.png");
    options->setPosition(437, 701);
    addChild(options);

    addButton(this, "title/more_btn.png", 40, 30, &TitleScene::onClick_More);
    addButton(this, "title/main_control.png", 445, 30, &TitleScene::onClick_Gplus);
    addButton(this, "title/main_share.png", 176, 30, &TitleScene::onClick_GoShare);
    TouchSprite* face =
        addButton(this, "title/facebook_btn.png", 311, 30, &TitleScene::onClick_GoFaceUrl);
    TouchSprite* youtube =
        addButton(this, "title/youtube_btn.png", 311, 30, &TitleScene::onClick_GoYoutube);
    // The two share a place and take turns from one title to the next.
    const bool video = app().getYoutubeShowOn();
    youtube->setVisible(video);
    face->setVisible(!video);
    app().setYoutubeShowOn(!video);
}

// The dimmer is added before the panel it belongs to. The panel is itself a touch target, with its
// own handler besides those of the buttons on it.
void TitleScene::buildSidePanel() {
    m_panelDimmer = addDimmer(&TitleScene::onClick_GplusBlackBack);
    m_panel = kit::button("title/sub_bg.png", this, &TitleScene::onClick_GplusBack);
    m_panel->setAnchorPoint(Vec2(0, 0));
    m_panel->setPosition(kPanelClosedX, kPanelY);
    addChild(m_panel);

    struct Row {
        const char* file;
        float y;
        ClickHandler<TitleScene> handler;
    };
    // The first four handlers also serve main-screen buttons, so a change to one of them affects
    // both places.
    constexpr Row kRows[] = {
        {"title/sub_multi_ch1.png", 623, &TitleScene::onClick_MultiPlayer},
        {"title/sub_multi_ch2.png", 533, &TitleScene::onClick_MultiPlayer33},
        {"title/sub_achieve.png", 443, &TitleScene::onClick_GameAchiv},
        {"title/sub_leader.png", 353, &TitleScene::onClick_GameLeader},
        {"title/sub_friends.png", 263, &TitleScene::onClick_Invite},
        {"title/sub_invite.png", 173, &TitleScene::onClick_InviteView},
    };
    // m_panelButtons has six places, one for each row; a seventh row would write past its end
    // unless the array grows too.
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        TouchSprite* button =
            addButton(m_panel, kRows[i].file, kPanelButtonX, kRows[i].y, kRows[i].handler);
        // A second copy of the same picture, half transparent and tinted grey, is what the button
        // shows while checkGoogleLogin keeps it disabled.
        engine2d::Sprite* disabled = kit::picture(kRows[i].file);
        disabled->setOpacity(kDisabledOpacity);
        disabled->setColor(kDisabledTint);
        button->setDisabledImage(disabled);
        m_panelButtons[i] = button;
    }
    // Sign in and sign out share one place; checkGoogleLogin shows exactly one of them.
    m_signIn = addButton(m_panel, "title/sub_signin000.png", kPanelButtonX, 60,
                         &TitleScene::onClick_GooLogin);
    m_signOut = addButton(m_panel, "title/sub_signout000.png", kPanelButtonX, 60,
                          &TitleScene::onClick_GooLogout);
}

void TitleScene::buildBoardChoice() {
    m_choiceDimmer = addDimmer(&TitleScene::onClick_Choice34BlackBack);
    // Hidden here because nothing else closes the board choice before its first use.
    m_choiceDimmer->setVisible(false);
    m_choicePanel = addPopupPanel(kChoiceHeight, &TitleScene::onClick_Choice34Exit);
    m_choicePanel->setPosition(240, 200);
    addButton(m_choicePanel, "title/btn_1.png", 110, 120, &TitleScene::onClick_Choice3Ball);
    addButton(m_choicePanel, "title/btn_2.png", 297, 120, &TitleScene::onClick_Choice4Ball);
    show(m_choicePanel, false);
}

// The options have no dimmer of their own: openOptions borrows the side panel's, whose touches go
// to onClick_GplusBlackBack.
void TitleScene::buildOptions() {
    m_optionPanel = addPopupPanel(kOptionsHeight, &TitleScene::onClick_OptionExit);
    m_optionPanel->setPosition(240, 400);
    m_soundOn =
        addButton(m_optionPanel, "title/bar_soundon.png", 200, 350, &TitleScene::onClick_Sound);
    m_soundOff =
        addButton(m_optionPanel, "title/bar_soundoff.png", 200, 350, &TitleScene::onClick_Sound);
    const bool sound = app().getSoundOn();
    // Both bars lie at the same place, so exactly one may be visible; whatever changes the sound
    // setting must swap them.
    m_soundOn->setVisible(sound);
    m_soundOff->setVisible(!sound);
    TouchSprite* gdpr =
        addButton(m_optionPanel, "gdpr/bt_option_gdpr.webp", 200, 90, &TitleScene::onClick_Gdpr);
    // Read once while building, so a later change of this answer does not move the button by
    // itself.
    gdpr->setVisible(GdprManager::getInstance()->isGdprOn());

    std::string version(kVersionText);
    // Two characters from index 1 of "AGGF" are "GG", so the label reads "Ver 1.2.5GG".
    version += kStoreCode.substr(1, 2);
    engine2d::Label* label = engine2d::Label::createWithSystemFont(version, "", kVersionFontSize);
    label->setName("version");
    label->setTextColor(engine2d::Color4B(0, 0, 0, 255));
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(21, 21);
    m_optionPanel->addChild(label);
    show(m_optionPanel, false);
}

void TitleScene::buildTip() {
    // The order of the pictures matters: openTip picks them by index, 0 for the first and 1 for
    // the second.
    m_tip = TiledSprite::create({"title/ch1.png", "title/ch2.png"});
    m_tip->setName("tip");
    m_tip->setPosition(240, 400);
    addChild(m_tip);
    addButton(m_tip, "title/ch_close_btn.png", 419, 756, &TitleScene::onClick_ChExit);
    addButton(m_tip, "title/ch_play_btn.png", 240, 62, &TitleScene::onClick_ChPlay);
    m_tip->setVisible(false);
}

// --- panels ---------------------------------------------------------------------------------

void TitleScene::openSidePanel() {
    // Moving is set at once but open only when the slide ends, so for 0.25 + 0.01 = 0.26 seconds
    // the panel counts as moving and not yet open.
    m_state.panelMoving = true;
    // Clears the previous swipe, so that old positions and times cannot be taken for part of a new
    // one.
    m_state.dragStart = m_state.dragCurrent = m_state.dragEnd = Vec2();
    m_state.dragStartTime = m_state.dragEndTime = 0;
    m_panelDimmer->setVisible(true);
    // Restores the opacity that endSidePanelClose set to 0; otherwise an invisible panel would
    // slide in.
    show(m_panel, true);
    m_panel->setPosition(kPanelClosedX, kPanelY);
    m_panel->runAction(engine2d::Sequence::create(
        engine2d::MoveTo::create(kPanelSlideSeconds, Vec2(kPanelOpenX, kPanelY)),
        engine2d::DelayTime::create(kPanelSettleSeconds), engine2d::CallFunc::create([this] {
            m_state.panelMoving = false;
            m_state.panelOpen = true;
        })));
}

// panelOpen stays true during the slide, so closing shows as open and moving together, whereas
// opening shows as moving alone. The dimmer also stays until the slide is over.
void TitleScene::closeSidePanel() {
    m_state.panelMoving = true;
    show(m_panel, true);
    // Starts the slide from the full open place, wherever a drag has left the panel.
    m_panel->setPosition(kPanelOpenX, kPanelY);
    m_panel->runAction(engine2d::Sequence::create(
        engine2d::MoveTo::create(kPanelSlideSeconds, Vec2(kPanelClosedX, kPanelY)),
        engine2d::DelayTime::create(kPanelSettleSeconds),
        engine2d::CallFunc::create([this] { endSidePanelClose(); })));
}

// The common end of a close, reached after the slide and directly from init. It sets every part of
// the closed state, so it does not depend on where the panel was.
void TitleScene::endSidePanelClose() {
    m_panelDimmer->setVisible(false);
    // Out of sight to the right; it stays visible so that opening needs no other change.
    m_panel->setOpacity(0);
    m_panel->setPosition(kPanelClosedX, kPanelY);
    m_state.panelMoving = false;
    m_state.panelOpen = false;
}

// Only the x position is restored; the flags stay as they are, since the panel still counts as
// open.
void TitleScene::putSidePanelBack() {
    m_panel->setPositionX(kPanelOpenX);
}

// Shares m_panelDimmer with the side panel, so the two must not be open together: closing either
// one would take the dimmer from the other.
void TitleScene::openOptions() {
    m_state.optionOpen = true;
    m_panelDimmer->setVisible(true);
    show(m_optionPanel, true);
}

void TitleScene::closeOptions() {
    m_state.optionOpen = false;
    m_panelDimmer->setVisible(false);
    show(m_optionPanel, false);
}

// The middle ad is tied to this panel: shown here and hidden again in closeBoardChoice, so every
// way of closing should go through that method.
void TitleScene::openBoardChoice() {
    showMidAd(0);
    m_state.choiceOpen = true;
    m_choiceDimmer->setVisible(true);
    show(m_choicePanel, true);
}

void TitleScene::closeBoardChoice() {
    hideMidAd();
    m_state.choiceOpen = false;
    m_choiceDimmer->setVisible(false);
    show(m_choicePanel, false);
}

void TitleScene::openTip() {
    hideAd();
    m_state.tipOpen = true;
    // onlineRule33 must be set before the tip opens: 0 gives title/ch1.png, any other value
    // title/ch2.png. A later change does not alter a tip already on screen.
    m_tip->setTileIndex(m_state.onlineRule33 != 0 ? 1 : 0);
    m_tip->setVisible(true);
}

void TitleScene::closeTip() {
    showAd(0);
    m_state.tipOpen = false;
    m_tip->setVisible(false);
}

// --- sign-in state --------------------------------------------------------------------------

void TitleScene::checkGoogleLogin() {
    // Reads the login state from the manager instead of taking it from the event, so the display
    // can be refreshed at any time with the same result.
    const bool signedIn = app().loggedIn;
    m_signIn->setVisible(!signedIn);
    m_signOut->setVisible(signedIn);
    for (TouchSprite* button : m_panelButtons) {
        button->setEnabled(signedIn);
    }
    // A modal popup above the title needs the touches kept off; giving them back here would let
    // the buttons below it react.
    if (!isUpLayerExistAndModal()) {
        setTouchEnabled(true);
    }
}

void TitleScene::onLoginSuccess() {
    checkGoogleLogin();
}

// A failure refreshes as well: the buttons return to the state that still holds, and touches come
// back unless a modal popup is open.
void TitleScene::onLoginFail() {
    checkGoogleLogin();
}

void TitleScene::onLogoutSuccess() {
    checkGoogleLogin();
}

void TitleScene::onLogoutFail() {
    checkGoogleLogin();
}

void TitleScene::onInvited() {
    checkGoogleInvite();
}

// --- the checks of each visit ----------------------------------------------------------------

bool TitleScene::checkGoogleInvite() {
    // At most one invitation is acknowledged per call, the one from login first. If both flags are
    // set, the second stays set for the next call. Each flag is cleared before its command is
    // sent, so it is answered only once.
    AppManager& manager = app();
    const char* command = nullptr;
    if (manager.invitedAtLogin) {
        manager.invitedAtLogin = false;
        command = "gcminviteedok";
    } else if (manager.invitationPending) {
        manager.invitationPending = false;
        command = "googleinviteedok";
    } else {
        return false;
    }
    // An invited match is played with the free rules.
    m_state.onlineRule33 = 0;
    send(command);
    return true;
}

// --- entering and leaving --------------------------------------------------------------------

void TitleScene::onEnter() {
    ZtLayer::onEnter();
    checkVarVersion();
    showAd(0);
    hideMidAd();
    // The title stays inactive while it fades in; onEnterTransitionDidFinish makes it active.
    setActive(false);
}

void TitleScene::onEnterTransitionDidFinish() {
    ZtLayer::onEnterTransitionDidFinish();
    setActive(true);
    // Left until the transition is over, so a promotion popup does not open over a title that is
    // still fading in.
    checkPopUpProcess();
}

void TitleScene::onExitTransitionDidStart() {
    ZtLayer::onExitTransitionDidStart();
    stopWaitingForDoor();
    // From here on a game-service event no longer reaches this title, even while it is still
    // fading out.
    app().removeZtPlayGameListener(this);
    app().titleActive = false;
    // A local game (or any other scene) instead of the match asked for: the game service must
    // not pair this player meanwhile.
    if (m_matchRequestOpen) {
        // Cleared before sending so the request is left only once. When the match itself opens,
        // matchRequestAnswered has already cleared it and no "leavematch" goes out.
        m_matchRequestOpen = false;
        send("leavematch");
    }
}

int64_t TitleScene::monotonicMs() {
    // Turns seconds into whole milliseconds, dropping the fraction: 1.2507 becomes 1250.
    return static_cast<int64_t>(engine2d::Director::getInstance()->getClock()->now() * 1000.0);
}

}  // namespace gridora

// What both play scenes show alike: the frame, the side clocks and warnings, the time-out
// notice, the start effect, the closing animation and the result screen's common parts.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine2d/action/ActionInstant.h"
#include "engine2d/action/ActionInterval.h"
#include "engine2d/action/Animation.h"
#include "engine2d/scene/Label.h"
#include "engine2d/scene/Layer.h"
#include "engine2d/scene/ParticleSystem.h"
#include "engine2d/scene/Sprite.h"
#include "gridora/app/app_manager.h"
#include "gridora/host/host_calls.h"
#include "gridora/play/game_data.h"
#include "gridora/play/play_flow.h"
#include "gridora/play/play_scene_core.h"
#include "gridora/ui/pop_layer.h"
#include "gridora/ui/scene_kit.h"
#include "gridora/ui/screen_layout.h"
#include "gridora/ui/tiled_sprite.h"
#include "gridora/util/ztutils.h"

namespace gridora {

using engine2d::CallFunc;
using engine2d::DelayTime;
using engine2d::FadeIn;
using engine2d::FadeOut;
using engine2d::MoveTo;
using engine2d::Sequence;
using engine2d::Spawn;
using engine2d::Sprite;
using engine2d::Vec2;
using kit::picture;
using screen::kCentreX;
using screen::kDesignWidth;

namespace {

// Width of the time gauge when the whole move time is left. refreshSide cuts the gauge's picture
// to this width times the remaining share, so a share of 0.5 shows 73 units.
constexpr float kBarWidth = 146.0F;
constexpr float kWarnShare = 0.3F;
constexpr float kCaptionY = 418.0F;
constexpr float kStartY = 329.0F;

// Layout of one side's half of the top panel, from the half's left edge.
constexpr float kMarkX = 30.0F;
constexpr float kFlagX = 74.0F;
constexpr float kNameX = 100.0F;
constexpr float kTopRowY = 762.0F;
constexpr float kClockX = 30.0F;
constexpr float kBarX = 56.0F;
constexpr float kClockY = 714.0F;
// The seconds end at this x and the hundredths begin at it, so the two labels meet here however
// many digits the seconds have.
constexpr float kDigitsX = 128.0F;
constexpr float kDigitsY = 670.0F;
// The centre of a side's card in the top panel's picture, from the half's left edge.
constexpr float kCardX = 122.0F;
constexpr float kCardY = 741.0F;

const engine2d::Color3B kWarnRed(255, 60, 60);

}  // namespace

// --- building ------------------------------------------------------------------------------

void PlaySceneCore::buildFramePanels() {
    // placeBoard finds this panel by its file name among the scene's children and measures it, so
    // the panels have to be built before the board is placed.
    Sprite* bottom = picture("game/bot_panel.png");
    bottom->setAnchorPoint(Vec2(0.5F, 0));
    bottom->setPosition(kCentreX, 0);
    addChild(bottom);
    Sprite* top = picture("game/top_panel.png");
    top->setAnchorPoint(Vec2(0.5F, 1));
    top->setPosition(kCentreX, screen::kDesignHeight);
    addChild(top);
}

// Needs buildFramePanels to have run, because the board's height on screen follows from the bottom
// panel. With a panel 100 high and a board 480 high, the board's centre lands at y = 100 - 3 + 240
// = 337.
void PlaySceneCore::placeBoard(TouchSprite* board) {
    const float boardHeight = board->getContentSize().height;
    // The board's lower edge sits 3 units below the upper edge of the bottom panel.
    const float bottomPanelTop = getChildByName("game/bot_panel.png")->getContentSize().height;
    board->setPosition(kCentreX, bottomPanelTop - 3 + boardHeight / 2);
    addChild(board, 1);
    m_board = board;
}

// Builds one player's half of the top panel, with x as the left edge of that half, so both sides
// share one set of offsets. The name is left to buildSideName, which the concrete scene supplies.
// The digits are not part of this; a scene that wants them also calls buildClockDigits.
void PlaySceneCore::buildSide(bool isMe, float x, const std::string& country) {
    SideDisplay& display = side(isMe);
    display.mark = TiledSprite::create({"game/first_X.png", "game/later_O.png"});
    display.mark->setName(isMe ? "mark_my" : "mark_opp");
    display.mark->setPosition(x + kMarkX, kTopRowY);
    addChild(display.mark, 2);
    // A country without a picture gives no sprite. The side is then built without a flag and
    // nothing else shifts, since each element has its own fixed offset.
    if (Sprite* flag = Sprite::create("country/" + ztutils::toLower(country) + ".png")) {
        flag->setName(isMe ? "flag_my" : "flag_opp");
        // Brings each flag to a height of 32 whatever its picture's size: one 64 high is scaled by
        // 0.5. The lower bound of 1 keeps a picture of zero height from causing a division by
        // zero.
        flag->setScale(32.0F / std::max(1.0F, flag->getContentSize().height));
        flag->setPosition(x + kFlagX, kTopRowY);
        addChild(flag, 2);
    }
    buildSideName(x + kNameX, kTopRowY, isMe);
    display.clockIcon = picture("game/time.png");
    display.clockIcon->setPosition(x + kClockX, kClockY);
    addChild(display.clockIcon, 2);
    display.clockAnimated = picture("game/time000.png");
    display.clockAnimated->setName(isMe ? "clock_my" : "clock_opp");
    display.clockAnimated->setPosition(x + kClockX, kClockY);
    // The animation runs from the start but hidden. Starting or ending a warning then just swaps
    // the visibility of this clock and the still one, which stand at the same spot.
    display.clockAnimated->setVisible(false);
    display.clockAnimated->runAction(engine2d::RepeatForever::create(kit::frames(
        {"game/time000.png", "game/time001.png", "game/time002.png", "game/time003.png"}, 0.1F)));
    addChild(display.clockAnimated, 2);
    display.bar = picture("game/time_gauge.png");
    display.bar->setName(isMe ? "bar_my" : "bar_opp");
    // Anchored at its left edge, so the gauge empties from the right while its left end stays in
    // place.
    display.bar->setAnchorPoint(Vec2(0, 0.5F));
    display.bar->setPosition(x + kBarX, kClockY);
    // Kept because refreshSide sets a new texture rectangle each time and needs the full height
    // along with the shortened width.
    display.barHeight = display.bar->getContentSize().height;
    addChild(display.bar, 2);
}

// Optional for a scene. Without this call the seconds pointer stays null, which refreshDigits
// takes as having nothing to write and buildTurnMarker as a reason to add its tab. Where digits
// are wanted, call this before buildTurnMarker.
void PlaySceneCore::buildClockDigits(bool isMe, float x) {
    SideDisplay& display = side(isMe);
    display.seconds = kit::numberLabel("fonts/num_3.fnt", "0");
    display.seconds->setName(isMe ? "seconds_my" : "seconds_opp");
    display.seconds->setAnchorPoint(Vec2(1, 0.5F));
    display.seconds->setPosition(x + kDigitsX, kDigitsY);
    addChild(display.seconds, 2);
    display.hundredths = kit::numberLabel("fonts/num_4.fnt", ".0");
    display.hundredths->setName(isMe ? "hundredths_my" : "hundredths_opp");
    display.hundredths->setAnchorPoint(Vec2(0, 0.5F));
    display.hundredths->setPosition(x + kDigitsX, kDigitsY);
    addChild(display.hundredths, 2);
}

void PlaySceneCore::buildWarning() {
    m_warning = picture("game/warning.png");
    m_warning->setPosition(kCentreX, 628);
    m_warning->setVisible(false);
    // One flash per second: 0.05 seconds to appear and 0.95 to fade. It loops from the start while
    // hidden, and checkTimer switches the visibility for both sides together.
    m_warning->runAction(engine2d::RepeatForever::create(
        Sequence::create(FadeIn::create(0.05F), FadeOut::create(0.95F))));
    addChild(m_warning, 3);
}

// Lays the marker out for the left half. The pictures hang on one node with positions relative to
// it, so refreshTurnMarker can move the whole marker to the other side by changing a single x.
void PlaySceneCore::buildTurnMarker() {
    m_turnMarker = Node::create();
    m_turnMarker->setName("turn_marker");
    m_turnMarker->setVisible(false);
    addChild(m_turnMarker, 1);
    Sprite* glow = picture("game/turn_glow.png");
    glow->setPosition(kCardX, kCardY);
    m_turnMarker->addChild(glow);
    // Without digits the tab takes their place below the clock. The left side alone is asked, so
    // both sides must either have digits or go without.
    if (m_my.seconds == nullptr) {
        Sprite* tab = picture("game/turn_tab.png");
        tab->setPosition(kDigitsX, kDigitsY);
        m_turnMarker->addChild(tab);
    }
}

// An offset of 0 leaves the marker on the left half, and kCentreX carries it to the right one: the
// glow goes from x = 122 to kCentreX + 122. Between games it is hidden.
void PlaySceneCore::refreshTurnMarker() {
    m_turnMarker->setVisible(game().playing);
    m_turnMarker->setPositionX(game().turn == game().my->stone ? 0 : kCentreX);
}

void PlaySceneCore::buildPauseButton() {
    TouchSprite* pause = kit::button("game/pause_btn.png", this, &PlaySceneCore::OnClick_Pause);
    pause->setPosition(440, 650);
    addChild(pause, 10);
}

// The two pictures get no position here, because showCaption places them each time they slide in.
// buildRoundCaption lets the concrete scene add a caption of its own to the same layer.
void PlaySceneCore::buildStartEffect() {
    m_startLayer = Node::create();
    m_startLayer->setVisible(false);
    addChild(m_startLayer, screen::kEffectZ);
    buildRoundCaption(m_startLayer);
    m_gameImage = picture("game/game.png");
    m_startLayer->addChild(m_gameImage);
    m_startImage = picture("game/start.png");
    m_startLayer->addChild(m_startImage);
}

void PlaySceneCore::buildClosingLayer() {
    m_closingLayer = Node::create();
    m_closingLayer->setVisible(false);
    addChild(m_closingLayer, screen::kEffectZ);
}

// The order of signTiles must match the kSignWin, kSignLose and kSignDraw indices given to
// setTileIndex. The layer lies one step above the start and closing layers, so the result covers
// them. It is built once and reused, with prepareResultLayer setting it back before each result.
void PlaySceneCore::buildResultLayer(const std::vector<std::string>& signTiles, float shareX) {
    m_resultLayer = Node::create();
    m_resultLayer->setVisible(false);
    addChild(m_resultLayer, screen::kEffectZ + 1);
    // Dark enough that the board's stones stay behind the result's words.
    m_resultBackdrop = engine2d::LayerColor::create(engine2d::Color4B(0, 0, 0, 205));
    m_resultLayer->addChild(m_resultBackdrop);
    m_shareButton = kit::button("game/share.png", this, &PlaySceneCore::onClick_GoShare);
    m_shareButton->setPosition(shareX, 640);
    m_resultLayer->addChild(m_shareButton, 1);
    m_banner = TiledSprite::create({"game/player_1.png", "game/player_2.png", "game/text_you.png"});
    m_banner->setName("banner");
    m_banner->setPosition(kCentreX, 540);
    m_resultLayer->addChild(m_banner, 1);
    m_sign = TiledSprite::create(signTiles);
    m_sign->setName("sign");
    m_resultLayer->addChild(m_sign, 1);
    buildResultPanel(m_resultLayer);
    m_menuButton =
        kit::button("game/bar_menu.png", this, &PlaySceneCore::OnClick_playerresult_menu);
    m_menuButton->setPosition(kCentreX, 280);
    m_resultLayer->addChild(m_menuButton, 1);
    m_retryButton =
        kit::button("game/bar_retry.png", this, &PlaySceneCore::OnClick_playerresult_retry);
    m_retryButton->setPosition(kCentreX, 180);
    m_resultLayer->addChild(m_retryButton, 1);
}

// Brings the stones up to date whenever the scene is drawn, so code that changes the board's data
// need not ask for a redraw. drawStone is answered by the concrete scene.
void PlaySceneCore::draw(engine2d::Renderer& renderer,
                         const engine2d::AffineTransform& nodeToWorld) {
    ZtLayer::draw(renderer, nodeToWorld);
    drawStone();
}

// --- clocks --------------------------------------------------------------------------------

void PlaySceneCore::checkTimer() {
    // Outside a game both warnings are ended on each call, so neither the sound nor the animated
    // clock carries on after the last move.
    if (!game().playing) {
        stopWarning(m_my, &PlaySceneCore::timewarnMyCB);
        stopWarning(m_opp, &PlaySceneCore::timewarnOppCB);
        m_warning->setVisible(false);
    } else {
        // Each side has its own callback, since the callback is also the key under which the
        // repeating sound is scheduled and later unscheduled. One shared callback would let one
        // side's recovery silence the other.
        refreshSide(m_my, *game().my, &PlaySceneCore::timewarnMyCB);
        refreshSide(m_opp, *game().opp, &PlaySceneCore::timewarnOppCB);
        m_warning->setVisible(m_my.warning || m_opp.warning);
    }
    // Also between games, so that the start effect shows the coming move time.
    refreshDigits(m_my, *game().my);
    // Comes after refreshSide on purpose: the digits take their colour from the warning flag that
    // was just updated.
    refreshDigits(m_opp, *game().opp);
    refreshTurnMarker();
}

// Starts a warning once, on the step from enough time to too little. The warning flag blocks
// further starts while the share stays low, as otherwise each refresh would play the sound again.
// The first sound is played here, and the scheduled callback repeats it every second.
void PlaySceneCore::refreshSide(SideDisplay& side, const PlayerGameInfo& player,
                                void (PlaySceneCore::*repeat)(float)) {
    const float share = player.getRemainTimePercent(game().turn);
    if (share < kWarnShare && !side.warning) {
        side.warning = true;
        side.warningSound = app().playSoundEffect("TIME_WARN");
        schedule(repeat, 1.0F);
        side.clockIcon->setVisible(false);
        side.clockAnimated->setVisible(true);
    } else if (share >= kWarnShare) {
        stopWarning(side, repeat);
    }
    // Cuts the picture instead of scaling it, so its pattern is not squeezed. A share of 0.25
    // leaves 146 * 0.25 = 36.5 units.
    side.bar->setTextureRect(engine2d::Rect(0, 0, kBarWidth * share, side.barHeight));
}

void PlaySceneCore::refreshDigits(SideDisplay& side, const PlayerGameInfo& player) {
    if (side.seconds == nullptr) {
        return;
    }
    // Works in whole milliseconds, cut off and not rounded. With 7.25 seconds left this is 7250:
    // the first label gets 7250 / 1000 = "7", the second (7250 % 1000) / 10 = 25, written as
    // ".25". The padding to two digits turns 50 milliseconds into ".05".
    const auto millis = static_cast<int>(std::trunc((player.limit - player.elapsed) * 1000.0F));
    char text[16];
    std::snprintf(text, sizeof text, "%d", millis / 1000);
    side.seconds->setString(text);
    std::snprintf(text, sizeof text, ".%02d", (millis % 1000) / 10);
    side.hundredths->setString(text);
    const engine2d::Color3B colour = side.warning ? kWarnRed : engine2d::Color3B::WHITE;
    side.seconds->setColor(colour);
    side.hundredths->setColor(colour);
}

// May be called again and again: sound and timer are touched just when a warning is on, while the
// clock pictures are reset each time. The callback passed in must be the one refreshSide scheduled
// for the same side.
void PlaySceneCore::stopWarning(SideDisplay& side, void (PlaySceneCore::*repeat)(float)) {
    if (side.warning) {
        side.warning = false;
        // A handle of 0 stands for no sound. The manager is checked first because app() is needed
        // to stop the sound, and this can also run when the manager does not exist.
        if (side.warningSound != 0 && AppManager::sharedAppManager() != nullptr) {
            app().stopSoundEffect(side.warningSound);
        }
        side.warningSound = 0;
        unschedule(repeat);
    }
    // Lets the method run before buildSide has made the clock pictures. Both are created there
    // together, so one check covers the two.
    if (side.clockIcon != nullptr) {
        side.clockIcon->setVisible(true);
        side.clockAnimated->setVisible(false);
    }
}

// Stores the handle of the newest sound over the previous one, so that stopWarning stops the one
// played last.
void PlaySceneCore::timewarnMyCB(float /*dt*/) {
    m_my.warningSound = app().playSoundEffect("TIME_WARN");
}

void PlaySceneCore::timewarnOppCB(float /*dt*/) {
    m_opp.warningSound = app().playSoundEffect("TIME_WARN");
}

void PlaySceneCore::showTimeOverNotice() {
    Sprite* notice = picture("game/timeover.png");
    notice->setPosition(0, screen::kCentreY);
    addChild(notice, screen::kNoticeZ);
    notice->runAction(Sequence::create(MoveTo::create(0.5F, Vec2(kCentreX, screen::kCentreY)),
                                       DelayTime::create(0.1F),
                                       MoveTo::create(0.5F, Vec2(kDesignWidth, screen::kCentreY)),
                                       DelayTime::create(0.01F), engine2d::RemoveSelf::create()));
}

// --- effects -------------------------------------------------------------------------------

void PlaySceneCore::hideEffectLayer(float /*dt*/) {
    // Makes a scheduled hide happen once. A direct call, as in showEffectLayer, also cancels a
    // hide still waiting, which would otherwise take away the layer about to be shown.
    unschedule(&PlaySceneCore::hideEffectLayer);
    m_startLayer->setVisible(false);
    m_closingLayer->setVisible(false);
    m_resultLayer->setVisible(false);
}

void PlaySceneCore::showCaption(Node* caption, float fromX, float toX, float y) {
    caption->stopAllActions();
    caption->setVisible(true);
    caption->setPosition(fromX, y);
    caption->setOpacity(0);
    caption->runAction(Sequence::create(
        Spawn::create(MoveTo::create(0.5F, Vec2(kCentreX, y)), FadeIn::create(0.5F)),
        DelayTime::create(0.1F),
        Spawn::create(MoveTo::create(0.5F, Vec2(toX, y)), FadeOut::create(0.5F)),
        DelayTime::create(0.05F), CallFunc::create([caption] { caption->setVisible(false); })));
}

void PlaySceneCore::slideCaptionIn(Node* caption) {
    showCaption(caption, 0, kDesignWidth, kCaptionY);
}

// Kind 0 plays the start effect and ignores value; any other kind shows the result that value
// names. The layer is reset before showResult, which the concrete scene may override, so that its
// changes are kept. If it returns false, the pulse and the review request are skipped.
void PlaySceneCore::showEffectLayer(int kind, int value) {
    hideEffectLayer();
    if (kind == 0) {
        showStartEffect();
        return;
    }
    prepareResultLayer();
    if (!showResult(value)) {
        return;
    }
    pulseSign();
    // Results against the computer or online; two players on one device are not asked.
    if (value == play_flow::kResultSingleWon || value == play_flow::kResultDraw ||
        value == play_flow::kResultLost) {
        showReviewRequest();
    }
}

void PlaySceneCore::showStartEffect() {
    m_startLayer->setVisible(true);
    m_gameImage->setVisible(false);
    // A scene with its own round caption returns true here, and the general picture stays hidden.
    // The start picture below then crosses in the opposite direction on a lower line.
    if (!showRoundCaption()) {
        slideCaptionIn(m_gameImage);
    }
    showCaption(m_startImage, kDesignWidth, 0, kStartY);
}

// Undoes what the previous result left behind: a raised sign, a hidden retry button, a visible
// banner or share button. Each result then switches on just the extras it needs.
void PlaySceneCore::prepareResultLayer() {
    m_shareButton->setVisible(false);
    m_resultLayer->setVisible(true);
    m_sign->setPosition(kCentreX, 430);
    m_sign->setVisible(true);
    m_menuButton->setVisible(true);
    m_retryButton->setVisible(true);
    m_banner->setVisible(false);
    m_resultBackdrop->setVisible(true);
}

// Covers the results of two players on one device. Other values leave the sign's tile as it was,
// so a scene with more results has to handle them before passing on to this one.
bool PlaySceneCore::showResult(int value) {
    switch (value) {
        case play_flow::kResultFirstWon:
        case play_flow::kResultSecondWon:
            m_banner->setVisible(true);
            m_banner->setTileIndex(value == play_flow::kResultFirstWon ? 0 : 1);
            m_sign->setTileIndex(kSignWin);
            offerShare();
            break;
        case play_flow::kResultVersusDraw:
            m_sign->setTileIndex(kSignDraw);
            break;
        default:
            break;
    }
    return true;
}

// The kind 3 just has to differ from 0 to reach the result branch. A draw comes without the
// winning sound.
void PlaySceneCore::showResultVersus() {
    const int32_t value = play_flow::versusResult(game());
    if (!game().draw) {
        app().playSoundEffect("WIN");
    }
    showEffectLayer(3, value);
}

// Stopping and resetting the scale keeps pulses from piling up on the reused sign, and lets each
// result begin at normal size.
void PlaySceneCore::pulseSign() {
    m_sign->stopAllActions();
    m_sign->setScale(1.0F);
    m_sign->runAction(engine2d::RepeatForever::create(Sequence::create(
        engine2d::ScaleTo::create(0.5F, 1.05F), engine2d::ScaleTo::create(0.5F, 1.0F))));
}

void PlaySceneCore::hideResultScreen() {
    m_resultLayer->setVisible(false);
    m_sign->setVisible(false);
    m_menuButton->setVisible(false);
    m_retryButton->setVisible(false);
}

void PlaySceneCore::setSignTile(int tile) {
    m_sign->setTileIndex(tile);
}

void PlaySceneCore::hideRetryButton() {
    m_retryButton->setVisible(false);
}

// Lifts the sign 80 units above its usual 430. prepareResultLayer puts it back, so this has to be
// called after it, as showResult does.
void PlaySceneCore::raiseSign() {
    m_sign->setPosition(kCentreX, 510);
}

void PlaySceneCore::offerShare() {
    sendTrackerInfo("PLAY", "GAMESHARED", "VIEW", "SHARED", 1);
    m_shareButton->setVisible(true);
}

void PlaySceneCore::showReviewRequest() {
    // Asks from a play count of 7 on, as 6 still returns. The flag is set before the popup
    // appears, so closing it without pressing the button also counts as having been asked.
    if (app().getReviewClicked() || app().getReviewPlayCnt() <= 6) {
        return;
    }
    app().setReviewClicked(true);
    PopLayer* popup = PopLayer::create();
    popup->setPopSize(397, 338);
    popup->setMessage(app().getstringDataStr("reviewquestion"));
    popup
        ->addOkBtn("common/button_done.png", 397.0F / 2, 65, this,
                   &PlaySceneCore::onClick_GameReviewEnd)
        ->setName("common/button_done.png");
    popup->getPanel()->setPosition(kCentreX, 200);
    app().playSoundEffect("POP_WARN");
    addLayer(popup, true, screen::kPopupZ);
}

void PlaySceneCore::onClick_GameReviewEnd() {
    sendTrackerInfo("PLAY", "GAMEREVIEW", "SELECT", "REVIEW", 1);
    gomyapp();
}

void PlaySceneCore::showFinalAni() {
    // Clears what an earlier closing left on this layer. Sparks are added just when a stone stands
    // on the last move's cell; without one, the layer is shown with no sound or sparks.
    m_closingLayer->removeAllChildren();
    const int32_t code = stoneAt(lastMove());
    if (code == kStoneFirst || code == kStoneSecond) {
        app().playSoundEffect("STONE_FIVE");
        for (const BoardCell cell : winLine()) {
            engine2d::ParticleSystem* sparks =
                engine2d::ParticleSystem::create("raw/stone_finish.plist");
            // When the effect cannot be loaded, its cell is passed over and the closing goes on.
            if (sparks == nullptr) {
                continue;
            }
            sparks->setName("raw/stone_finish.plist");
            addLineSpark(sparks, cell);
        }
    }
    m_closingLayer->setVisible(true);
}

// Places the spark in screen coordinates on the closing layer. A scene may override this to attach
// it elsewhere, and must then use the coordinates of the new parent.
void PlaySceneCore::addLineSpark(Node* spark, BoardCell cell) {
    spark->setPosition(cellOnScreen(cell));
    m_closingLayer->addChild(spark);
}

// Tile 0 is the X of the player who moves first. The marks follow the stones, not the sides, so
// this must run again when the players swap stones.
void PlaySceneCore::refreshMarks() {
    side(true).mark->setTileIndex(game().my->stone == kStoneFirst ? 0 : 1);
    side(false).mark->setTileIndex(game().opp->stone == kStoneFirst ? 0 : 1);
}

}  // namespace gridora

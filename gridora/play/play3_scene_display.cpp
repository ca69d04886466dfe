// What the noughts-and-crosses scene shows: its elements, the stones and their placing
// animation, the clocks and warnings, the start and closing effects and the result screens.

#include <algorithm>
#include <cctype>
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
#include "engine2d/scene/SpriteFrame.h"
#include "gridora/app/app_manager.h"
#include "gridora/app/save_data.h"
#include "gridora/engines/grd_engine.h"
#include "gridora/host/host_calls.h"
#include "gridora/play/game_data.h"
#include "gridora/play/play3_scene.h"
#include "gridora/server/var_list.h"
#include "gridora/ui/pop_layer.h"
#include "gridora/ui/tiled_sprite.h"
#include "gridora/util/ztutils.h"

namespace gridora {

using engine2d::CallFunc;
using engine2d::DelayTime;
using engine2d::FadeIn;
using engine2d::FadeOut;
using engine2d::Label;
using engine2d::MoveTo;
using engine2d::Sequence;
using engine2d::Spawn;
using engine2d::Sprite;
using engine2d::Vec2;

namespace {

constexpr float kCell = 155.0F;
constexpr float kFirstCentre = 86.0F;
constexpr float kGridInset = 9.0F;
constexpr float kBarWidth = 146.0F;
constexpr float kWarnShare = 0.3F;
constexpr float kStoneFrameSeconds = 0.05F;
constexpr float kCaptionY = 418.0F;
constexpr float kStartY = 329.0F;
constexpr float kDesignWidth = 480.0F;
constexpr float kCentreX = 240.0F;

// Layout of one side's half of the top panel, from the half's left edge.
constexpr float kMarkX = 30.0F;
constexpr float kFlagX = 74.0F;
constexpr float kNameX = 100.0F;
constexpr float kTopRowY = 762.0F;
constexpr float kClockX = 30.0F;
constexpr float kBarX = 56.0F;
constexpr float kClockY = 714.0F;
constexpr float kDigitsX = 128.0F;
constexpr float kDigitsY = 670.0F;

constexpr int kEffectZ = 500;
constexpr int kNoticeZ = 600;
constexpr int kPopupZ = 1000;

const engine2d::Color3B kWarnRed(255, 60, 60);
const engine2d::Color4B kBestColour(218, 202, 55, 255);

AppManager& app() {
    return *AppManager::sharedAppManager();
}

std::size_t cellIndex(int row, int column) {
    return static_cast<std::size_t>(row) * 3 + static_cast<std::size_t>(column);
}

// A picture, or an empty sprite of the same name when it cannot be loaded, so that the scene
// works and can be looked at without its art.
Sprite* picture(const std::string& file) {
    Sprite* sprite = Sprite::create(file);
    if (sprite == nullptr) {
        sprite = Sprite::create();
    }
    sprite->setName(file);
    return sprite;
}

// A bitmap-font number, falling back to the system font when the font is missing.
Label* numberLabel(const std::string& font, const std::string& text) {
    Label* label = Label::createWithBMFont(font, text);
    if (label == nullptr) {
        label = Label::createWithSystemFont(text, "", 24);
    }
    label->setName(font);
    return label;
}

TouchSprite* button(const std::string& file, Play3Scene* owner, ClickHandler<Play3Scene> handler) {
    TouchSprite* sprite = TouchSprite::create(file.c_str(), nullptr, nullptr, owner, handler);
    sprite->setName(file);
    sprite->setSelectedImageAutoCreate();
    return sprite;
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

engine2d::Animate* frames(const std::vector<std::string>& files, float seconds) {
    engine2d::Animation* animation = engine2d::Animation::create();
    for (const std::string& file : files) {
        if (engine2d::SpriteFrame* frame = engine2d::SpriteFrame::create(file)) {
            animation->addSpriteFrame(frame);
        }
    }
    animation->setDelayPerUnit(seconds);
    return engine2d::Animate::create(animation);
}

}  // namespace

Vec2 Play3Scene::cellCentre(int row, int column) {
    return {kFirstCentre + kCell * static_cast<float>(column),
            kFirstCentre + kCell * static_cast<float>(row)};
}

bool Play3Scene::cellAt(const Vec2& boardPoint, int& row, int& column) {
    // Truncation toward zero, so a point just left of or below the grid still maps to cell 0.
    column = static_cast<int>((boardPoint.x - kGridInset) / kCell);
    row = static_cast<int>((boardPoint.y - kGridInset) / kCell);
    return row >= 0 && row <= 2 && column >= 0 && column <= 2;
}

// --- building ------------------------------------------------------------------------------

void Play3Scene::buildElements() {
    buildPanels();
    buildBoard();
    const std::string serverCountry = VarList::getInstance()->getSVR_VAR_Country();
    buildSide(m_my, 0, serverCountry, true);
    buildSide(m_opp, kCentreX, isSingle() ? m_game->opp->country : serverCountry, false);
    buildWarning();
    TouchSprite* pause = button("game/pause_btn.png", this, &Play3Scene::OnClick_Pause);
    pause->setPosition(440, 650);
    addChild(pause, 10);
    buildStartEffect();
    m_closingLayer = Node::create();
    m_closingLayer->setVisible(false);
    addChild(m_closingLayer, kEffectZ);
    buildResultLayer();
}

void Play3Scene::buildPanels() {
    Sprite* bottom = picture("game/bot_panel.png");
    bottom->setAnchorPoint(Vec2(0.5F, 0));
    bottom->setPosition(kCentreX, 0);
    addChild(bottom);
    Sprite* top = picture("game/top_panel.png");
    top->setAnchorPoint(Vec2(0.5F, 1));
    top->setPosition(kCentreX, 800);
    addChild(top);
    if (!isSingle()) {
        return;
    }
    Sprite* bestPanel = picture("game/bestscore_panel.png");
    bestPanel->setPosition(120, 62);
    addChild(bestPanel, 1);
    m_bestLabel = Label::createWithSystemFont("0", "", 20);
    m_bestLabel->setName("best");
    m_bestLabel->setTextColor(kBestColour);
    m_bestLabel->setPosition(120, 62);
    addChild(m_bestLabel, 2);
    m_pointsLabel = numberLabel("fonts/num_1.fnt", "+0");
    m_pointsLabel->setScale(1.3F);
    m_pointsLabel->setPosition(360, 62);
    addChild(m_pointsLabel, 2);
}

void Play3Scene::buildBoard() {
    m_board = TouchSprite::create("game/grid_2.png", nullptr, nullptr, this,
                                  &Play3Scene::onClick_BoardBack);
    m_board->setName("game/grid_2.png");
    const float boardHeight = m_board->getContentSize().height;
    // The board's lower edge sits 3 units below the upper edge of the bottom panel.
    const float bottomPanelTop = getChildByName("game/bot_panel.png")->getContentSize().height;
    m_board->setPosition(kCentreX, bottomPanelTop - 3 + boardHeight / 2);
    addChild(m_board, 1);
    m_cursor = picture("game/three_cursor.png");
    m_cursor->setVisible(false);
    m_board->addChild(m_cursor, 1);
    for (std::size_t i = 0; i < m_crosses.size(); ++i) {
        m_crosses[i] = picture("game/big_x_002.png");
        m_noughts[i] = picture("game/big_o_002.png");
        m_crosses[i]->setVisible(false);
        m_noughts[i]->setVisible(false);
        m_board->addChild(m_crosses[i], 2);
        m_board->addChild(m_noughts[i], 2);
    }
}

void Play3Scene::buildSide(SideDisplay& side, float x, const std::string& country, bool isMe) {
    side.mark = TiledSprite::create({"game/first_X.png", "game/later_O.png"});
    side.mark->setName(isMe ? "mark_my" : "mark_opp");
    side.mark->setPosition(x + kMarkX, kTopRowY);
    addChild(side.mark, 2);
    if (Sprite* flag = Sprite::create("country/" + lowerCase(country) + ".png")) {
        flag->setName(isMe ? "flag_my" : "flag_opp");
        flag->setScale(32.0F / std::max(1.0F, flag->getContentSize().height));
        flag->setPosition(x + kFlagX, kTopRowY);
        addChild(flag, 2);
    }
    if (isSingle()) {
        Label* name = Label::createWithSystemFont(
            isMe ? app().getstringDataStr("playerme") : m_game->opp->name, "", 20);
        name->setName(isMe ? "name_my" : "name_opp");
        name->setAnchorPoint(Vec2(0, 0.5F));
        name->setPosition(x + kNameX, kTopRowY);
        addChild(name, 2);
    } else {
        Sprite* caption = picture(isMe ? "game/ui_text_1p.png" : "game/ui_text_2p.png");
        caption->setAnchorPoint(Vec2(0, 0.5F));
        caption->setPosition(x + kNameX, kTopRowY);
        addChild(caption, 2);
    }
    side.clockIcon = picture("game/time.png");
    side.clockIcon->setPosition(x + kClockX, kClockY);
    addChild(side.clockIcon, 2);
    side.clockAnimated = picture("game/time000.png");
    side.clockAnimated->setName(isMe ? "clock_my" : "clock_opp");
    side.clockAnimated->setPosition(x + kClockX, kClockY);
    side.clockAnimated->setVisible(false);
    side.clockAnimated->runAction(engine2d::RepeatForever::create(frames(
        {"game/time000.png", "game/time001.png", "game/time002.png", "game/time003.png"}, 0.1F)));
    addChild(side.clockAnimated, 2);
    side.bar = picture("game/time_gauge.png");
    side.bar->setName(isMe ? "bar_my" : "bar_opp");
    side.bar->setAnchorPoint(Vec2(0, 0.5F));
    side.bar->setPosition(x + kBarX, kClockY);
    side.barHeight = side.bar->getContentSize().height;
    addChild(side.bar, 2);
    if (isSingle()) {
        side.seconds = numberLabel("fonts/num_3.fnt", "0");
        side.seconds->setName(isMe ? "seconds_my" : "seconds_opp");
        side.seconds->setAnchorPoint(Vec2(1, 0.5F));
        side.seconds->setPosition(x + kDigitsX, kDigitsY);
        addChild(side.seconds, 2);
        side.hundredths = numberLabel("fonts/num_4.fnt", ".0");
        side.hundredths->setName(isMe ? "hundredths_my" : "hundredths_opp");
        side.hundredths->setAnchorPoint(Vec2(0, 0.5F));
        side.hundredths->setPosition(x + kDigitsX, kDigitsY);
        addChild(side.hundredths, 2);
    }
}

void Play3Scene::buildWarning() {
    m_warning = picture("game/warning.png");
    m_warning->setPosition(kCentreX, 628);
    m_warning->setVisible(false);
    m_warning->runAction(engine2d::RepeatForever::create(
        Sequence::create(FadeIn::create(0.05F), FadeOut::create(0.95F))));
    addChild(m_warning, 3);
}

void Play3Scene::buildStartEffect() {
    m_startLayer = Node::create();
    m_startLayer->setVisible(false);
    addChild(m_startLayer, kEffectZ);
    m_roundImage = picture("game/round.png");
    m_roundImage->setCascadeOpacityEnabled(true);
    m_startLayer->addChild(m_roundImage);
    m_roundNumber = numberLabel("fonts/num_5.fnt", "1");
    const engine2d::Size roundSize = m_roundImage->getContentSize();
    m_roundNumber->setPosition(roundSize.width + 16, roundSize.height / 2);
    m_roundImage->addChild(m_roundNumber);
    m_gameImage = picture("game/game.png");
    m_startLayer->addChild(m_gameImage);
    m_startImage = picture("game/start.png");
    m_startLayer->addChild(m_startImage);
}

void Play3Scene::buildResultLayer() {
    m_resultLayer = Node::create();
    m_resultLayer->setVisible(false);
    addChild(m_resultLayer, kEffectZ + 1);
    m_resultBackdrop = engine2d::LayerColor::create(engine2d::Color4B(0, 0, 0, 150));
    m_resultLayer->addChild(m_resultBackdrop);
    m_shareButton = button("game/share.png", this, &Play3Scene::onClick_GoShare);
    m_shareButton->setPosition(kCentreX, 640);
    m_resultLayer->addChild(m_shareButton, 1);
    m_banner = TiledSprite::create({"game/player_1.png", "game/player_2.png", "game/text_you.png"});
    m_banner->setName("banner");
    m_banner->setPosition(kCentreX, 540);
    m_resultLayer->addChild(m_banner, 1);
    m_sign =
        TiledSprite::create({"game/win.png", "game/lose.png", "game/draw.png", "game/result.png"});
    m_sign->setName("sign");
    m_resultLayer->addChild(m_sign, 1);
    m_finalPanel = picture("game/result_panel_2.png");
    m_finalPanel->setPosition(kCentreX, 390);
    m_resultLayer->addChild(m_finalPanel, 1);
    const engine2d::Size panel = m_finalPanel->getContentSize();
    m_finalBestLabel = Label::createWithSystemFont("0", "", 20);
    m_finalBestLabel->setName("final_best");
    m_finalBestLabel->setTextColor(kBestColour);
    // The panel's picture has the score on its left half and the best run on its right.
    m_finalBestLabel->setPosition(panel.width * 0.75F, panel.height * 0.38F);
    m_finalPanel->addChild(m_finalBestLabel);
    m_finalPointsLabel = numberLabel("fonts/num_1.fnt", "0");
    m_finalPointsLabel->setName("final_points");
    m_finalPointsLabel->setScale(1.3F);
    m_finalPointsLabel->setPosition(panel.width * 0.25F, panel.height * 0.38F);
    m_finalPanel->addChild(m_finalPointsLabel);
    m_newBadge = picture("game/new.png");
    m_newBadge->setPosition(kCentreX + 170, 440);
    m_newBadge->runAction(engine2d::RepeatForever::create(
        Sequence::create(engine2d::FadeTo::create(0.2F, 255), engine2d::FadeTo::create(0.2F, 0))));
    m_resultLayer->addChild(m_newBadge, 2);
    m_menuButton = button("game/bar_menu.png", this, &Play3Scene::OnClick_playerresult_menu);
    m_menuButton->setPosition(kCentreX, 280);
    m_resultLayer->addChild(m_menuButton, 1);
    m_retryButton = button("game/bar_retry.png", this, &Play3Scene::OnClick_playerresult_retry);
    m_retryButton->setPosition(kCentreX, 180);
    m_resultLayer->addChild(m_retryButton, 1);
}

// --- stones --------------------------------------------------------------------------------

void Play3Scene::put_stone_ani(int row, int column, int32_t code) {
    if (m_pending) {
        m_shown[cellIndex(m_pendingRow, m_pendingColumn)] = true;
    }
    m_pendingRow = row;
    m_pendingColumn = column;
    const char* stem = code == kStoneFirst ? "game/big_x_00" : "game/big_o_00";
    const std::string base(stem);
    Sprite* sprite = picture(base + "0.png");
    sprite->setName("placing");
    sprite->setPosition(cellCentre(row, column));
    m_board->addChild(sprite, 3);
    engine2d::Animate* animate = frames(
        {base + "0.png", base + "1.png", base + "2.png", base + "2.png"}, kStoneFrameSeconds);
    // The delay keeps the timing when the pictures are missing.
    sprite->runAction(
        Sequence::create(Spawn::create(animate, DelayTime::create(4 * kStoneFrameSeconds)),
                         CallFunc::create([this, sprite] { put_stone_ani_end(sprite); })));
    setBoardTouch(false);
    m_pending = true;
}

void Play3Scene::put_stone_ani_end(Node* sprite) {
    setBoardTouch(true);
    if (m_pending) {
        m_pending = false;
        m_shown[cellIndex(m_pendingRow, m_pendingColumn)] = true;
        drawStone();
    }
    sprite->removeFromParent();
}

void Play3Scene::drawStone() {
    for (std::size_t i = 0; i < m_crosses.size(); ++i) {
        m_crosses[i]->setVisible(false);
        m_noughts[i]->setVisible(false);
    }
    std::size_t crosses = 0;
    std::size_t noughts = 0;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            if (!m_shown[cellIndex(row, column)]) {
                continue;
            }
            const int code = m_engine->O_get_point(row, column);
            Sprite* stone = nullptr;
            if (code == kStoneFirst && crosses < m_crosses.size()) {
                stone = m_crosses[crosses++];
            } else if (code == kStoneSecond && noughts < m_noughts.size()) {
                stone = m_noughts[noughts++];
            }
            if (stone != nullptr) {
                stone->setPosition(cellCentre(row, column));
                stone->setVisible(true);
            }
        }
    }
}

void Play3Scene::draw(engine2d::Renderer& renderer, const engine2d::AffineTransform& nodeToWorld) {
    ZtLayer::draw(renderer, nodeToWorld);
    drawStone();
}

// --- clocks --------------------------------------------------------------------------------

void Play3Scene::checkTimer() {
    if (!m_game->playing) {
        stopWarning(m_my, &Play3Scene::timewarnMyCB);
        stopWarning(m_opp, &Play3Scene::timewarnOppCB);
        m_warning->setVisible(false);
    } else {
        refreshSide(m_my, *m_game->my, &Play3Scene::timewarnMyCB);
        refreshSide(m_opp, *m_game->opp, &Play3Scene::timewarnOppCB);
        m_warning->setVisible(m_my.warning || m_opp.warning);
    }
    // Also between games, so that the start effect shows the coming move time.
    refreshDigits(m_my, *m_game->my);
    refreshDigits(m_opp, *m_game->opp);
}

void Play3Scene::refreshSide(SideDisplay& side, const PlayerGameInfo& player,
                             void (Play3Scene::*repeat)(float)) {
    const float share = player.getRemainTimePercent(m_game->turn);
    if (share < kWarnShare && !side.warning) {
        side.warning = true;
        side.warningSound = app().playSoundEffect("TIME_WARN");
        schedule(repeat, 1.0F);
        side.clockIcon->setVisible(false);
        side.clockAnimated->setVisible(true);
    } else if (share >= kWarnShare) {
        stopWarning(side, repeat);
    }
    side.bar->setTextureRect(engine2d::Rect(0, 0, kBarWidth * share, side.barHeight));
}

void Play3Scene::refreshDigits(SideDisplay& side, const PlayerGameInfo& player) {
    if (side.seconds == nullptr) {
        return;
    }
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

void Play3Scene::stopWarning(SideDisplay& side, void (Play3Scene::*repeat)(float)) {
    if (side.warning) {
        side.warning = false;
        if (side.warningSound != 0 && AppManager::sharedAppManager() != nullptr) {
            app().stopSoundEffect(side.warningSound);
        }
        side.warningSound = 0;
        unschedule(repeat);
    }
    if (side.clockIcon != nullptr) {
        side.clockIcon->setVisible(true);
        side.clockAnimated->setVisible(false);
    }
}

void Play3Scene::timewarnMyCB(float /*dt*/) {
    m_my.warningSound = app().playSoundEffect("TIME_WARN");
}

void Play3Scene::timewarnOppCB(float /*dt*/) {
    m_opp.warningSound = app().playSoundEffect("TIME_WARN");
}

void Play3Scene::showTimeOverNotice() {
    Sprite* notice = picture("game/timeover.png");
    notice->setPosition(0, 400);
    addChild(notice, kNoticeZ);
    notice->runAction(Sequence::create(MoveTo::create(0.5F, Vec2(kCentreX, 400)),
                                       DelayTime::create(0.1F),
                                       MoveTo::create(0.5F, Vec2(kDesignWidth, 400)),
                                       DelayTime::create(0.01F), engine2d::RemoveSelf::create()));
}

// --- effects -------------------------------------------------------------------------------

void Play3Scene::hideEffectLayer(float /*dt*/) {
    unschedule(&Play3Scene::hideEffectLayer);
    m_startLayer->setVisible(false);
    m_closingLayer->setVisible(false);
    m_resultLayer->setVisible(false);
}

void Play3Scene::showCaption(Node* caption, float fromX, float toX, float y) {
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

void Play3Scene::showEffectLayer(int kind, int value) {
    hideEffectLayer();
    if (kind == 0) {
        m_startLayer->setVisible(true);
        m_gameImage->setVisible(false);
        m_roundImage->setVisible(false);
        if (isSingle()) {
            m_roundNumber->setString(std::to_string(m_round));
            showCaption(m_roundImage, 0, kDesignWidth, kCaptionY);
            if (m_game->limitChanged) {
                Sprite* notice = picture("game/ani_time.png");
                notice->setPosition(kCentreX, 620);
                addChild(notice, kNoticeZ);
                notice->runAction(Sequence::create(engine2d::Blink::create(1.0F, 4),
                                                   DelayTime::create(0.01F),
                                                   engine2d::RemoveSelf::create()));
            }
        } else {
            showCaption(m_gameImage, 0, kDesignWidth, kCaptionY);
        }
        showCaption(m_startImage, kDesignWidth, 0, kStartY);
        return;
    }
    m_shareButton->setVisible(false);
    m_resultLayer->setVisible(true);
    m_finalPanel->setVisible(false);
    m_sign->setPosition(kCentreX, 430);
    m_sign->setVisible(true);
    m_newBadge->setVisible(false);
    m_menuButton->setVisible(true);
    m_retryButton->setVisible(true);
    m_banner->setVisible(false);
    m_resultBackdrop->setVisible(true);
    switch (value) {
        case 0:
        case 2:
            m_banner->setVisible(true);
            m_banner->setTileIndex(value == 0 ? 0 : 1);
            m_sign->setTileIndex(0);
            sendTrackerInfo("PLAY", "GAMESHARED", "VIEW", "SHARED", 1);
            m_shareButton->setVisible(true);
            break;
        case 1:
            m_sign->setTileIndex(2);
            break;
        case 3:
        case 5: {
            // The run goes on at once with the next game.
            m_resultLayer->setVisible(false);
            m_sign->setVisible(false);
            m_menuButton->setVisible(false);
            m_retryButton->setVisible(false);
            stopGame();
            resetGame();
            setMarks(value == 3 ? kStoneFirst : kStoneSecond);
            return;
        }
        case 6:
            m_sign->setTileIndex(3);
            m_sign->setPosition(kCentreX, 510);
            sendTrackerInfo("PLAY", "GAMESHARED", "VIEW", "SHARED", 1);
            m_shareButton->setVisible(true);
            m_finalPanel->setVisible(true);
            m_finalPointsLabel->setVisible(true);
            m_finalPointsLabel->setOpacity(255);
            m_finalPointsLabel->setString(ztutils::clarify_number(m_points));
            endRun();
            break;
        default:
            break;
    }
    m_sign->stopAllActions();
    m_sign->setScale(1.0F);
    m_sign->runAction(engine2d::RepeatForever::create(Sequence::create(
        engine2d::ScaleTo::create(0.5F, 1.05F), engine2d::ScaleTo::create(0.5F, 1.0F))));
    if (value == 6) {
        showReviewRequest();
    }
}

void Play3Scene::endRun() {
    SaveData& save = app().getSaveData();
    if (m_points > save.getSingle33WinPoint()) {
        save.setSingle33WinPoint(m_points);
        app().saveSaveData();
        // Every writer of the record also refreshes the host's cloud copy of it.
        app().setMyWinLose();
        app().getAchievementReporter().sendLeaderBoardScore(AchievementReporter::kTicTacToeRun);
        m_newBadge->setVisible(true);
    }
    player_data_refresh();
}

void Play3Scene::showReviewRequest() {
    if (app().getReviewClicked() || app().getReviewPlayCnt() <= 6) {
        return;
    }
    app().setReviewClicked(true);
    PopLayer* popup = PopLayer::create();
    popup->setPopSize(397, 338);
    std::string text = app().getstringDataStr("reviewquestion");
    ztutils::ReplaceString(text, "|", "\n");
    popup->setMessage(text);
    popup
        ->addOkBtn("common/button_done.png", 397.0F / 2, 65, this,
                   &Play3Scene::onClick_GameReviewEnd)
        ->setName("common/button_done.png");
    popup->getPanel()->setPosition(kCentreX, 200);
    app().playSoundEffect("POP_WARN");
    addLayer(popup, true, kPopupZ);
}

void Play3Scene::onClick_GameReviewEnd() {
    sendTrackerInfo("PLAY", "GAMEREVIEW", "SELECT", "REVIEW", 1);
    gomyapp();
}

void Play3Scene::showFinalAni() {
    m_closingLayer->removeAllChildren();
    const int code = m_engine->O_get_point(m_engine->O_get_lastY(), m_engine->O_get_lastX());
    if (code == kStoneFirst || code == kStoneSecond) {
        app().playSoundEffect("STONE_FIVE");
        for (const int32_t index : *m_engine->O_get_winXY()) {
            engine2d::ParticleSystem* sparks =
                engine2d::ParticleSystem::create("raw/stone_finish.plist");
            if (sparks == nullptr) {
                continue;
            }
            sparks->setName("raw/stone_finish.plist");
            sparks->setPosition(m_board->convertToWorldSpace(cellCentre(index / 3, index % 3)));
            m_closingLayer->addChild(sparks);
        }
    }
    m_closingLayer->setVisible(true);
}

void Play3Scene::addSinglePointAni(int32_t points) {
    Sprite* plus = picture(points == 5 ? "game/plus5.png" : "game/plus1.png");
    plus->setPosition(kCentreX, 75);
    addChild(plus, kNoticeZ);
    plus->runAction(Sequence::create(
        Spawn::create(MoveTo::create(0.7F, Vec2(kCentreX, 95)), FadeOut::create(0.7F)),
        DelayTime::create(0.01F), CallFunc::create([this, plus] {
            plus->removeFromParent();
            player_data_refresh();
        })));
}

void Play3Scene::player_data_refresh() {
    if (isSingle()) {
        const std::string best = ztutils::clarify_number(app().getSaveData().getSingle33WinPoint());
        m_bestLabel->setString(best);
        m_finalBestLabel->setString(best);
        m_pointsLabel->setString("+" + ztutils::clarify_number(m_points));
        m_finalPointsLabel->setString(ztutils::clarify_number(m_points));
    }
    m_my.mark->setTileIndex(m_game->my->stone == kStoneFirst ? 0 : 1);
    m_opp.mark->setTileIndex(m_game->opp->stone == kStoneFirst ? 0 : 1);
}

}  // namespace gridora

// What the noughts-and-crosses scene shows of its own: its layout, the stones and their placing
// animation, the round caption, the run's points and its final result.

#include <string>

#include "engine2d/action/ActionInstant.h"
#include "engine2d/action/ActionInterval.h"
#include "engine2d/action/Animation.h"
#include "engine2d/scene/Label.h"
#include "engine2d/scene/Sprite.h"
#include "gridora/app/app_manager.h"
#include "gridora/app/save_data.h"
#include "gridora/engines/grd_engine.h"
#include "gridora/play/game_data.h"
#include "gridora/play/play3_scene.h"
#include "gridora/play/play_flow.h"
#include "gridora/server/var_list.h"
#include "gridora/ui/scene_kit.h"
#include "gridora/ui/screen_layout.h"
#include "gridora/util/ztutils.h"

namespace gridora {

using engine2d::CallFunc;
using engine2d::DelayTime;
using engine2d::Label;
using engine2d::MoveTo;
using engine2d::Sequence;
using engine2d::Spawn;
using engine2d::Sprite;
using engine2d::Vec2;
using kit::picture;
using screen::kCentreX;

namespace {

constexpr float kCell = 155.0F;
constexpr float kFirstCentre = 86.0F;
constexpr float kGridInset = 9.0F;
constexpr float kStoneFrameSeconds = 0.05F;
// The sign tile of a run's final result.
constexpr int kSignRunResult = 3;
// The two players' win counts either side of the tally's centre.
constexpr float kTallyOffset = 40.0F;

const engine2d::Color4B kBestColour(218, 202, 55, 255);

std::size_t cellIndex(int row, int column) {
    return static_cast<std::size_t>(row) * 3 + static_cast<std::size_t>(column);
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
    buildFramePanels();
    if (isSingle()) {
        buildBestScore();
    } else {
        buildVersusTally();
    }
    buildBoard();
    const std::string serverCountry = VarList::getInstance()->getSVR_VAR_Country();
    buildSide(true, 0, serverCountry);
    if (isSingle()) {
        buildClockDigits(true, 0);
    }
    buildSide(false, kCentreX, isSingle() ? m_game->opp->country : serverCountry);
    if (isSingle()) {
        buildClockDigits(false, kCentreX);
    }
    buildWarning();
    buildPauseButton();
    buildStartEffect();
    buildClosingLayer();
    buildResultLayer({"game/win.png", "game/lose.png", "game/draw.png", "game/result.png"},
                     kCentreX);
}

void Play3Scene::buildBestScore() {
    Sprite* bestPanel = picture("game/bestscore_panel.png");
    bestPanel->setPosition(120, 62);
    addChild(bestPanel, 1);
    m_bestLabel = Label::createWithSystemFont("0", "", 20);
    m_bestLabel->setName("best");
    m_bestLabel->setTextColor(kBestColour);
    m_bestLabel->setPosition(120, 62);
    addChild(m_bestLabel, 2);
    Sprite* pointsPanel = picture("game/points_panel.png");
    pointsPanel->setPosition(360, 62);
    addChild(pointsPanel, 1);
    m_pointsLabel = kit::numberLabel("fonts/num_1.fnt", "+0");
    m_pointsLabel->setScale(1.3F);
    m_pointsLabel->setPosition(360, 62);
    addChild(m_pointsLabel, 2);
}

void Play3Scene::buildVersusTally() {
    Sprite* panel = picture("game/versus_panel.png");
    panel->setPosition(kCentreX, 62);
    addChild(panel, 1);
    for (std::size_t side = 0; side < m_versusWinLabels.size(); ++side) {
        Label* wins = kit::numberLabel("fonts/num_1.fnt", "0");
        wins->setName(side == 0 ? "wins_first" : "wins_second");
        wins->setPosition(kCentreX + (side == 0 ? -kTallyOffset : kTallyOffset), 62);
        addChild(wins, 2);
        m_versusWinLabels[side] = wins;
    }
}

void Play3Scene::refreshVersusTally() {
    for (std::size_t side = 0; side < m_versusWinLabels.size(); ++side) {
        m_versusWinLabels[side]->setString(std::to_string(m_versusWins[side]));
    }
}

void Play3Scene::buildBoard() {
    TouchSprite* board = TouchSprite::create("game/grid_2.png", nullptr, nullptr, this,
                                             &Play3Scene::onClick_BoardBack);
    board->setName("game/grid_2.png");
    placeBoard(board);
    m_cursor = picture("game/three_cursor.png");
    m_cursor->setVisible(false);
    board->addChild(m_cursor, 1);
    for (std::size_t i = 0; i < m_crosses.size(); ++i) {
        m_crosses[i] = picture("game/big_x_002.png");
        m_noughts[i] = picture("game/big_o_002.png");
        m_crosses[i]->setVisible(false);
        m_noughts[i]->setVisible(false);
        board->addChild(m_crosses[i], 2);
        board->addChild(m_noughts[i], 2);
    }
}

void Play3Scene::buildSideName(float x, float y, bool isMe) {
    if (isSingle()) {
        Label* name = Label::createWithSystemFont(
            isMe ? ztutils::withLineBreaks(app().getstringDataStr("playerme")) : m_game->opp->name,
            "", 20);
        name->setName(isMe ? "name_my" : "name_opp");
        name->setAnchorPoint(Vec2(0, 0.5F));
        name->setPosition(x, y);
        addChild(name, 2);
    } else {
        Sprite* caption = picture(isMe ? "game/ui_text_1p.png" : "game/ui_text_2p.png");
        caption->setAnchorPoint(Vec2(0, 0.5F));
        caption->setPosition(x, y);
        addChild(caption, 2);
    }
}

void Play3Scene::buildRoundCaption(Node* startLayer) {
    m_roundImage = picture("game/round.png");
    m_roundImage->setCascadeOpacityEnabled(true);
    startLayer->addChild(m_roundImage);
    m_roundNumber = kit::numberLabel("fonts/num_5.fnt", "1");
    const engine2d::Size roundSize = m_roundImage->getContentSize();
    m_roundNumber->setPosition(roundSize.width + 16, roundSize.height / 2);
    m_roundImage->addChild(m_roundNumber);
}

void Play3Scene::buildResultPanel(Node* resultLayer) {
    m_finalPanel = picture("game/result_panel_2.png");
    m_finalPanel->setPosition(kCentreX, 390);
    resultLayer->addChild(m_finalPanel, 1);
    const engine2d::Size panel = m_finalPanel->getContentSize();
    // The same figures as the score's, a size smaller.
    m_finalBestLabel = kit::numberLabel("fonts/num_1.fnt", "0");
    m_finalBestLabel->setName("final_best");
    // The panel's picture has the score on its left half and the best run on its right.
    m_finalBestLabel->setPosition(panel.width * 0.75F, panel.height * 0.38F);
    m_finalPanel->addChild(m_finalBestLabel);
    m_finalPointsLabel = kit::numberLabel("fonts/num_1.fnt", "0");
    m_finalPointsLabel->setName("final_points");
    m_finalPointsLabel->setScale(1.3F);
    m_finalPointsLabel->setPosition(panel.width * 0.25F, panel.height * 0.38F);
    m_finalPanel->addChild(m_finalPointsLabel);
    m_newBadge = picture("game/new.png");
    m_newBadge->setPosition(kCentreX + 170, 440);
    m_newBadge->runAction(engine2d::RepeatForever::create(
        Sequence::create(engine2d::FadeTo::create(0.2F, 255), engine2d::FadeTo::create(0.2F, 0))));
    resultLayer->addChild(m_newBadge, 2);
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
    getBoard()->addChild(sprite, 3);
    engine2d::Animate* animate = kit::frames(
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

// Runs with every frame drawn: an unchanged board must change no node, so each stone is shown
// or hidden once.
void Play3Scene::drawStone() {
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
    for (std::size_t i = crosses; i < m_crosses.size(); ++i) {
        m_crosses[i]->setVisible(false);
    }
    for (std::size_t i = noughts; i < m_noughts.size(); ++i) {
        m_noughts[i]->setVisible(false);
    }
}

// --- effects -------------------------------------------------------------------------------

bool Play3Scene::showRoundCaption() {
    m_roundImage->setVisible(false);
    if (!isSingle()) {
        return false;
    }
    m_roundNumber->setString(std::to_string(m_round));
    slideCaptionIn(m_roundImage);
    if (m_game->limitChanged) {
        Sprite* notice = picture("game/ani_time.png");
        notice->setPosition(kCentreX, 620);
        addChild(notice, screen::kNoticeZ);
        notice->runAction(Sequence::create(engine2d::Blink::create(1.0F, 4),
                                           DelayTime::create(0.01F),
                                           engine2d::RemoveSelf::create()));
    }
    return true;
}

bool Play3Scene::showResult(int value) {
    m_finalPanel->setVisible(false);
    m_newBadge->setVisible(false);
    switch (value) {
        case play_flow::kResultSingleWon:
        case play_flow::kResultDraw:
            // The run goes on at once with the next game.
            hideResultScreen();
            stopGame();
            resetGame();
            setMarks(play_flow::runStoneForNextGame(value == play_flow::kResultDraw));
            return false;
        case play_flow::kResultLost:
            setSignTile(kSignRunResult);
            raiseSign();
            offerShare();
            m_finalPanel->setVisible(true);
            m_finalPointsLabel->setVisible(true);
            m_finalPointsLabel->setOpacity(255);
            m_finalPointsLabel->setString(ztutils::clarify_number(m_game->points));
            endRun();
            return true;
        case play_flow::kResultFirstWon:
        case play_flow::kResultSecondWon:
            ++m_versusWins[value == play_flow::kResultFirstWon ? 0 : 1];
            refreshVersusTally();
            return PlaySceneCore::showResult(value);
        default:
            return PlaySceneCore::showResult(value);
    }
}

void Play3Scene::endRun() {
    SaveData& save = app().getSaveData();
    if (m_game->points > save.getSingle33WinPoint()) {
        save.setSingle33WinPoint(m_game->points);
        app().saveSaveData();
        // Every writer of the record also refreshes the host's cloud copy of it.
        app().setMyWinLose();
        app().getAchievementReporter().sendLeaderBoardScore(AchievementReporter::kTicTacToeRun);
        m_newBadge->setVisible(true);
    }
    player_data_refresh();
}

void Play3Scene::addSinglePointAni(int32_t points) {
    Sprite* plus = picture(points == 5 ? "game/plus5.png" : "game/plus1.png");
    plus->setPosition(kCentreX, 75);
    addChild(plus, screen::kNoticeZ);
    plus->runAction(Sequence::create(
        Spawn::create(MoveTo::create(0.7F, Vec2(kCentreX, 95)), engine2d::FadeOut::create(0.7F)),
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
        m_pointsLabel->setString("+" + ztutils::clarify_number(m_game->points));
        m_finalPointsLabel->setString(ztutils::clarify_number(m_game->points));
    }
    refreshMarks();
}

}  // namespace gridora

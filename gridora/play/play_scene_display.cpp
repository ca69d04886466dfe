// What the five-in-a-row scene shows of its own: its layout per mode, the board's stones with
// their placing animation and the last-move marker, the selection with its cross-hair, preview
// and OK button, the single-player points and the results.

#include <string>

#include "engine2d/action/ActionInstant.h"
#include "engine2d/action/ActionInterval.h"
#include "engine2d/action/Animation.h"
#include "engine2d/scene/Label.h"
#include "engine2d/scene/Sprite.h"
#include "gridora/app/app_manager.h"
#include "gridora/app/save_data.h"
#include "gridora/engines/omok_board.h"
#include "gridora/play/game_data.h"
#include "gridora/play/peer_protocol.h"
#include "gridora/play/play_flow.h"
#include "gridora/play/play_scene.h"
#include "gridora/server/var_list.h"
#include "gridora/ui/scene_kit.h"
#include "gridora/ui/screen_layout.h"
#include "gridora/ui/tiled_sprite.h"
#include "gridora/util/ztutils.h"

namespace gridora {

using engine2d::CallFunc;
using engine2d::DelayTime;
using engine2d::FadeTo;
using engine2d::Label;
using engine2d::MoveTo;
using engine2d::Sequence;
using engine2d::Spawn;
using engine2d::Sprite;
using engine2d::Vec2;
using kit::picture;
using screen::kCentreX;

namespace {

// Cells are 32 units wide and high. The first centre's x is 17 and not 16 because the columns
// begin 1 unit in from the board's left edge: column 0 covers x from 1 to 33, row 0 covers y from
// 0 to 32.
constexpr float kCell = 32.0F;
constexpr float kFirstCentreX = 17.0F;
constexpr float kFirstCentreY = 16.0F;
constexpr float kGridInsetX = 1.0F;
// Time for one of the four placing pictures, so a stone takes 0.2 seconds to appear.
constexpr float kStoneFrameSeconds = 0.05F;
constexpr std::uint8_t kPreviewOpacity = 150;
constexpr float kOkButtonY = 53.0F;
constexpr float kShareX = 370.0F;
constexpr float kRecordPanelY = 662.0F;
constexpr float kRecordPanelScale = 0.9F;

// Z orders of the board's children.
constexpr int kStoneZ = 2;
// Shared by the last-move marker, the previews and the stone being placed, so all of them lie over
// the finished stones and under the selection frame.
constexpr int kMarkZ = 3;
constexpr int kSelectionZ = 4;
constexpr int kSparkZ = 5;

const engine2d::Color4B kPointsColour(218, 202, 55, 255);

// Row by row: row 2, column 3 is 2 * kOmokSize + 3. The cell is not checked, so callers must pass
// one on the board. buildStones splits the same index using kSide, so both sizes have to agree.
std::size_t cellIndex(int row, int column) {
    return static_cast<std::size_t>(row) * kOmokSize + static_cast<std::size_t>(column);
}

Label* systemLabel(const std::string& text, float size, const std::string& name) {
    Label* label = Label::createWithSystemFont(text, "", size);
    label->setName(name);
    return label;
}

// An arrow beside the OK button, sliding in towards it over and over; side -1 is the left.
Sprite* okArrow(const std::string& file, float side, const Vec2& buttonCentre) {
    Sprite* arrow = picture(file);
    const float width = arrow->getContentSize().width;
    // Starts beyond the resting point by the arrow's own width as well. For the left arrow, 40
    // wide, the path runs from 280 units left of the button's centre to 150 units left of it.
    const Vec2 from(buttonCentre.x + side * (240 + width), buttonCentre.y);
    const Vec2 to(buttonCentre.x + side * 150, buttonCentre.y);
    arrow->setPosition(from);
    arrow->setVisible(false);
    // The first step, 0.01 seconds long, is the jump back to the start at half opacity; the slide
    // and the brightening follow. The loop also runs while the arrow is hidden, so showing it
    // needs no restart.
    arrow->runAction(engine2d::RepeatForever::create(
        Sequence::create(Spawn::create(MoveTo::create(0.01F, from), FadeTo::create(0.01F, 128)),
                         MoveTo::create(0.5F, to), FadeTo::create(0.3F, 255))));
    return arrow;
}

}  // namespace

// Gives the centre in the board's own coordinates, for children of the board. Row 2, column 3 is
// at x = 17 + 96 = 113 and y = 16 + 64 = 80. Things attached to the scene itself use cellOnScreen.
Vec2 PlayScene::cellCentre(int row, int column) {
    return {kFirstCentreX + kCell * static_cast<float>(column),
            kFirstCentreY + kCell * static_cast<float>(row)};
}

// Reverses cellCentre: the point (113, 80) gives row 80 / 32 = 2 and column 112 / 32 = 3. Nothing
// is clamped, so a point beyond the far edges gives a cell off the board, which has to be checked
// before it is used as an index.
BoardCell PlayScene::cellAt(const Vec2& boardPoint) {
    // Truncation toward zero, so a point just left of the grid still maps to column 0.
    return {static_cast<int>(boardPoint.y / kCell),
            static_cast<int>((boardPoint.x - kGridInsetX) / kCell)};
}

// --- building ------------------------------------------------------------------------------

void PlayScene::buildElements() {
    // Has to come first, because placing the board measures the bottom panel. The game data must
    // be set by now, as the mode and both players are read below.
    buildFramePanels();
    buildBoard();
    const std::string serverCountry = VarList::getInstance()->getSVR_VAR_Country();
    switch (m_game->mode()) {
        case PlayMode::Single:
            // The player's own side is the left half, starting at 0, and the opponent's is the
            // right half, starting at kCentreX. refreshTurnMarker uses the same two offsets.
            buildSide(true, 0, serverCountry);
            buildSide(false, kCentreX, m_game->opp->country);
            break;
        case PlayMode::TwoPlayer:
            buildSide(true, 0, serverCountry);
            buildSide(false, kCentreX, serverCountry);
            break;
        case PlayMode::Online:
            // The opponent's country comes from its device: only a code names a picture.
            buildSide(true, 0, peer::flagCountry(m_game->my->country));
            buildSide(false, kCentreX, peer::flagCountry(m_game->opp->country));
            buildOnlinePanels();
            break;
    }
    buildOkButton();
    buildWarning();
    buildPauseButton();
    buildStartEffect();
    buildClosingLayer();
    // The order win, lose, draw is what the kSign indices in showResult select from.
    buildResultLayer({"game/win.png", "game/lose.png", "game/draw.png"}, kShareX);
}

void PlayScene::buildBoard() {
    TouchSprite* board =
        TouchSprite::create("game/grid.png", nullptr, nullptr, this, &PlayScene::onClick_BoardBack);
    board->setName("game/grid.png");
    // Must precede buildSelection, which copies the board's position for the cross-hair bars.
    placeBoard(board);
    buildStones(board);
    buildSelection(board);
}

// Creates both kinds of stone for every cell once, all hidden. Playing a move afterwards just
// changes visibility in drawStone, so no sprites are made or removed for finished stones. Index i
// holds row i / kSide and column i % kSide, the same order as m_shown.
void PlayScene::buildStones(TouchSprite* board) {
    for (std::size_t i = 0; i < kCells; ++i) {
        const Vec2 centre = cellCentre(static_cast<int>(i / kSide), static_cast<int>(i % kSide));
        m_crosses[i] = picture("game/x.png");
        m_noughts[i] = picture("game/o.png");
        for (Sprite* stone : {m_crosses[i], m_noughts[i]}) {
            stone->setPosition(centre);
            stone->setVisible(false);
            board->addChild(stone, kStoneZ);
        }
    }
    m_lastMoveMarker = TiledSprite::create({"game/x_line.png", "game/o_line.png"});
    m_lastMoveMarker->setName("last_move");
    m_lastMoveMarker->setVisible(false);
    board->addChild(m_lastMoveMarker, kMarkZ);
}

// The frame and the previews are children of the board and use its coordinates. The cross-hair
// bars belong to the scene, so they need screen positions.
void PlayScene::buildSelection(TouchSprite* board) {
    m_selectMarker = picture("game/select000.png");
    m_selectMarker->setVisible(false);
    m_selectMarker->runAction(engine2d::RepeatForever::create(kit::frames(
        {"game/select000.png", "game/select001.png", "game/select002.png", "game/select003.png"},
        0.1F)));
    board->addChild(m_selectMarker, kSelectionZ);
    m_previewX = picture("game/x.png");
    m_previewX->setName("preview_x");
    m_previewO = picture("game/o.png");
    m_previewO->setName("preview_o");
    for (Sprite* preview : {m_previewX, m_previewO}) {
        preview->setOpacity(kPreviewOpacity);
        preview->setVisible(false);
        board->addChild(preview, kMarkZ);
    }
    // Over the board, so that the finger does not hide where it points.
    m_crossHairX = picture("game/bar_1.png");
    // Both bars start at the board's centre. updateCrossHair later changes just the x of this one
    // and just the y of the other, so the remaining coordinate keeps the value set here.
    m_crossHairX->setPosition(board->getPosition());
    m_crossHairX->setVisible(false);
    addChild(m_crossHairX, 2);
    m_crossHairY = picture("game/bar_2.png");
    m_crossHairY->setPosition(board->getPosition());
    m_crossHairY->setVisible(false);
    addChild(m_crossHairY, 2);
}

void PlayScene::buildOkButton() {
    m_okButton =
        TouchSprite::create("game/ok_btn.png", "game/ok_btn_down.png", "game/ok_btn_inactive.png",
                            this, &PlayScene::onClick_PutStone);
    m_okButton->setName("game/ok_btn.png");
    m_okButton->setPosition(kCentreX, kOkButtonY);
    // Off until showSelection enables it, so that a stone cannot be confirmed before a cell has
    // been chosen.
    m_okButton->setEnabled(false);
    addChild(m_okButton, 10);
    const engine2d::Size size = m_okButton->getContentSize();
    // The arrows are children of the button, so their paths are measured in its own space from
    // half its size, not from its place on screen.
    const Vec2 centre(size.width / 2, size.height / 2);
    m_okArrowLeft = okArrow("game/ani_okbtn_1.png", -1, centre);
    m_okButton->addChild(m_okArrowLeft);
    m_okArrowRight = okArrow("game/ani_okbtn_2.png", 1, centre);
    m_okButton->addChild(m_okArrowRight);
}

// Called by buildSide for each half. With two players on one device the names are fixed pictures
// and m_oppNameLabel is not set here; player_data_refresh uses that label just in the
// single-player mode. The left anchor lets long names grow to the right, away from the flag.
void PlayScene::buildSideName(float x, float y, bool isMe) {
    if (m_game->mode() == PlayMode::TwoPlayer) {
        Sprite* caption = picture(isMe ? "game/ui_text_1p.png" : "game/ui_text_2p.png");
        caption->setAnchorPoint(Vec2(0, 0.5F));
        caption->setPosition(x, y);
        addChild(caption, 2);
        return;
    }
    Label* name = systemLabel(isMe ? ztutils::withLineBreaks(app().getstringDataStr("playerme"))
                                   : peer::shownName(m_game->opp->name),
                              20, isMe ? "name_my" : "name_opp");
    name->setAnchorPoint(Vec2(0, 0.5F));
    name->setPosition(x, y);
    addChild(name, 2);
    if (!isMe) {
        m_oppNameLabel = name;
    }
}

// Called for online games alone, so the record labels exist in that mode and player_data_refresh
// touches them nowhere else. The ping picture starts on the last of its five tiles.
void PlayScene::buildOnlinePanels() {
    m_myRecord = buildRecordPanel(kCentreX / 2 - 20);
    m_myRecord.win->setName("win_my");
    m_myRecord.lose->setName("lose_my");
    m_oppRecord = buildRecordPanel(kCentreX + kCentreX / 2 - 50);
    m_oppRecord.win->setName("win_opp");
    m_oppRecord.lose->setName("lose_opp");
    TiledSprite* ping = TiledSprite::create(
        {"game/ping0.png", "game/ping1.png", "game/ping2.png", "game/ping3.png", "game/ping4.png"});
    ping->setName("ping");
    ping->setTileIndex(4);
    ping->setPosition(199, 707);
    addChild(ping, 3);
    m_pingIndicator = ping;
}

// Captions and counts are placed in the panel's unscaled size, and its 0.9 scale then applies to
// them too. For a panel 200 wide the captions are centred at 36 and 132.
PlayScene::RecordLabels PlayScene::buildRecordPanel(float x) {
    Sprite* panel = picture("game/score_panel.png");
    panel->setScale(kRecordPanelScale);
    panel->setPosition(x, kRecordPanelY);
    addChild(panel, 2);
    const engine2d::Size size = panel->getContentSize();
    const float y = size.height / 2;
    RecordLabels labels;
    const auto add = [&](const char* caption, float captionX) {
        Sprite* picture = kit::picture(caption);
        picture->setPosition(captionX, y);
        panel->addChild(picture);
        Label* count = systemLabel("0", 20, "");
        count->setAnchorPoint(Vec2(0, 0.5F));
        // Begins 6 units right of the caption's edge. With the left anchor, a growing count
        // extends away from the caption and does not run into it.
        count->setPosition(captionX + picture->getContentSize().width / 2 + 6, y);
        panel->addChild(count);
        return count;
    };
    labels.win = add("game/ui_win.png", size.width * 0.18F);
    labels.lose = add("game/ui_lose.png", size.width * 0.66F);
    return labels;
}

// The core calls this while it builds the result layer. Both labels are children of the panel, so
// hiding the panel in showResult hides them as well, whatever their own visibility.
void PlayScene::buildResultPanel(Node* resultLayer) {
    m_pointsPanel = picture("game/result_panel.png");
    m_pointsPanel->setPosition(kCentreX, 385);
    resultLayer->addChild(m_pointsPanel, 1);
    m_totalPointsLabel = systemLabel("0", 24, "total_points");
    m_totalPointsLabel->setTextColor(kPointsColour);
    m_totalPointsLabel->setPosition(300, 45);
    m_pointsPanel->addChild(m_totalPointsLabel);
    m_gainLabel = kit::numberLabel("fonts/num_1.fnt", "+0");
    m_gainLabel->setPosition(300, 60);
    m_gainLabel->setVisible(false);
    m_pointsPanel->addChild(m_gainLabel, 1);
}

// --- stones --------------------------------------------------------------------------------

void PlayScene::put_stone_ani(int row, int column, int32_t code) {
    // A second move can arrive while the first is still being animated. The earlier stone is
    // recorded now, since the pending cell and code are overwritten next and it would otherwise be
    // lost from the board.
    if (m_pending) {
        m_shown[cellIndex(m_pendingCell.row, m_pendingCell.column)] = m_pendingCode;
    }
    m_pendingCell = {row, column};
    m_pendingCode = code;
    // Set at once, while the cell in m_shown is filled when the animation ends. Until then
    // drawStone finds an empty cell here and hides the marker, so it does not appear before its
    // stone.
    m_lastMove = {row, column};
    const std::string base(code == kStoneFirst ? "game/x" : "game/o");
    Sprite* sprite = picture(base + "_000.png");
    sprite->setName("placing");
    sprite->setPosition(cellCentre(row, column));
    getBoard()->addChild(sprite, kMarkZ);
    engine2d::Animate* animate =
        kit::frames({base + "_000.png", base + "_001.png", base + "_002.png", base + ".png"},
                    kStoneFrameSeconds);
    // The delay keeps the timing when the pictures are missing.
    sprite->runAction(
        Sequence::create(Spawn::create(animate, DelayTime::create(4 * kStoneFrameSeconds)),
                         CallFunc::create([this, sprite] { put_stone_ani_end(sprite); })));
    // The board takes no touches while the stone is appearing. put_stone_ani_end allows them
    // again.
    setBoardTouch(false);
    m_pending = true;
}

// Runs as the last step of the sprite's own action. If the pending move was dropped in the
// meantime, no stone is recorded, but touches still return and the sprite still goes.
void PlayScene::put_stone_ani_end(Node* sprite) {
    setBoardTouch(true);
    if (m_pending) {
        m_pending = false;
        m_shown[cellIndex(m_pendingCell.row, m_pendingCell.column)] = m_pendingCode;
        // The finished stone is made visible before the animated one is removed, so the cell does
        // not look empty in between.
        drawStone();
    }
    // Comes last because it may end the sprite's life; nothing may use the sprite after this.
    sprite->removeFromParent();
}

// Makes the sprites follow m_shown, not the game's data, so a stone still being animated is not
// drawn twice. It can be called at any time after buildStones and gives the same result when
// nothing has changed.
void PlayScene::drawStone() {
    for (std::size_t i = 0; i < kCells; ++i) {
        m_crosses[i]->setVisible(m_shown[i] == kStoneFirst);
        m_noughts[i]->setVisible(m_shown[i] == kStoneSecond);
    }
    // With no last move the cell is off the board, and it must not reach cellIndex, which does no
    // check of its own.
    if (!isValidCell(m_lastMove)) {
        m_lastMoveMarker->setVisible(false);
        return;
    }
    const int32_t code = m_shown[cellIndex(m_lastMove.row, m_lastMove.column)];
    m_lastMoveMarker->setPosition(cellCentre(m_lastMove.row, m_lastMove.column));
    m_lastMoveMarker->setVisible(code != 0);
    m_lastMoveMarker->setTileIndex(code == kStoneFirst ? 0 : 1);
}

// Attaches the spark to the board instead of the closing layer, hence the board's coordinates. Its
// z order puts it above stones, markers and selection.
void PlayScene::addLineSpark(Node* spark, BoardCell cell) {
    spark->setPosition(cellCentre(cell.row, cell.column));
    getBoard()->addChild(spark, kSparkZ);
}

// --- the selection -------------------------------------------------------------------------

void PlayScene::showSelection(BoardCell cell) {
    const Vec2 centre = cellCentre(cell.row, cell.column);
    m_selectMarker->setPosition(centre);
    m_selectMarker->setVisible(true);
    // The preview shows the stone of whoever is to move. The other preview is not hidden here, so
    // hideSelection, which clears both, has to run before a selection for the next turn.
    Sprite* preview = m_game->turn == kStoneFirst ? m_previewX : m_previewO;
    preview->setPosition(centre);
    preview->setVisible(true);
    m_okArrowLeft->setVisible(true);
    m_okArrowRight->setVisible(true);
    m_okButton->setEnabled(true);
}

void PlayScene::hideSelection() {
    for (Node* mark : std::initializer_list<Node*>{m_selectMarker, m_previewX, m_previewO,
                                                   m_okArrowLeft, m_okArrowRight}) {
        mark->setVisible(false);
    }
}

void PlayScene::draw(engine2d::Renderer& renderer, const engine2d::AffineTransform& nodeToWorld) {
    // The core's draw calls this class's drawStone, so the stones are refreshed before the
    // cross-hair.
    PlaySceneCore::draw(renderer, nodeToWorld);
    updateCrossHair();
}

// Follows the selected cell, not the finger, so the bars jump from cell to cell. They disappear
// when the touch ends or the cell is off the board.
void PlayScene::updateCrossHair() {
    const bool shown = m_touching && isValidCell(m_selected);
    m_crossHairX->setVisible(shown);
    m_crossHairY->setVisible(shown);
    if (shown) {
        const Vec2 point = cellOnScreen(m_selected);
        m_crossHairX->setPositionX(point.x);
        m_crossHairY->setPositionY(point.y);
    }
}

// --- results -------------------------------------------------------------------------------

bool PlayScene::showResult(int value) {
    // Hidden for every result first; a win against the computer is the one case that shows it
    // again.
    m_pointsPanel->setVisible(false);
    switch (value) {
        case play_flow::kResultSingleWon:
            setSignTile(kSignWin);
            // Makes room for the points panel, whose centre at 385 lies close to the sign's usual
            // 430.
            raiseSign();
            offerShare();
            m_pointsPanel->setVisible(true);
            showWinGain();
            return true;
        case play_flow::kResultOnlineWon:
            setSignTile(kSignWin);
            return true;
        case play_flow::kResultDraw:
            setSignTile(kSignDraw);
            return true;
        case play_flow::kResultLost:
            setSignTile(kSignLose);
            return true;
        default:
            // Results of two players on one device are left to the core, which knows the banner
            // for the winner.
            return PlaySceneCore::showResult(value);
    }
}

// The gain rises 50 units while it fades to half opacity. After 1.3 seconds the total is replaced
// and the gain disappears, so the old total stays readable until then. The saved points are read
// at that later moment, not when the method starts.
void PlayScene::showWinGain() {
    const int32_t gain = play_flow::singleWinPoints(m_game->level, m_game->my->stone);
    // An unfinished earlier run would go on moving the label and hide it too soon. Position and
    // opacity are reset because each run leaves them changed.
    m_gainLabel->stopAllActions();
    m_gainLabel->setString("+" + std::to_string(gain));
    m_gainLabel->setPosition(300, 60);
    m_gainLabel->setOpacity(255);
    m_gainLabel->setVisible(true);
    m_gainLabel->runAction(Sequence::create(
        Spawn::create(MoveTo::create(1.2F, Vec2(300, 110)), FadeTo::create(1.2F, 128)),
        DelayTime::create(0.1F), CallFunc::create([this] {
            m_totalPointsLabel->setString(
                ztutils::clarify_number(app().getSaveData().getSingleWinPoint()));
            m_gainLabel->setVisible(false);
        })));
}

// Writes to the labels that the current mode has built, so it must run after buildElements. The
// marks exist in every mode and are refreshed for all.
void PlayScene::player_data_refresh() {
    const GameData& record = *m_game;
    switch (record.mode()) {
        case PlayMode::Single:
            // Levels are stored from 0 and shown from 1: level 0 reads "Lv.1".
            m_oppNameLabel->setString("Lv." + std::to_string(record.level + 1));
            m_totalPointsLabel->setString(
                ztutils::clarify_number(app().getSaveData().getSingleWinPoint()));
            m_gainLabel->setString(
                "+" + std::to_string(play_flow::singleWinPoints(record.level, record.my->stone)));
            break;
        case PlayMode::Online:
            m_myRecord.win->setString(std::to_string(record.my->win));
            m_myRecord.lose->setString(std::to_string(record.my->lose));
            m_oppRecord.win->setString(std::to_string(record.opp->win));
            m_oppRecord.lose->setString(std::to_string(record.opp->lose));
            break;
        case PlayMode::TwoPlayer:
            break;
    }
    refreshMarks();
}

}  // namespace gridora

#pragma once

// The five-in-a-row scene in the play scenes' test world (see play_scene_fixture.h), with the
// moves of this board: select and confirm, time-outs and the computer's answers.

#include <string>

#include "gridora/engines/omok_board.h"
#include "gridora/play/omok_ai_thread.h"
#include "gridora/play/pause_layer.h"
#include "gridora/play/play_scene.h"
#include "tests/e2e/play_scene_fixture.h"

namespace gridora::e2e {

class FiveFixture : public PlaySceneFixture<PlayScene> {
protected:
    static constexpr int kMaxSteps = 400;
    // A thinking pause the computer never ends by itself: only its deadline ends its turn.
    static constexpr double kStalled = 1e9;

    struct Start {
        int mode = 0;
        int32_t level = 0;
        bool firstMove = true;
        int32_t doubleThree = 0;
    };

    void TearDown() override {
        PlaySceneFixture::TearDown();
        PlayScene::m_gamemode = 0;
        PlayScene::m_game33Mode = 0;
    }

    void start(const Start& how) {
        PlayScene::m_gamemode = how.mode;
        PlayScene::m_game33Mode = how.doubleThree;
        app().playSettings.firstMove = how.firstMove;
        app().playSettings.level = how.level;
        driver_->runWithScene(PlayScene::scene());
        scene_ = currentScene();
        ASSERT_NE(scene_, nullptr);
        // The board seeds its stream from the clock: the computer's play is fixed from here on.
        O_srand48(1);
        ztutils::srand(1);
    }

    bool myTurn() const { return game().turn == game().my->stone; }

    void untilPlaying() {
        ASSERT_TRUE(stepUntil([&] { return state() == kStatePlaying; }));
    }

    engine2d::Vec2 cellPoint(int row, int column) const {
        return scene_->cellOnScreen({row, column});
    }
    void tapCell(int row, int column) {
        const engine2d::Vec2 point = cellPoint(row, column);
        driver_->tap(point.x, point.y);
    }
    void tapOk() {
        const engine2d::Vec2 point = *scene_->placeButtonOnScreen();
        driver_->tap(point.x, point.y);
    }
    // Selects the cell and confirms it, as a player does.
    void place(int row, int column) {
        untilBoardOpen();
        tapCell(row, column);
        tapOk();
    }
    bool okEnabled() const { return okButton()->isEnabled(); }
    TouchSprite* okButton() const { return dynamic_cast<TouchSprite*>(named("game/ok_btn.png")); }

    // Frames until the turn has passed or the game is over: one long frame up to just before
    // `seconds` (so that nothing started in it runs on in it), then frames of 1/60 s.
    void passTurnAfter(float seconds) {
        const int32_t turn = game().turn;
        driver_->frame(seconds - 0.05F);
        stepUntil([&] { return game().turn != turn || state() != kStatePlaying; }, 1.0F);
    }
    // The side to move lets its clock run out.
    void timeOut() { passTurnAfter(kOmokMoveTime); }

    // The computer's move, placed by the scene's next poll. The scene draws on while the
    // computer thinks, as it does in the game (frames without time, so that its deadline waits).
    void computerMoves() {
        while (!scene_->getAiThread().isDone()) {
            driver_->frame(0.0F);
        }
        const int32_t turn = game().turn;
        stepUntil([&] { return game().turn != turn || state() != kStatePlaying; });
    }

    // A stalled computer's turn: its 40 s deadline passes it on without a stone.
    void computerSkipped() { passTurnAfter(OmokAiThread::kTiming.deadlineSeconds); }

    // The player makes a five along row 7 from column 3 while the computer's moves are skipped.
    void winAgainstAStalledComputer() {
        OmokAiThread::setThinkDelayScale(kStalled);
        untilPlaying();
        for (int column = 3; column <= 7 && state() == kStatePlaying; ++column) {
            if (!myTurn()) {
                computerSkipped();
            }
            place(7, column);
        }
        OmokAiThread::setThinkDelayScale(0);
    }

    int stonesOnBoard(int code) const {
        int count = 0;
        for (int row = 0; row < 15; ++row) {
            for (int column = 0; column < 15; ++column) {
                count += O_get_point(row, column) == code ? 1 : 0;
            }
        }
        return count;
    }
    // Stones the player sees (their placing animation over).
    std::size_t stonesShown(const std::string& picture) const {
        return driver_
            ->findAll([&](const engine2d::Node& node) {
                return node.getName() == picture &&
                       engine2d::testing::Driver::isVisibleOnScreen(&node);
            })
            .size();
    }

    // Frames through the closing animation to the result screen.
    void toResult() {
        ASSERT_TRUE(stepUntil([&] { return state() == kStateResultShown; }, 10.0F));
        driver_->frame();
    }
};

}  // namespace gridora::e2e

#pragma once

// The noughts-and-crosses scene in the play scenes' test world (see play_scene_fixture.h), with
// the moves of this board: taps on its cells, a perfect player and the computer's answers.

#include <array>

#include "gridora/engines/grd_engine.h"
#include "gridora/play/p3_omok_ai_thread.h"
#include "gridora/play/play3_scene.h"
#include "tests/e2e/play_scene_fixture.h"

namespace gridora::e2e {

enum class Outcome { Won, Drawn, Lost };

class Play3Fixture : public PlaySceneFixture<Play3Scene> {
protected:
    static constexpr int kMaxSteps = 200;

    // Starts the scene in a mode, the local (or first) player holding the crosses.
    void start(int mode, uint32_t seed = 1) {
        Play3Scene::m_gamemode = mode;
        AppManager::sharedAppManager()->playSettings.firstMove = true;
        driver_->runWithScene(Play3Scene::scene());
        scene_ = currentScene();
        ASSERT_NE(scene_, nullptr);
        // The manager seeds from the clock: the computer's play is fixed from here on.
        ztutils::srand(seed);
    }

    // Frames until the game is in play (the start effect lasts 1.8 s).
    void untilPlaying() {
        for (int i = 0; i < kMaxSteps && state() != kStatePlaying; ++i) {
            driver_->advance(0.1F);
        }
        ASSERT_EQ(state(), kStatePlaying);
    }

    engine2d::Vec2 cellPoint(int row, int column) const {
        return scene_->getBoard()->convertToWorldSpace(Play3Scene::cellCentre(row, column));
    }

    void tapCell(int row, int column) {
        const engine2d::Vec2 point = cellPoint(row, column);
        driver_->tap(point.x, point.y);
    }

    // The computer's move: the worker has finished and the next poll has placed it.
    void computerMoves() {
        if (P3_OmokAiThread::getThinkDelayScale() <= 1) {
            scene_->getAiThread().waitUntilDone();
        }
        const int32_t turn = game().turn;
        stepUntil([&] { return game().turn != turn || state() != kStatePlaying; });
    }

    int stonesOnBoard() const {
        int count = 0;
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                count += scene_->getEngine()->O_get_point(row, column) != 0 ? 1 : 0;
            }
        }
        return count;
    }

    // The best cell for `code` by full search; among equal cells the one that leaves the
    // opponent the most losing replies, so that an imperfect computer can be beaten.
    std::array<int, 2> bestCell(int code) const {
        std::array<int, 9> cells{};
        for (int i = 0; i < 9; ++i) {
            cells[static_cast<std::size_t>(i)] = scene_->getEngine()->O_get_point(i / 3, i % 3);
        }
        int best = -1;
        int bestValue = -2;
        int bestTraps = -1;
        for (int i = 0; i < 9; ++i) {
            if (cells[static_cast<std::size_t>(i)] != 0) {
                continue;
            }
            cells[static_cast<std::size_t>(i)] = code;
            const int value = -negamax(cells, 3 - code);
            int traps = 0;
            for (int j = 0; j < 9 && value >= 0 && !lineOf(cells, code); ++j) {
                if (cells[static_cast<std::size_t>(j)] == 0) {
                    cells[static_cast<std::size_t>(j)] = 3 - code;
                    traps += negamax(cells, code) > 0 ? 1 : 0;
                    cells[static_cast<std::size_t>(j)] = 0;
                }
            }
            cells[static_cast<std::size_t>(i)] = 0;
            if (value > bestValue || (value == bestValue && traps > bestTraps)) {
                best = i;
                bestValue = value;
                bestTraps = traps;
            }
        }
        return {best / 3, best % 3};
    }

    // Plays the local side's moves with `think` until the game is over, the computer answering;
    // then on to the start effect of the next game of the run, or to the final result.
    template <class Think>
    Outcome playSingleGame(Think think) {
        untilPlaying();
        for (int step = 0; step < kMaxSteps && state() == kStatePlaying; ++step) {
            if (game().turn == game().my->stone) {
                think();
            } else {
                computerMoves();
            }
        }
        EXPECT_EQ(state(), kStateClosingSingle);
        const Outcome outcome =
            game().draw ? Outcome::Drawn : (game().won ? Outcome::Won : Outcome::Lost);
        EXPECT_TRUE(stepUntil(
            [&] { return state() == kStateStartEffect || state() == kStateResultShown; }));
        return outcome;
    }

    Outcome playBest() {
        return playSingleGame([this] {
            untilBoardOpen();
            if (state() == kStatePlaying) {
                const auto [row, column] = bestCell(game().my->stone);
                tapCell(row, column);
            }
        });
    }

    // The computer never gets its move in within its 15 s, so the player completes row 0 (the
    // bottom row).
    Outcome playAgainstAStalledComputer() {
        P3_OmokAiThread::setThinkDelayScale(1e9);
        int column = 0;
        const Outcome outcome = playSingleGame([&] {
            untilBoardOpen();
            tapCell(0, column++);
        });
        P3_OmokAiThread::setThinkDelayScale(0);
        return outcome;
    }

    // Never moves: every move of the local side times out and the computer wins in the end.
    Outcome playNothing() {
        return playSingleGame([this] {
            const int32_t turn = game().turn;
            stepUntil([&] { return game().turn != turn || state() != kStatePlaying; });
        });
    }

private:
    static bool lineOf(const std::array<int, 9>& cells, int code) {
        static constexpr int kLines[8][3] = {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {0, 3, 6},
                                             {1, 4, 7}, {2, 5, 8}, {0, 4, 8}, {2, 4, 6}};
        for (const auto& line : kLines) {
            if (cells[static_cast<std::size_t>(line[0])] == code &&
                cells[static_cast<std::size_t>(line[1])] == code &&
                cells[static_cast<std::size_t>(line[2])] == code) {
                return true;
            }
        }
        return false;
    }

    // +1 when `code`, to move, wins with best play, 0 for a draw, -1 for a loss.
    static int negamax(std::array<int, 9>& cells, int code) {
        if (lineOf(cells, 3 - code)) {
            return -1;
        }
        int best = -2;
        for (int& cell : cells) {
            if (cell == 0) {
                cell = code;
                const int value = -negamax(cells, 3 - code);
                cell = 0;
                best = std::max(best, value);
            }
        }
        return best == -2 ? 0 : best;
    }
};

}  // namespace gridora::e2e

#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "gridora/play/board_pointing.h"

namespace gridora::desktop {

// The keys that play a board.
enum class PlayKey { Up, Down, Left, Right, Act };

// The arrows, Enter (either) and Space; none for any other SDL key code.
std::optional<PlayKey> playKeyOf(int32_t sdlKeycode);

// Plays the board of the scene on screen with the keys, through the touches a finger makes
// there (a finger of its own, beside the mouse's). The arrows move a cell over the board and put
// the finger down on it. On a board with a place button the finger lifts on its cell once the
// arrows are let go, which selects the cell (the scene's cross-hair shows while an arrow is
// held), and Enter or Space taps the button. On a board without one the finger stays on its
// cell, which the scene highlights, until Enter or Space lifts it there, which places.
class KeyboardPlay {
public:
    // The board of the scene on screen; none when it has none.
    using BoardFinder = std::function<BoardPointing*()>;

    // By default the board of the application's main layer.
    KeyboardPlay();
    explicit KeyboardPlay(BoardFinder findBoard);

    // False when there is no board to play (the key is then not the board's).
    bool keyDown(PlayKey key, bool repeat);
    void keyUp(PlayKey key);

private:
    // The board on screen; a board not seen before starts at its centre with the finger up.
    BoardPointing* currentBoard();
    void moveCell(const BoardPointing& board, PlayKey arrow);
    void act(const BoardPointing& board);
    void putFingerDown(const BoardPointing& board);
    void liftFinger(const BoardPointing& board);

    BoardFinder findBoard_;
    const BoardPointing* board_ = nullptr;
    BoardCell cell_{0, 0};
    bool fingerDown_ = false;
    // The arrows held, one bit each.
    unsigned arrowsHeld_ = 0;
};

}  // namespace gridora::desktop

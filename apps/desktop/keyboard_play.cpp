#include "apps/desktop/keyboard_play.h"

#include <SDL_keycode.h>

#include <algorithm>
#include <utility>

#include "engine2d/scene/Director.h"
#include "gridora/app/app_manager.h"
#include "gridora/ui/zt_layer.h"

namespace gridora::desktop {

namespace {

using engine2d::Director;
using engine2d::EventTouch;
using engine2d::Vec2;

// The mouse is finger 0.
constexpr int kKeyFinger = 1;

// The host hands touches over in the frame's pixels, y down, letterboxed as the window is.
void touch(EventTouch::EventCode code, const Vec2& designPoint) {
    Director* director = Director::getInstance();
    director->handleTouch(code, kKeyFinger, director->convertDesignToFrame(designPoint));
}

void tap(const Vec2& designPoint) {
    touch(EventTouch::EventCode::BEGAN, designPoint);
    touch(EventTouch::EventCode::ENDED, designPoint);
}

unsigned arrowBit(PlayKey arrow) {
    return 1U << static_cast<unsigned>(arrow);
}

BoardPointing* mainLayerBoard() {
    AppManager* manager = AppManager::sharedAppManager();
    return manager != nullptr ? dynamic_cast<BoardPointing*>(manager->getMainLayer()) : nullptr;
}

}  // namespace

std::optional<PlayKey> playKeyOf(int32_t sdlKeycode) {
    switch (sdlKeycode) {
        case SDLK_UP:
            return PlayKey::Up;
        case SDLK_DOWN:
            return PlayKey::Down;
        case SDLK_LEFT:
            return PlayKey::Left;
        case SDLK_RIGHT:
            return PlayKey::Right;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
        case SDLK_SPACE:
            return PlayKey::Act;
        default:
            return std::nullopt;
    }
}

KeyboardPlay::KeyboardPlay() : KeyboardPlay(&mainLayerBoard) {}

KeyboardPlay::KeyboardPlay(BoardFinder findBoard) : findBoard_(std::move(findBoard)) {}

BoardPointing* KeyboardPlay::currentBoard() {
    BoardPointing* board = findBoard_();
    if (board != board_) {
        board_ = board;
        fingerDown_ = false;
        arrowsHeld_ = 0;
        if (board != nullptr) {
            const int centre = board->boardCells() / 2;
            cell_ = {centre, centre};
        }
    }
    return board;
}

bool KeyboardPlay::keyDown(PlayKey key, bool repeat) {
    BoardPointing* board = currentBoard();
    if (board == nullptr) {
        return false;
    }
    if (key != PlayKey::Act) {
        arrowsHeld_ |= arrowBit(key);
        moveCell(*board, key);
        putFingerDown(*board);
    } else if (!repeat) {
        act(*board);
    }
    return true;
}

void KeyboardPlay::keyUp(PlayKey key) {
    BoardPointing* board = currentBoard();
    if (board == nullptr || key == PlayKey::Act) {
        return;
    }
    arrowsHeld_ &= ~arrowBit(key);
    if (arrowsHeld_ == 0 && fingerDown_ && board->placeButtonOnScreen()) {
        liftFinger(*board);
    }
}

void KeyboardPlay::moveCell(const BoardPointing& board, PlayKey arrow) {
    const int last = board.boardCells() - 1;
    // Row 0 is the bottom row.
    switch (arrow) {
        case PlayKey::Up:
            cell_.row = std::min(cell_.row + 1, last);
            break;
        case PlayKey::Down:
            cell_.row = std::max(cell_.row - 1, 0);
            break;
        case PlayKey::Left:
            cell_.column = std::max(cell_.column - 1, 0);
            break;
        case PlayKey::Right:
            cell_.column = std::min(cell_.column + 1, last);
            break;
        case PlayKey::Act:
            break;
    }
}

void KeyboardPlay::act(const BoardPointing& board) {
    if (const std::optional<Vec2> button = board.placeButtonOnScreen()) {
        if (fingerDown_) {
            liftFinger(board);
        }
        tap(*button);
    } else if (fingerDown_) {
        liftFinger(board);
    } else {
        tap(board.cellOnScreen(cell_));
    }
}

void KeyboardPlay::putFingerDown(const BoardPointing& board) {
    // A new touch on the cell each time: one the scene refused (while the board was closed)
    // would otherwise hold the finger to the end. The engine cancels the one before.
    touch(EventTouch::EventCode::BEGAN, board.cellOnScreen(cell_));
    fingerDown_ = true;
}

void KeyboardPlay::liftFinger(const BoardPointing& board) {
    touch(EventTouch::EventCode::ENDED, board.cellOnScreen(cell_));
    fingerDown_ = false;
}

}  // namespace gridora::desktop

#pragma once

#include <optional>

#include "engine2d/base/Geometry.h"

namespace gridora {

// A cell of a board, row first; row 0 is the bottom row.
struct BoardCell {
    int row;
    int column;
};

// What a pointer other than the finger (the desktop's keys) needs to play a board scene through
// the same touches a finger makes: the board's size, where its cells are on the screen, and the
// button that places the selected stone on boards that have one.
class BoardPointing {
public:
    virtual ~BoardPointing() = default;

    // Cells per side.
    virtual int boardCells() const = 0;
    // A cell's centre in design points.
    virtual engine2d::Vec2 cellOnScreen(BoardCell cell) const = 0;
    // The centre of the button that places the selected stone, in design points; none where
    // lifting the finger on a cell places the stone there.
    virtual std::optional<engine2d::Vec2> placeButtonOnScreen() const = 0;

protected:
    BoardPointing() = default;
    BoardPointing(const BoardPointing&) = default;
    BoardPointing& operator=(const BoardPointing&) = default;
};

}  // namespace gridora

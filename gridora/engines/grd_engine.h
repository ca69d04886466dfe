#pragma once

#include <cstdint>
#include <vector>

#include "gridora/engines/computer_player.h"

namespace gridora {

// Rules engine and computer player of noughts and crosses on a board of any width, height and line
// length (the play scene uses 3, 3, 3). Cell codes: 0 empty, 1 and 2 the two sides. Positions are
// (row, column); the cell index is row * width + column. Random draws come from ztutils::rand, so
// the computer's moves are fixed by that generator's seed. Not safe for concurrent use.
class GrdEngine : public ComputerPlayer {
public:
    // Arguments of 0 or less are taken as 1.
    GrdEngine(int width, int height, int lineLength);

    // Starts a new game: empty board and score tables, no win cells, no last stone.
    void O_init_ready();

    int get_index(int row, int column) const { return row * m_width + column; }
    bool check_pos(int row, int column) const;
    // The cell code; 0 off the board.
    int O_get_point(int row, int column) const;
    // Places a stone unless the position is off the board or the move count has reached the cell
    // count; callers pass empty cells only. Runs the end test and the score update.
    void O_put_stone(int row, int column, int code);
    // End test after a stone: records the first complete line, or a draw on a full board.
    void board_check(int row, int column, int code);
    // Brings both score tables up to date around the stone just placed.
    void ai_score_set(int row, int column);
    // Picks a move for `code` from the score tables into the chosen row and column; false when no
    // empty cell scores.
    bool ai_check(int code);
    // Places an opening or random move; 1 when a stone was placed, 0 when the board has no room.
    int O_put_stoneany(int code);
    // The computer's move for `code`; the first two arguments are not used. 0 when the board is
    // full, otherwise places one stone and returns 1.
    int O_play_ai(int unused1, int unused2, int code);
    // The computer's move as the play scenes' worker asks for it.
    bool playMove(int32_t code) override { return O_play_ai(0, 0, code) != 0; }

    bool O_is_end() const { return m_bEnd; }
    int O_get_lastY() const { return m_nLastY; }
    int O_get_lastX() const { return m_nLastX; }
    // Cell indices of the completed line in walking order; empty until a line is completed.
    const std::vector<int32_t>* O_get_winXY() const { return &m_winCells; }
    // Code of the side that completed a line; 0 while the game runs and after a draw.
    int winner() const { return m_winner; }

    int width() const { return m_width; }
    int height() const { return m_height; }
    int lineLength() const { return m_lineLength; }
    int cellCount() const { return m_cellCount; }
    int moveCount() const { return m_moveCount; }
    int chosenRow() const { return m_chosenY; }
    int chosenColumn() const { return m_chosenX; }
    // Score of an empty cell seen from code 1 (table 1) or code 2 (table 2).
    int score(int table, int row, int column) const;

private:
    int scoreCell(int row, int column, int own, int foe) const;
    bool hasDiagonalRoom(int row, int column) const;
    int firstEmptyCellFromDraws() const;

    bool m_bEnd = false;
    int32_t m_winner = 0;
    int32_t m_width;
    int32_t m_height;
    int32_t m_lineLength;
    int32_t m_cellCount;
    int32_t m_moveCount = 0;
    int32_t m_nLastY = -1;
    int32_t m_nLastX = -1;
    std::vector<int32_t> m_board;
    std::vector<int32_t> m_score1;
    std::vector<int32_t> m_score2;
    std::vector<int32_t> m_winCells;
    int32_t m_chosenY = 0;
    int32_t m_chosenX = 0;
};

}  // namespace gridora

#pragma once

#include <optional>
#include <ostream>
#include <string_view>

#include "gridora/engines/omok_board.h"

namespace gridora::omokcli {

// The tournament protocol of five-in-a-row engines, one command line at a time: START, RECTSTART,
// RESTART, BEGIN, TURN, BOARD ... DONE, TAKEBACK, INFO, ABOUT, END; freestyle rule on 15 x 15
// (five or more in a row wins). Moves are "x,y" with x the column and y the row. An unknown command
// gets UNKNOWN, a command that cannot be carried out ERROR with a reason, and neither changes the
// board.
class GomocupBrain {
public:
    // `seed`: the random stream of every game; without it each game is seeded from the clock.
    GomocupBrain(int level, std::optional<long> seed);

    // Handles one input line and writes the answer lines, if any; false once END was received.
    bool handle(std::string_view line, std::ostream& out);

    const OmokBoard& board() const { return m_board; }

private:
    struct Move {
        int8_t row;
        int8_t col;
        int8_t code;
    };

    void resetGame();
    void rebuild(const Move* moves, int count);
    void startBoard();
    void addBoardLine(std::string_view line);
    void finishBoard(std::ostream& out);
    void turn(std::string_view args, std::ostream& out);
    void takeBack(std::string_view args, std::ostream& out);
    void playOwnMove(std::ostream& out);
    // Empty when the stone may be placed, otherwise the reason it may not.
    std::string_view refusal(int row, int column) const;

    int m_level;
    std::optional<long> m_seed;
    bool m_started = false;
    bool m_inBoard = false;
    const char* m_boardError = nullptr;
    int m_ownCode = 0;
    OmokBoard m_board{};
    Move m_moves[kOmokSize * kOmokSize]{};
    int m_moveCount = 0;
    Move m_pending[kOmokSize * kOmokSize]{};
    int m_pendingCount = 0;
};

}  // namespace gridora::omokcli

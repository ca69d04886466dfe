#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "gridora/engines/omok_board.h"

namespace gridora::omokcli {

// The tournament protocol of five-in-a-row engines, one command line at a time: START, RECTSTART,
// RESTART, BEGIN, TURN, BOARD ... DONE, TAKEBACK, INFO, ABOUT, END; freestyle rule on 15 x 15
// (five or more in a row wins). Moves are "x,y" with x the column and y the row. An unknown command
// gets UNKNOWN, a command that cannot be carried out ERROR with a reason, and neither changes the
// board. Answers hold printable ASCII only, whatever the command held: a manager must never read
// a line end, or a move, that the engine did not write.
class GomocupBrain {
public:
    // `seed`: the random stream of every game; without it each game is seeded from the clock.
    GomocupBrain(int level, std::optional<long> seed);

    // Handles one input line and writes the answer lines, if any; false once END was received.
    bool handle(std::string_view line, std::ostream& out);
    // Answers a line that was too long to be read: ERROR, or inside BOARD at its DONE.
    void refuseLongLine(std::ostream& out);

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

// The longest command line taken; the protocol's longest is a BOARD line of a few bytes.
inline constexpr std::size_t kMaxLineLength = 64 * 1024;

// Cuts a manager's input into lines: CR, LF and CRLF each end one. A CR is taken as a line end at
// once, without waiting to see whether an LF follows.
class LineReader {
public:
    enum class Result { Line, TooLong, End };

    explicit LineReader(std::istream& in) : in_(in.rdbuf()) {}

    // The next line, without its end, into line. TooLong for a line of more than kMaxLineLength
    // bytes, which is read to its end and not kept; End when the input is over (a last line
    // without an end is still a Line).
    Result next(std::string& line);

private:
    std::streambuf* in_;
    bool afterCr_ = false;
};

// Answers the command lines of in on out until END or the end of the input.
void serve(GomocupBrain& brain, std::istream& in, std::ostream& out);

}  // namespace gridora::omokcli

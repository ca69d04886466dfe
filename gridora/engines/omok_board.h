#pragma once

#include <cstdint>

namespace gridora {

// The five-in-a-row board: 15 x 15 cells, stone codes 0 (empty), 1 and 2; positions are (row,
// column), row first. Besides its stone every cell keeps the code of each of the four five-cell
// windows centred on it, the vocabulary of the computer player:
//   0 empty, 1..5 that many stones of code 1 only, 6..10 five plus the stones of code 2 only,
//   11 both codes or a window that does not lie wholly on the board.
// Directions: 1 horizontal (r, c + k), 2 vertical (r + k, c), 3 anti-diagonal (r - k, c + k),
// 4 diagonal (r + k, c + k).
//
// The functions work on a board record; the game's one board, g_omok, is the default. A record
// carries its own lrand48 stream, so boards never disturb each other's draws. A record is not safe
// for concurrent use.

constexpr int kOmokSize = 15;
constexpr int kOmokListCapacity = 50;
// Window code of a window holding both stone codes or reaching off the board.
constexpr int kOmokMixed = 11;

struct OmokCell {
    int8_t row;
    int8_t col;
};

// The centres of the windows of one code, in row-major order, at most 50; -1 marks a free slot.
struct OmokList {
    int8_t rows[kOmokListCapacity];
    int8_t cols[kOmokListCapacity];
    int32_t last;

    bool empty() const { return rows[0] == -1; }
};

struct OmokBoard {
    // Per cell: entry 0 the stone, entries 1 to 4 the window codes of directions 1 to 4.
    int32_t m_xy[kOmokSize][kOmokSize][5];
    bool m_bEnd;
    int32_t m_nLastY;
    int32_t m_nLastX;
    // The winning five, index 0 at step -2 from the window's centre; -1 after a reset.
    int8_t P_WINY[5];
    int8_t P_WINX[5];
    // lrand48 state as srand48 sets it: low, middle and high 16 bits of the 48-bit word.
    unsigned short m_rand48[3];
    // Candidate lists of the last computer move, one per window code (4, 9, 3, 8, 2, 7, 1, 6).
    OmokList m_b4, m_w4, m_b3, m_w3, m_b2, m_w2, m_b1, m_w1;
};

extern OmokBoard g_omok;

// Starts a new game: empty cells, off-board windows coded 11, no win line and no last stone; the
// random stream is seeded with the current time in seconds.
void O_init_ready(OmokBoard& board = g_omok);
// Reseeds the board's stream exactly as srand48(seed) seeds lrand48.
void O_srand48(long seed, OmokBoard& board = g_omok);
// The next value of the board's stream, the one lrand48 would give.
long O_lrand48(OmokBoard& board = g_omok);

// Places a stone of code 1 or 2 on an empty cell and brings the windows holding it up to date; a
// window that reaches five stones of one code ends the game and is recorded as the win line.
// Positions off the board, occupied cells and other codes change nothing.
void O_put_stone(int row, int column, int code, OmokBoard& board = g_omok);
// The stone code of a cell; 0 off the board.
int O_get_point(int row, int column, const OmokBoard& board = g_omok);
bool O_is_end(const OmokBoard& board = g_omok);
int O_get_lastY(const OmokBoard& board = g_omok);
int O_get_lastX(const OmokBoard& board = g_omok);
void O_get_winXY(int8_t (&rows)[5], int8_t (&columns)[5], const OmokBoard& board = g_omok);

// Whether a stone of `code` on this empty position would make a three along direction d.
bool check_3(int row, int column, int d, int code, const OmokBoard& board = g_omok);
// 1 when a stone of `code` on this empty position would be a forbidden double three, else 0.
int O_put_check_33(int row, int column, int code, const OmokBoard& board = g_omok);

// Window arithmetic shared by the board, the threat analysis and the move choice.
inline bool omok_on_board(int row, int column) {
    return row >= 0 && row < kOmokSize && column >= 0 && column < kOmokSize;
}
// Row and column change of one step along direction d (1 to 4).
inline int omok_dr(int d) {
    return d == 1 ? 0 : d == 3 ? -1 : 1;
}
inline int omok_dc(int d) {
    return d == 2 ? 0 : 1;
}
// The code of the direction-d window centred on (row, column), counted from its five cells.
int O_window_code(int row, int column, int d, const OmokBoard& board = g_omok);
// v(k): the stone k steps from (row, column) along d; -1 off the board.
inline int omok_stone(const OmokBoard& board, int row, int column, int d, int k) {
    const int r = row + k * omok_dr(d);
    const int c = column + k * omok_dc(d);
    return omok_on_board(r, c) ? board.m_xy[r][c][0] : -1;
}
// W(k): the stored direction-d window code of the cell k steps away; 11 off the board.
inline int omok_window(const OmokBoard& board, int row, int column, int d, int k) {
    const int r = row + k * omok_dr(d);
    const int c = column + k * omok_dc(d);
    return omok_on_board(r, c) ? board.m_xy[r][c][d] : kOmokMixed;
}
inline bool omok_step_on_board(int row, int column, int d, int k) {
    return omok_on_board(row + k * omok_dr(d), column + k * omok_dc(d));
}

}  // namespace gridora

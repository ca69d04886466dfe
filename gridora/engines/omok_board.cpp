#include "gridora/engines/omok_board.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "gridora/util/ztutils.h"

namespace gridora {

OmokBoard g_omok;

namespace {

bool nearEdge(int index) {
    return index < 2 || index >= kOmokSize - 2;
}

int windowCodeOf(int ones, int twos) {
    if (ones > 0 && twos > 0) {
        return kOmokMixed;
    }
    return twos > 0 ? twos + 5 : ones;
}

}  // namespace

void O_init_ready(OmokBoard& board) {
    O_srand48(static_cast<long>(ztutils::startSeed()), board);
    std::memset(board.m_xy, 0, sizeof board.m_xy);
    for (int r = 0; r < kOmokSize; ++r) {
        for (int c = 0; c < kOmokSize; ++c) {
            int32_t* cell = board.m_xy[r][c];
            if (nearEdge(c)) {
                cell[1] = kOmokMixed;
            }
            if (nearEdge(r)) {
                cell[2] = kOmokMixed;
            }
            if (nearEdge(r) || nearEdge(c)) {
                cell[3] = kOmokMixed;
                cell[4] = kOmokMixed;
            }
        }
    }
    std::memset(board.P_WINY, -1, sizeof board.P_WINY);
    std::memset(board.P_WINX, -1, sizeof board.P_WINX);
    board.m_bEnd = false;
    board.m_nLastY = -1;
    board.m_nLastX = -1;
    for (OmokList* list : {&board.m_b4, &board.m_w4, &board.m_b3, &board.m_w3, &board.m_b2,
                           &board.m_w2, &board.m_b1, &board.m_w1}) {
        std::memset(list->rows, -1, sizeof list->rows);
        std::memset(list->cols, -1, sizeof list->cols);
        list->last = 0;
    }
}

void O_srand48(long seed, OmokBoard& board) {
    const auto bits = static_cast<uint32_t>(seed);
    board.m_rand48[0] = 0x330E;
    board.m_rand48[1] = static_cast<unsigned short>(bits & 0xFFFFu);
    board.m_rand48[2] = static_cast<unsigned short>(bits >> 16);
}

long O_lrand48(OmokBoard& board) {
    return nrand48(board.m_rand48);
}

int O_window_code(int row, int column, int d, const OmokBoard& board) {
    const int dr = omok_dr(d);
    const int dc = omok_dc(d);
    if (!omok_on_board(row - 2 * dr, column - 2 * dc) ||
        !omok_on_board(row + 2 * dr, column + 2 * dc)) {
        return kOmokMixed;
    }
    int ones = 0;
    int twos = 0;
    for (int k = -2; k <= 2; ++k) {
        const int v = board.m_xy[row + k * dr][column + k * dc][0];
        ones += v == 1 ? 1 : 0;
        twos += v == 2 ? 1 : 0;
    }
    return windowCodeOf(ones, twos);
}

void O_put_stone(int row, int column, int code, OmokBoard& board) {
    if (!omok_on_board(row, column) || board.m_xy[row][column][0] != 0 ||
        (code != 1 && code != 2)) {
        return;
    }
    board.m_xy[row][column][0] = code;
    board.m_nLastY = row;
    board.m_nLastX = column;
    // Directions 1 to 4, each by rising step: rising column, rising row, falling row, rising row.
    for (int d = 1; d <= 4; ++d) {
        for (int t = -2; t <= 2; ++t) {
            const int r = row + t * omok_dr(d);
            const int c = column + t * omok_dc(d);
            if (!omok_on_board(r, c) || board.m_xy[r][c][d] == kOmokMixed) {
                continue;
            }
            const int window = O_window_code(r, c, d, board);
            board.m_xy[r][c][d] = window;
            if (window == 5 || window == 10) {
                board.m_bEnd = true;
                for (int i = 0; i < 5; ++i) {
                    board.P_WINY[i] = static_cast<int8_t>(r + (i - 2) * omok_dr(d));
                    board.P_WINX[i] = static_cast<int8_t>(c + (i - 2) * omok_dc(d));
                }
            }
        }
    }
}

int O_get_point(int row, int column, const OmokBoard& board) {
    return omok_on_board(row, column) ? board.m_xy[row][column][0] : 0;
}

bool O_is_end(const OmokBoard& board) {
    return board.m_bEnd;
}

int O_get_lastY(const OmokBoard& board) {
    return board.m_nLastY;
}

int O_get_lastX(const OmokBoard& board) {
    return board.m_nLastX;
}

void O_get_winXY(int8_t (&rows)[5], int8_t (&columns)[5], const OmokBoard& board) {
    std::memcpy(rows, board.P_WINY, sizeof rows);
    std::memcpy(columns, board.P_WINX, sizeof columns);
}

bool check_3(int row, int column, int d, int code, const OmokBoard& board) {
    if (!omok_on_board(row, column)) {
        return false;
    }
    const int two = code == 1 ? 2 : 7;
    auto v = [&](int k) { return omok_stone(board, row, column, d, k); };
    auto w = [&](int k) { return omok_window(board, row, column, d, k); };
    auto on = [&](int k) { return omok_step_on_board(row, column, d, k); };
    if (w(0) == two && (v(-1) == code || v(1) == code)) {
        if (v(-2) == code && on(-3) && v(-3) == 0) {
            return true;
        }
        if (v(-2) != code && v(2) != code) {
            return true;
        }
        if (v(-2) != code && v(2) == code && on(3) && v(3) == 0) {
            return true;
        }
    }
    if (on(-4) && on(1) && v(-4) == 0 && v(1) == 0 && w(-1) == two) {
        return true;
    }
    return on(-1) && on(4) && v(4) == 0 && v(-1) == 0 && w(1) == two;
}

int O_put_check_33(int row, int column, int code, const OmokBoard& board) {
    if (!omok_on_board(row, column)) {
        return 0;
    }
    const int foeFour = code == 1 ? 9 : 4;
    const int ownThree = code == 1 ? 3 : 8;
    for (int t = -2; t <= 2; ++t) {
        for (int d = 1; d <= 4; ++d) {
            // Off-board centres read as 11, which is neither code.
            const int window = omok_window(board, row, column, d, t);
            if (window == foeFour || window == ownThree) {
                return 0;
            }
        }
    }
    int threes = 0;
    for (int d = 1; d <= 4; ++d) {
        threes += check_3(row, column, d, code, board) ? 1 : 0;
    }
    return threes >= 2 ? 1 : 0;
}

}  // namespace gridora

#include "gridora/engines/omok_threats.h"

#include <cstring>
#include <initializer_list>

namespace gridora {

namespace {

void clearList(OmokList& list) {
    std::memset(list.rows, -1, sizeof list.rows);
    std::memset(list.cols, -1, sizeof list.cols);
    list.last = 0;
}

void append(OmokList& list, int row, int column) {
    if (list.rows[list.last] != -1) {
        if (list.last >= kOmokListCapacity - 1) {
            return;
        }
        ++list.last;
    }
    list.rows[list.last] = static_cast<int8_t>(row);
    list.cols[list.last] = static_cast<int8_t>(column);
}

OmokCell cellAt(int row, int column, int d, int k) {
    return {static_cast<int8_t>(row + k * omok_dr(d)),
            static_cast<int8_t>(column + k * omok_dc(d))};
}

bool isOdd(long value) {
    return (value & 1) != 0;
}

// Visits the entries of a list, from the last down or from 0 up, and in each the directions 1 to
// 4; the first (row, column, d) for which `found` is true ends the scan.
template <class Found>
bool scan(const OmokList& list, bool fromLast, Found&& found) {
    for (int n = 0; n <= list.last; ++n) {
        const int i = fromLast ? list.last - n : n;
        if (list.rows[i] < 0) {
            continue;
        }
        for (int d = 1; d <= 4; ++d) {
            if (found(list.rows[i], list.cols[i], d)) {
                return true;
            }
        }
    }
    return false;
}

// Whether `test` holds for one of the three directions other than d, in ascending order.
template <class Test>
bool anyOtherDirection(int d, Test&& test) {
    for (int e = 1; e <= 4; ++e) {
        if (e != d && test(e)) {
            return true;
        }
    }
    return false;
}

// The end (-2 or +2) of an open solid three that meets a window of one of the codes nearby across
// d, codes and ends in the order given; 0 when neither end does.
int endMeetingShapes(int row, int column, int d, std::initializer_list<int> codes,
                     const OmokBoard& board) {
    for (const int code : codes) {
        for (const int k : {-2, 2}) {
            const OmokCell p = cellAt(row, column, d, k);
            if (check_alert(p.row, p.col, d, code, -1, 2, board)) {
                return k;
            }
        }
    }
    return 0;
}

}  // namespace

void O_build_lists(OmokBoard& board) {
    struct Target {
        OmokList* list;
        int code;
    };
    const Target targets[8] = {{&board.m_b4, 4}, {&board.m_w4, 9}, {&board.m_b3, 3},
                               {&board.m_w3, 8}, {&board.m_b2, 2}, {&board.m_w2, 7},
                               {&board.m_b1, 1}, {&board.m_w1, 6}};
    for (const Target& t : targets) {
        clearList(*t.list);
    }
    for (int r = 0; r < kOmokSize; ++r) {
        for (int c = 0; c < kOmokSize; ++c) {
            const int32_t* cell = board.m_xy[r][c];
            const unsigned codes =
                (1u << cell[1]) | (1u << cell[2]) | (1u << cell[3]) | (1u << cell[4]);
            // Empty (0) and mixed (11) windows feed no list.
            if ((codes & ~((1u << 0) | (1u << kOmokMixed))) == 0) {
                continue;
            }
            for (const Target& t : targets) {
                if ((codes & (1u << t.code)) != 0) {
                    append(*t.list, r, c);
                }
            }
        }
    }
}

bool min_valid(int row, int column, int d, int stone, const OmokBoard& board) {
    return omok_step_on_board(row, column, d, -3) && omok_stone(board, row, column, d, -3) == 0 &&
           omok_stone(board, row, column, d, -4) != stone;
}

bool max_valid(int row, int column, int d, int stone, const OmokBoard& board) {
    return omok_step_on_board(row, column, d, 3) && omok_stone(board, row, column, d, 3) == 0 &&
           omok_stone(board, row, column, d, 4) != stone;
}

bool check_alert(int row, int column, int d, int code, int from, int to, const OmokBoard& board) {
    return anyOtherDirection(d, [&](int e) {
        for (int t = from; t < to; ++t) {
            if (omok_window(board, row, column, e, t) == code) {
                return true;
            }
        }
        return false;
    });
}

bool is_alert4(const OmokList& list, int three, int otherThree, int stone, OmokCell& out,
               OmokBoard& board) {
    const bool tieUp = isOdd(O_lrand48(board));
    const int two = three - 1;
    const int otherTwo = otherThree - 1;
    return scan(list, true, [&](int r, int c, int d) {
        auto v = [&](int k) { return omok_stone(board, r, c, d, k); };
        if (omok_window(board, r, c, d, 0) != three || v(-1) != stone || v(1) != stone) {
            return false;
        }
        const bool lo = min_valid(r, c, d, stone, board);
        const bool hi = max_valid(r, c, d, stone, board);
        if (v(0) != stone) {
            // A broken three: the centre fills the gap, and the far end must be open.
            if ((v(-2) == stone && lo) || (v(2) == stone && hi)) {
                out = cellAt(r, c, d, 0);
                return true;
            }
            return false;
        }
        if (!lo && !hi) {
            return false;
        }
        int step = lo ? -2 : 2;
        if (lo && hi) {
            const int meeting = endMeetingShapes(r, c, d, {two, otherThree, otherTwo}, board);
            step = meeting != 0 ? meeting : tieUp ? 2 : -2;
        }
        out = cellAt(r, c, d, step);
        return true;
    });
}

bool is_alert_open43(const OmokList& list, int three, int stone, OmokCell& out,
                     const OmokBoard& board) {
    return scan(list, true, [&](int r, int c, int d) {
        auto v = [&](int k) { return omok_stone(board, r, c, d, k); };
        if (omok_window(board, r, c, d, 0) != three || v(-1) != stone || v(0) != stone ||
            v(1) != stone) {
            return false;
        }
        // Playing step k also makes a three across d, or meets a three near it.
        auto passes = [&](int k) {
            const OmokCell p = cellAt(r, c, d, k);
            return anyOtherDirection(
                       d, [&](int e) { return check_3(p.row, p.col, e, stone, board); }) ||
                   check_alert(p.row, p.col, d, three, -2, 3, board);
        };
        if (min_valid(r, c, d, stone, board) && (passes(-2) || passes(-3))) {
            out = cellAt(r, c, d, -2);
            return true;
        }
        if (max_valid(r, c, d, stone, board) && (passes(2) || passes(3))) {
            out = cellAt(r, c, d, 2);
            return true;
        }
        return false;
    });
}

bool is_alertxy(const OmokList& list, int value, int cross, int reach, OmokCell& out,
                OmokBoard& board) {
    const bool fromLast = isOdd(O_lrand48(board));
    const int spread = reach == -2 ? 2 : reach == -1 ? 1 : 0;
    return scan(list, fromLast, [&](int r, int c, int d) {
        if (omok_window(board, r, c, d, 0) != value) {
            return false;
        }
        for (const int k : {0, -1, 1, -2, 2}) {
            const OmokCell x = cellAt(r, c, d, k);
            if (board.m_xy[x.row][x.col][0] != 0) {
                continue;
            }
            for (int t = -spread; t <= spread; ++t) {
                if (anyOtherDirection(d, [&](int e) {
                        return omok_window(board, x.row, x.col, e, t) == cross;
                    })) {
                    out = x;
                    return true;
                }
            }
        }
        return false;
    });
}

bool is_alert43(const OmokList& list, int three, int stone, OmokCell& out, OmokBoard& board) {
    const bool fromLast = isOdd(O_lrand48(board));
    return scan(list, fromLast, [&](int r, int c, int d) {
        if (omok_window(board, r, c, d, 0) != three) {
            return false;
        }
        for (int k = -2; k <= 2; ++k) {
            const OmokCell x = cellAt(r, c, d, k);
            if (board.m_xy[x.row][x.col][0] == 0 && anyOtherDirection(d, [&](int e) {
                    return check_3(x.row, x.col, e, stone, board);
                })) {
                out = x;
                return true;
            }
        }
        return false;
    });
}

bool is_alert_gap(const OmokList& list, int two, int stone, OmokCell& out, const OmokBoard& board) {
    return scan(list, true, [&](int r, int c, int d) {
        auto v = [&](int k) { return omok_stone(board, r, c, d, k); };
        if (omok_window(board, r, c, d, 0) != two || v(-1) != stone || v(1) != stone ||
            !omok_step_on_board(r, c, d, -3) || !omok_step_on_board(r, c, d, 3) || v(-3) != stone ||
            v(3) != stone || omok_window(board, r, c, d, -1) == kOmokMixed ||
            omok_window(board, r, c, d, 1) == kOmokMixed) {
            return false;
        }
        out = cellAt(r, c, d, 0);
        return true;
    });
}

bool is_alert3(const OmokList& list, int two, int cross, OmokCell& out, OmokBoard& board) {
    const bool fromLast = isOdd(O_lrand48(board));
    return scan(list, fromLast, [&](int r, int c, int d) {
        auto v = [&](int k) { return omok_stone(board, r, c, d, k); };
        if (omok_window(board, r, c, d, 0) != two || v(-2) != 0 || v(2) != 0) {
            return false;
        }
        for (const int k : {-1, 0, 1}) {
            const OmokCell x = cellAt(r, c, d, k);
            if (board.m_xy[x.row][x.col][0] != 0) {
                continue;
            }
            if (cross == -1 ||
                anyOtherDirection(d, [&](int e) { return board.m_xy[x.row][x.col][e] == cross; })) {
                out = x;
                return true;
            }
        }
        return false;
    });
}

}  // namespace gridora

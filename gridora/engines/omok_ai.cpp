#include "gridora/engines/omok_ai.h"

#include <initializer_list>

namespace gridora {

namespace {

bool isOdd(long value) {
    return (value & 1) != 0;
}

// The computer's side: O(k) and F(k) are the window codes of k own and k foe stones, own(k) and
// foe(k) their candidate lists.
class Sides {
public:
    Sides(int code, OmokBoard& board) : m_code(code), m_foeCode(3 - code), m_board(board) {}

    int stone() const { return m_code; }
    int foeStone() const { return m_foeCode; }
    int O(int k) const { return m_code == 1 ? k : 5 + k; }
    int F(int k) const { return m_code == 1 ? 5 + k : k; }
    const OmokList& own(int k) const { return list(m_code, k); }
    const OmokList& foe(int k) const { return list(m_foeCode, k); }

private:
    const OmokList& list(int code, int k) const {
        const OmokBoard& b = m_board;
        const OmokList* ones[5] = {nullptr, &b.m_b1, &b.m_b2, &b.m_b3, &b.m_b4};
        const OmokList* twos[5] = {nullptr, &b.m_w1, &b.m_w2, &b.m_w3, &b.m_w4};
        return *(code == 1 ? ones : twos)[k];
    }

    int m_code;
    int m_foeCode;
    OmokBoard& m_board;
};

// The empty cell of the `value` window centred on (row, column), first direction 1 to 4.
bool fiveCell(int row, int column, int value, OmokCell& out, const OmokBoard& board) {
    for (int d = 1; d <= 4; ++d) {
        if (board.m_xy[row][column][d] != value) {
            continue;
        }
        for (int k = -2; k <= 2; ++k) {
            const int r = row + k * omok_dr(d);
            const int c = column + k * omok_dc(d);
            if (board.m_xy[r][c][0] == 0) {
                out = {static_cast<int8_t>(r), static_cast<int8_t>(c)};
                return true;
            }
        }
    }
    return false;
}

// The rule "five" on a list: the empty cell of the window centred on its last entry.
bool five(const OmokList& list, int value, OmokCell& out, const OmokBoard& board) {
    return !list.empty() && fiveCell(list.rows[list.last], list.cols[list.last], value, out, board);
}

// Entries of a list in the order given by one parity, the first for which `found` is true.
template <class Found>
bool scanEntries(const OmokList& list, bool fromLast, Found&& found) {
    for (int n = 0; n <= list.last; ++n) {
        const int i = fromLast ? list.last - n : n;
        if (list.rows[i] >= 0 && found(list.rows[i], list.cols[i])) {
            return true;
        }
    }
    return false;
}

bool putStoneCtIn(const OmokList& list, int value, OmokCell& out, OmokBoard& board) {
    const bool fromLast = isOdd(O_lrand48(board));
    return scanEntries(list, fromLast, [&](int r, int c) {
        OmokCell cell{-1, -1};
        put_stone_ct(r, c, value, cell, board);
        if (cell.row < 0) {
            return false;
        }
        out = cell;
        return true;
    });
}

// Win, block a four, then answer open threes; tiers 0 and 1.
bool basicFirstPhase(const Sides& s, OmokCell& out, OmokBoard& b) {
    return five(s.own(4), s.O(4), out, b) || five(s.foe(4), s.F(4), out, b) ||
           (!s.own(3).empty() && is_alert4(s.own(3), s.O(3), s.F(3), s.stone(), out, b)) ||
           (!s.foe(3).empty() && is_alert4(s.foe(3), s.F(3), s.O(3), s.foeStone(), out, b));
}

// Tier 2 also makes and stops double threats before anything else.
bool strongFirstPhase(const Sides& s, OmokCell& out, OmokBoard& b) {
    auto threes = [&](const OmokList& list, int three, int otherThree, int stone) {
        return !list.empty() && (is_alert_open43(list, three, stone, out, b) ||
                                 is_alert4(list, three, otherThree, stone, out, b) ||
                                 is_alertxy(list, three, three, -2, out, b) ||
                                 is_alert43(list, three, stone, out, b));
    };
    auto gap = [&](const OmokList& list, int two, int stone) {
        return !list.empty() && is_alert_gap(list, two, stone, out, b);
    };
    return five(s.own(4), s.O(4), out, b) || five(s.foe(4), s.F(4), out, b) ||
           threes(s.own(3), s.O(3), s.F(3), s.stone()) || gap(s.own(2), s.O(2), s.stone()) ||
           threes(s.foe(3), s.F(3), s.O(3), s.foeStone()) || gap(s.foe(2), s.F(2), s.foeStone());
}

bool strongSecondPhase(const Sides& s, bool defenceFirst, OmokCell& out, OmokBoard& b) {
    auto xy = [&](const OmokList& list, int value, int cross, int reach) {
        return !list.empty() && is_alertxy(list, value, cross, reach, out, b);
    };
    auto three = [&](const OmokList& list, int two, int cross) {
        return !list.empty() && is_alert3(list, two, cross, out, b);
    };
    auto grow4 = [&](const OmokList& list, int value) {
        return !list.empty() && put_stone4(list, value, out, b);
    };
    auto grow3 = [&](const OmokList& list, int value) {
        return !list.empty() && put_stone3(list, value, out, b);
    };
    auto grow2 = [&](const OmokList& list, int value) {
        return !list.empty() && put_stone2(list, value, out, b);
    };
    const OmokList& own3 = s.own(3);
    const OmokList& own2 = s.own(2);
    const OmokList& foe3 = s.foe(3);
    const OmokList& foe2 = s.foe(2);
    // A code-1 three crossing a code-2 three matters to both sides alike.
    if (xy(b.m_b3, 3, 8, -2) || xy(own3, s.O(3), s.O(2), -1) || three(own2, s.O(2), s.O(2)) ||
        three(own2, s.O(2), s.O(1)) || xy(own3, s.O(3), s.F(2), 0) || three(own2, s.O(2), s.F(2)) ||
        three(own2, s.O(2), s.F(1))) {
        return true;
    }
    if (!defenceFirst) {
        if (three(own2, s.O(2), -1) || grow4(own3, s.O(3)) || xy(foe3, s.F(3), s.O(2), 0) ||
            xy(foe3, s.F(3), s.F(2), 0) || three(foe2, s.F(2), s.O(2)) ||
            three(foe2, s.F(2), s.F(2)) || three(foe2, s.F(2), s.O(1)) ||
            three(foe2, s.F(2), s.F(1))) {
            return true;
        }
    } else if (xy(foe3, s.F(3), s.F(2), 0) || three(foe2, s.F(2), s.F(2)) ||
               xy(foe3, s.F(3), s.O(2), 0) || three(foe2, s.F(2), s.O(2)) ||
               three(foe2, s.F(2), s.F(1)) || three(foe2, s.F(2), s.O(1)) ||
               three(own2, s.O(2), -1) || grow4(own3, s.O(3))) {
        return true;
    }
    return three(foe2, s.F(2), -1) || grow4(foe3, s.F(3)) || xy(own2, s.O(2), s.F(2), 0) ||
           grow3(own2, s.O(2)) || grow3(foe2, s.F(2)) || grow2(s.own(1), s.O(1)) ||
           grow2(s.foe(1), s.F(1));
}

// Tiers 0 and 1 only grow shapes: one side's 3, 2, 1 (tier 1, largest first) or 1, 2, 3 (tier 0),
// then the other side's.
bool growingSecondPhase(const Sides& s, bool largestFirst, bool defenceFirst, OmokCell& out,
                        OmokBoard& b) {
    auto grow = [&](bool own, int k) {
        const OmokList& list = own ? s.own(k) : s.foe(k);
        const int value = own ? s.O(k) : s.F(k);
        if (list.empty()) {
            return false;
        }
        switch (k) {
            case 3:
                return put_stone4(list, value, out, b);
            case 2:
                return put_stone3(list, value, out, b);
            default:
                return put_stone2(list, value, out, b);
        }
    };
    for (const bool own : {!defenceFirst, defenceFirst}) {
        for (int n = 0; n < 3; ++n) {
            if (grow(own, largestFirst ? 3 - n : 1 + n)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

OmokAiArgs O_level_args(int level) {
    static constexpr OmokAiArgs kLevels[9] = {{0, 1}, {0, 2}, {0, 0}, {1, 1}, {1, 2},
                                              {1, 0}, {2, 1}, {2, 2}, {2, 0}};
    return level >= 0 && level < 9 ? kLevels[level] : OmokAiArgs{0, 2};
}

int O_play_ai(int tier, int style, int code, OmokBoard& board) {
    if (code != 1 && code != 2) {
        return 0;
    }
    O_build_lists(board);
    const Sides sides(code, board);
    OmokCell out{-1, -1};
    const bool strong = tier == 2;
    bool found = strong ? strongFirstPhase(sides, out, board) : basicFirstPhase(sides, out, board);
    if (!found) {
        const bool defenceFirst = style == 1 || (style != 0 && isOdd(O_lrand48(board)));
        if (strong) {
            found = strongSecondPhase(sides, defenceFirst, out, board);
        } else {
            found = growingSecondPhase(sides, tier == 1, defenceFirst, out, board);
        }
    }
    if (found) {
        O_put_stone(out.row, out.col, code, board);
        return 1;
    }
    if (O_put_stoneany(code, board) == 0) {
        board.m_bEnd = true;
        return 0;
    }
    return 1;
}

bool put_stone5(int row, int column, int value, int code, OmokBoard& board) {
    OmokCell cell{-1, -1};
    if (!omok_on_board(row, column) || !fiveCell(row, column, value, cell, board)) {
        return false;
    }
    O_put_stone(cell.row, cell.col, code, board);
    return true;
}

void put_stone_ct(int row, int column, int value, OmokCell& out, const OmokBoard& board) {
    out = {-1, -1};
    for (int d = 4; d >= 1; --d) {
        if (board.m_xy[row][column][d] != value) {
            continue;
        }
        for (const int k : {0, -1, 1, -2, 2}) {
            const int r = row + k * omok_dr(d);
            const int c = column + k * omok_dc(d);
            if (board.m_xy[r][c][0] == 0) {
                out = {static_cast<int8_t>(r), static_cast<int8_t>(c)};
                return;
            }
        }
        return;
    }
}

bool put_stone4(const OmokList& list, int value, OmokCell& out, OmokBoard& board) {
    return putStoneCtIn(list, value, out, board);
}

bool put_stone3(const OmokList& list, int value, OmokCell& out, OmokBoard& board) {
    return putStoneCtIn(list, value, out, board);
}

bool put_stone2(const OmokList& list, int value, OmokCell& out, OmokBoard& board) {
    const bool fromLast = isOdd(O_lrand48(board));
    const int firstDirection = static_cast<int>(O_lrand48(board) % 4);
    return scanEntries(list, fromLast, [&](int r, int c) {
        if (board.m_xy[r][c][0] == 0) {
            return false;
        }
        for (int n = 0; n < 4; ++n) {
            if (put_stone2_rnd(r, c, value, (firstDirection + n) % 4 + 1, out, board)) {
                return true;
            }
        }
        return false;
    });
}

bool put_stone2_rnd(int row, int column, int value, int direction, OmokCell& out,
                    OmokBoard& board) {
    if (board.m_xy[row][column][0] == 0 || board.m_xy[row][column][direction] != value) {
        return false;
    }
    // Odd: one step on along the direction, even: one step back.
    const int k = isOdd(O_lrand48(board)) ? 1 : -1;
    const int r = row + k * omok_dr(direction);
    const int c = column + k * omok_dc(direction);
    out = {static_cast<int8_t>(r), static_cast<int8_t>(c)};
    return true;
}

int O_put_stoneany(int code, OmokBoard& board) {
    if (code != 1 && code != 2) {
        return 0;
    }
    auto place = [&](int r, int c) {
        O_put_stone(r, c, code, board);
        return 1;
    };
    if (board.m_xy[7][7][0] == 0) {
        return place(7, 7);
    }
    for (const int edge : {3, 0}) {
        for (int r = edge; r < kOmokSize - edge; ++r) {
            for (int c = edge; c < kOmokSize - edge; ++c) {
                if (board.m_xy[r][c][0] == 0) {
                    return place(r, c);
                }
            }
        }
    }
    return 0;
}

}  // namespace gridora

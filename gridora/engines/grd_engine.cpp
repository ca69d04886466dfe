#include "gridora/engines/grd_engine.h"

#include <algorithm>
#include <cstdlib>

#include "gridora/util/ztutils.h"

namespace gridora {

namespace {

struct Step {
    int dr;
    int dc;
};

// Horizontal, vertical, diagonal (row and column rising), anti-diagonal (row falling).
constexpr Step kSteps[4] = {{0, 1}, {1, 0}, {1, 1}, {-1, 1}};

bool isOdd(uint32_t value) {
    return (value & 1u) != 0;
}

}  // namespace

GrdEngine::GrdEngine(int width, int height, int lineLength)
    : m_width(std::max(width, 1)),
      m_height(std::max(height, 1)),
      m_lineLength(std::max(lineLength, 1)),
      m_cellCount(m_width * m_height),
      m_board(m_cellCount, 0),
      m_score1(m_cellCount, 0),
      m_score2(m_cellCount, 0) {
    // A move never allocates: the only growing table gets room for one line up front.
    m_winCells.reserve(m_lineLength);
    O_init_ready();
}

void GrdEngine::O_init_ready() {
    std::fill(m_board.begin(), m_board.end(), 0);
    std::fill(m_score1.begin(), m_score1.end(), 0);
    std::fill(m_score2.begin(), m_score2.end(), 0);
    m_winCells.clear();
    m_nLastY = -1;
    m_nLastX = -1;
    m_moveCount = 0;
    m_chosenY = 0;
    m_chosenX = 0;
    m_bEnd = false;
    m_winner = 0;
}

bool GrdEngine::check_pos(int row, int column) const {
    if (row < 0 || row >= m_height || column < 0 || column >= m_width) {
        return false;
    }
    const int index = get_index(row, column);
    return index >= 0 && index < static_cast<int>(m_board.size());
}

int GrdEngine::O_get_point(int row, int column) const {
    return check_pos(row, column) ? m_board[get_index(row, column)] : 0;
}

int GrdEngine::score(int table, int row, int column) const {
    if (!check_pos(row, column)) {
        return 0;
    }
    const auto& scores = table == 2 ? m_score2 : m_score1;
    return scores[get_index(row, column)];
}

void GrdEngine::O_put_stone(int row, int column, int code) {
    if (!check_pos(row, column) || m_moveCount >= m_cellCount) {
        return;
    }
    m_board[get_index(row, column)] = code;
    ++m_moveCount;
    m_nLastY = row;
    m_nLastX = column;
    board_check(row, column, code);
    ai_score_set(row, column);
}

void GrdEngine::board_check(int row, int column, int code) {
    const int len = m_lineLength;
    for (const Step step : kSteps) {
        for (int i = 0; i < len; ++i) {
            // Window i of this direction starts i steps before the stone.
            const int startRow = row - i * step.dr;
            const int startColumn = column - i * step.dc;
            int count = 0;
            for (int k = 0; k < len; ++k) {
                const int r = startRow + k * step.dr;
                const int c = startColumn + k * step.dc;
                if (!check_pos(r, c)) {
                    continue;
                }
                if (m_board[get_index(r, c)] != code) {
                    break;
                }
                ++count;
            }
            if (count == len) {
                // Only a window wholly on the board can count len cells.
                for (int k = 0; k < len; ++k) {
                    m_winCells.push_back(
                        get_index(startRow + k * step.dr, startColumn + k * step.dc));
                }
                m_bEnd = true;
                m_winner = code;
                return;
            }
        }
    }
    if (m_moveCount >= m_cellCount) {
        m_bEnd = true;
        m_winner = 0;
    }
}

void GrdEngine::ai_score_set(int row, int column) {
    const int index = get_index(row, column);
    m_score1[index] = 0;
    m_score2[index] = 0;
    const int reach = m_lineLength - 1;
    for (int r = row - reach; r <= row + reach; ++r) {
        for (int c = column - reach; c <= column + reach; ++c) {
            if (!check_pos(r, c) || m_board[get_index(r, c)] != 0) {
                continue;
            }
            m_score1[get_index(r, c)] = scoreCell(r, c, 1, 2);
            m_score2[get_index(r, c)] = scoreCell(r, c, 2, 1);
        }
    }
}

int GrdEngine::scoreCell(int row, int column, int own, int foe) const {
    const int len = m_lineLength;
    const int last = len - 1;
    const int half = len / 2;
    auto endValue = [&](int r, int c) {
        if (!check_pos(r, c)) {
            return 0;
        }
        const int v = m_board[get_index(r, c)];
        return v == own ? 2 : v == foe ? -1 : 1;
    };
    int best = 0;
    int forks = 0;
    for (const Step step : kSteps) {
        for (int k = 0; k <= last; ++k) {
            const int startRow = row - k * step.dr;
            const int startColumn = column - k * step.dc;
            // Only the two windows with the cell at one end can be fork windows.
            const bool countsBoard = k == 0 || k == last;
            int total = 0;
            int ownCount = 0;
            int onBoard = 0;
            for (int j = 0; j < len; ++j) {
                const int r = startRow + j * step.dr;
                const int c = startColumn + j * step.dc;
                if (!check_pos(r, c)) {
                    continue;
                }
                if (countsBoard) {
                    ++onBoard;
                }
                if (j == k) {
                    continue;
                }
                const int v = m_board[get_index(r, c)];
                if (v == own) {
                    total += 2 * len - std::abs(j - k);
                    ++ownCount;
                } else if (v == foe) {
                    total = 0;
                    ownCount = 0;
                    break;
                }
            }
            if (len > 3 && total > 0) {
                total += endValue(startRow - step.dr, startColumn - step.dc) +
                         endValue(startRow + len * step.dr, startColumn + len * step.dc);
            }
            if (ownCount >= half && onBoard >= len) {
                ++forks;
            }
            best = std::max(best, total);
        }
    }
    return forks >= 2 ? best + forks : best;
}

bool GrdEngine::ai_check(int code) {
    int best1 = 0;
    int best2 = 0;
    uint32_t count1 = 0;
    uint32_t count2 = 0;
    for (int i = 0; i < m_cellCount; ++i) {
        if (m_board[i] != 0) {
            continue;
        }
        if (m_score1[i] > best1) {
            best1 = m_score1[i];
            count1 = 1;
        } else if (m_score1[i] == best1) {
            ++count1;
        }
        if (m_score2[i] > best2) {
            best2 = m_score2[i];
            count2 = 1;
        } else if (m_score2[i] == best2) {
            ++count2;
        }
    }
    // The n-th empty cell holding the table's best, in index order; 0 from an empty list.
    auto nthBest = [&](const std::vector<int32_t>& scores, int best, uint32_t n) {
        for (int i = 0; i < m_cellCount; ++i) {
            if (m_board[i] == 0 && scores[i] == best && n-- == 0) {
                return i;
            }
        }
        return 0;
    };
    ztutils::rand();
    const uint32_t bias = ztutils::rand();
    const int pick1 = count1 > 0 ? nthBest(m_score1, best1, ztutils::rand() % count1) : 0;
    const int pick2 = count2 > 0 ? nthBest(m_score2, best2, ztutils::rand() % count2) : 0;
    if (best1 == 0 && best2 == 0) {
        return false;
    }
    int winning = 0;
    for (int d = 1; d < m_lineLength; ++d) {
        winning += 2 * m_lineLength - d;
    }
    const bool ownIsTwo = code == 2;
    const int ownBest = ownIsTwo ? best2 : best1;
    const int foeBest = ownIsTwo ? best1 : best2;
    const int ownPick = ownIsTwo ? pick2 : pick1;
    const int foePick = ownIsTwo ? pick1 : pick2;
    int pick = 0;
    if (ownBest >= winning) {
        pick = ownPick;
    } else if (foeBest >= winning) {
        pick = foePick;
    } else if (bias % 100 >= 30) {
        pick = ownBest == foeBest ? ownPick : foeBest > ownBest + 1 ? foePick : ownPick;
    } else {
        pick = ownBest == foeBest ? foePick : ownBest > foeBest + 1 ? ownPick : foePick;
    }
    m_chosenY = pick / m_width;
    m_chosenX = pick % m_width;
    return true;
}

bool GrdEngine::hasDiagonalRoom(int row, int column) const {
    for (const int dr : {-1, 1}) {
        for (const int dc : {-1, 1}) {
            if (check_pos(row + dr, column + dc) &&
                m_board[get_index(row + dr, column + dc)] == 0) {
                return true;
            }
        }
    }
    return false;
}

int GrdEngine::firstEmptyCellFromDraws() const {
    const auto cells = static_cast<uint32_t>(m_cellCount);
    for (;;) {
        const int index = static_cast<int>(ztutils::rand() % cells);
        if (m_board[index] == 0) {
            return index;
        }
    }
}

int GrdEngine::O_put_stoneany(int code) {
    if (std::find(m_board.begin(), m_board.end(), 0) == m_board.end()) {
        return 0;
    }
    int row = 0;
    int column = 0;
    if (m_moveCount == 0) {
        if (!isOdd(ztutils::rand())) {
            row = m_height / 2;
            column = m_width / 2;
        } else {
            // A corner of the line-length square, kept on boards narrower than a line.
            column = isOdd(ztutils::rand()) ? std::min(m_lineLength, m_width) - 1 : 0;
            row = isOdd(ztutils::rand()) ? std::min(m_lineLength, m_height) - 1 : 0;
        }
    } else if (m_moveCount == 1 && O_get_point((m_height - 1) / 2, (m_width - 1) / 2) == 0) {
        row = (m_height - 1) / 2;
        column = (m_width - 1) / 2;
    } else if (m_moveCount == 1 && hasDiagonalRoom(m_nLastY, m_nLastX)) {
        for (;;) {
            const bool go = isOdd(ztutils::rand());
            const int columnStep = isOdd(ztutils::rand()) ? 1 : -1;
            const int rowStep = isOdd(ztutils::rand()) ? 1 : -1;
            row = m_nLastY + rowStep;
            column = m_nLastX + columnStep;
            if (go && check_pos(row, column) && m_board[get_index(row, column)] == 0) {
                break;
            }
        }
    } else {
        // Also the answer on a one-row or one-column board, which has no diagonal neighbour.
        const int index = firstEmptyCellFromDraws();
        row = index / m_width;
        column = index % m_width;
    }
    O_put_stone(row, column, code);
    return 1;
}

int GrdEngine::O_play_ai(int /*unused1*/, int /*unused2*/, int code) {
    if (m_moveCount >= m_cellCount) {
        return 0;
    }
    if (m_moveCount >= 2 && ai_check(code)) {
        O_put_stone(m_chosenY, m_chosenX, code);
        return 1;
    }
    return O_put_stoneany(code);
}

}  // namespace gridora

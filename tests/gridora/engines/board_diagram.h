#pragma once

// Board positions drawn as text, for tests that read better as a picture than as a list of
// cells. A line per row, the top row first, so that the last line is row 0: the rows run up the
// screen as the boards are shown (origin bottom left). A character per cell, column 0 at the
// left; spaces and blank lines are ignored. '.' is an empty cell, 'X' a stone of code 1 and 'O'
// a stone of code 2; in a diagram of moves, '1' to '9' number the moves in the order played.
// A diagram that breaks these rules throws std::invalid_argument, which fails the test.

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gridora/engines/grd_engine.h"
#include "gridora/engines/omok_board.h"

namespace gridora::diagram {

struct Stone {
    int row, col, code;
};

namespace detail {

// The rows of a diagram, row 0 first, each without its spaces.
inline std::vector<std::string> rowsOf(std::string_view text) {
    std::vector<std::string> rows(1);
    for (const char ch : text) {
        if (ch == '\n') {
            rows.emplace_back();
        } else if (ch != ' ' && ch != '\t') {
            rows.back() += ch;
        }
    }
    std::erase_if(rows, [](const std::string& row) { return row.empty(); });
    std::reverse(rows.begin(), rows.end());
    for (const std::string& row : rows) {
        if (row.size() != rows.front().size()) {
            throw std::invalid_argument("board diagram: rows of different lengths");
        }
    }
    return rows;
}

[[noreturn]] inline void badCell(char ch) {
    throw std::invalid_argument(std::string("board diagram: no cell is drawn as '") + ch + "'");
}

}  // namespace detail

// The stones, row by row from row 0 and each row from its column 0, so the last is the highest
// row's rightmost. The diagram's bottom left cell is (bottomRow, leftCol) on the board.
inline std::vector<Stone> stones(int bottomRow, int leftCol, std::string_view text) {
    const std::vector<std::string> rows = detail::rowsOf(text);
    std::vector<Stone> found;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const char ch = rows[r][c];
            if (ch != '.' && ch != 'X' && ch != 'O') {
                detail::badCell(ch);
            }
            if (ch != '.') {
                found.push_back({bottomRow + static_cast<int>(r), leftCol + static_cast<int>(c),
                                 ch == 'X' ? 1 : 2});
            }
        }
    }
    return found;
}

// A diagram of the whole board, its bottom left cell (0, 0).
inline std::vector<Stone> stones(std::string_view text) {
    return stones(0, 0, text);
}

// The numbered cells as (row, column), in the order of their numbers, which run from 1 with
// none left out.
inline std::vector<std::pair<int, int>> moves(std::string_view text) {
    const std::vector<std::string> rows = detail::rowsOf(text);
    std::vector<std::pair<int, int>> byNumber(9, {-1, -1});
    std::size_t count = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const char ch = rows[r][c];
            if (ch == '.') {
                continue;
            }
            if (ch < '1' || ch > '9') {
                detail::badCell(ch);
            }
            if (byNumber[ch - '1'].first != -1) {
                throw std::invalid_argument(std::string("board diagram: two moves numbered ") + ch);
            }
            byNumber[ch - '1'] = {static_cast<int>(r), static_cast<int>(c)};
            ++count;
        }
    }
    byNumber.resize(count);
    if (std::ranges::find(byNumber, std::pair{-1, -1}) != byNumber.end()) {
        throw std::invalid_argument("board diagram: the moves are not numbered 1 to n");
    }
    return byNumber;
}

// A board of `rows` x `cols` cells drawn the same way, a space between cells and a '?' for a
// code other than 0, 1 and 2: for failure messages and golden comparisons.
inline std::string draw(int rows, int cols, const std::function<int(int row, int col)>& codeAt) {
    std::string text;
    for (int r = rows - 1; r >= 0; --r) {
        for (int c = 0; c < cols; ++c) {
            const int code = codeAt(r, c);
            text += c > 0 ? " " : "";
            text += code >= 0 && code <= 2 ? ".XO"[code] : '?';
        }
        text += '\n';
    }
    return text;
}

inline std::string draw(const OmokBoard& board) {
    return draw(kOmokSize, kOmokSize, [&board](int r, int c) { return O_get_point(r, c, board); });
}

inline std::string draw(const GrdEngine& engine) {
    return draw(engine.height(), engine.width(),
                [&engine](int r, int c) { return engine.O_get_point(r, c); });
}

}  // namespace gridora::diagram

#include "apps/omok-cli/gomocup.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <string>

#include "gridora/engines/omok_ai.h"
#include "gridora/util/ztutils.h"

namespace gridora::omokcli {

namespace {

std::string_view trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

// Splits "x,y[,z]" into up to `count` non-negative integers; false unless exactly `count`.
bool parseNumbers(std::string_view text, int* values, int count) {
    for (int i = 0; i < count; ++i) {
        const size_t comma = i + 1 < count ? text.find(',') : text.size();
        if (comma == std::string_view::npos) {
            return false;
        }
        const std::string_view field = trim(text.substr(0, comma));
        const char* end = field.data() + field.size();
        const auto [ptr, ec] = std::from_chars(field.data(), end, values[i]);
        if (field.empty() || ec != std::errc() || ptr != end || values[i] < 0) {
            return false;
        }
        text.remove_prefix(comma == text.size() ? comma : comma + 1);
    }
    return true;
}

// The text with every byte outside printable ASCII shown as '?'.
std::string printable(std::string_view text) {
    std::string shown(text);
    for (char& c : shown) {
        if (c < ' ' || c > '~') {
            c = '?';
        }
    }
    return shown;
}

void writeMove(std::ostream& out, int row, int column) {
    out << column << ',' << row << '\n';
}

}  // namespace

GomocupBrain::GomocupBrain(int level, std::optional<long> seed) : m_level(level), m_seed(seed) {
    resetGame();
}

void GomocupBrain::resetGame() {
    O_init_ready(m_board);
    if (m_seed) {
        O_srand48(*m_seed, m_board);
    }
    m_moveCount = 0;
    m_ownCode = 0;
}

void GomocupBrain::rebuild(const Move* moves, int count) {
    // A new position continues the game's random stream.
    unsigned short stream[3];
    std::memcpy(stream, m_board.m_rand48, sizeof stream);
    const int ownCode = m_ownCode;
    resetGame();
    std::memcpy(m_board.m_rand48, stream, sizeof stream);
    m_ownCode = ownCode;
    for (int i = 0; i < count; ++i) {
        O_put_stone(moves[i].row, moves[i].col, moves[i].code, m_board);
        m_moves[m_moveCount++] = moves[i];
    }
}

std::string_view GomocupBrain::refusal(int row, int column) const {
    if (!omok_on_board(row, column)) {
        return "the move is off the 15 x 15 board";
    }
    if (O_get_point(row, column, m_board) != 0) {
        return "the cell is already taken";
    }
    return {};
}

bool GomocupBrain::handle(std::string_view line, std::ostream& out) {
    line = trim(line);
    if (m_inBoard) {
        if (ztutils::iequals(line, "DONE")) {
            finishBoard(out);
        } else if (ztutils::iequals(line, "END")) {
            return false;
        } else {
            addBoardLine(line);
        }
        out.flush();
        return true;
    }
    if (line.empty()) {
        return true;
    }
    const size_t space = line.find_first_of(" \t");
    const std::string_view command = line.substr(0, space);
    const std::string_view args =
        space == std::string_view::npos ? std::string_view{} : trim(line.substr(space));
    auto needsGame = [&] {
        if (!m_started) {
            out << "ERROR no game started, send START first\n";
        }
        return m_started;
    };
    if (ztutils::iequals(command, "END")) {
        return false;
    }
    if (ztutils::iequals(command, "START") || ztutils::iequals(command, "RECTSTART")) {
        int size[2] = {0, 0};
        const bool rect = ztutils::iequals(command, "RECTSTART");
        if (!parseNumbers(args, size, rect ? 2 : 1)) {
            out << "ERROR malformed "
                << (rect ? "RECTSTART, expected width,height" : "START, expected a size") << '\n';
        } else if (size[0] != kOmokSize || (rect && size[1] != kOmokSize)) {
            out << "ERROR only the 15 x 15 board is supported\n";
        } else {
            m_started = true;
            resetGame();
            out << "OK\n";
        }
    } else if (ztutils::iequals(command, "RESTART")) {
        if (needsGame()) {
            resetGame();
            out << "OK\n";
        }
    } else if (ztutils::iequals(command, "BEGIN")) {
        if (needsGame()) {
            if (m_moveCount != 0) {
                out << "ERROR BEGIN needs an empty board\n";
            } else {
                m_ownCode = 1;
                playOwnMove(out);
            }
        }
    } else if (ztutils::iequals(command, "TURN")) {
        if (needsGame()) {
            turn(args, out);
        }
    } else if (ztutils::iequals(command, "BOARD")) {
        if (needsGame()) {
            startBoard();
        }
    } else if (ztutils::iequals(command, "TAKEBACK")) {
        if (needsGame()) {
            takeBack(args, out);
        }
    } else if (ztutils::iequals(command, "INFO")) {
        // Time and memory limits do not matter to an engine that answers at once, and the rule
        // is always freestyle; INFO has no answer.
        if (args.empty()) {
            out << "ERROR malformed INFO, expected a key and a value\n";
        }
    } else if (ztutils::iequals(command, "ABOUT")) {
        out << "name=\"Gridora\", version=\"25\", author=\"Gridora\", country=\"KR\"\n";
    } else {
        out << "UNKNOWN command " << printable(command.substr(0, 64)) << '\n';
    }
    out.flush();
    return true;
}

void GomocupBrain::refuseLongLine(std::ostream& out) {
    constexpr const char* kReason = "line longer than 65536 bytes";
    static_assert(kMaxLineLength == 65536);
    if (m_inBoard) {
        m_boardError = m_boardError != nullptr ? m_boardError : kReason;
        return;
    }
    out << "ERROR " << kReason << '\n';
    out.flush();
}

void GomocupBrain::turn(std::string_view args, std::ostream& out) {
    int xy[2] = {0, 0};
    if (!parseNumbers(args, xy, 2)) {
        out << "ERROR malformed TURN, expected x,y\n";
        return;
    }
    const std::string_view reason = refusal(xy[1], xy[0]);
    if (!reason.empty()) {
        out << "ERROR " << reason << '\n';
        return;
    }
    if (m_moveCount == 0) {
        m_ownCode = 2;
    }
    const Move move{static_cast<int8_t>(xy[1]), static_cast<int8_t>(xy[0]),
                    static_cast<int8_t>(3 - m_ownCode)};
    O_put_stone(move.row, move.col, move.code, m_board);
    m_moves[m_moveCount++] = move;
    playOwnMove(out);
}

void GomocupBrain::startBoard() {
    m_inBoard = true;
    m_boardError = nullptr;
    m_pendingCount = 0;
}

void GomocupBrain::addBoardLine(std::string_view line) {
    if (m_boardError != nullptr || line.empty()) {
        return;
    }
    int fields[3] = {0, 0, 0};
    if (!parseNumbers(line, fields, 3)) {
        m_boardError = "malformed BOARD line, expected x,y,field";
        return;
    }
    const int row = fields[1];
    const int column = fields[0];
    if (fields[2] != 1 && fields[2] != 2) {
        m_boardError = "BOARD field must be 1 (own stone) or 2 (opponent's stone)";
        return;
    }
    if (!omok_on_board(row, column)) {
        m_boardError = "a BOARD stone is off the 15 x 15 board";
        return;
    }
    for (int i = 0; i < m_pendingCount; ++i) {
        if (m_pending[i].row == row && m_pending[i].col == column) {
            m_boardError = "two BOARD stones on one cell";
            return;
        }
    }
    m_pending[m_pendingCount++] = {static_cast<int8_t>(row), static_cast<int8_t>(column),
                                   static_cast<int8_t>(fields[2])};
}

void GomocupBrain::finishBoard(std::ostream& out) {
    m_inBoard = false;
    if (m_boardError != nullptr) {
        out << "ERROR " << m_boardError << '\n';
        return;
    }
    // Stone 1 belongs to whoever moves on an even count: equal counts mean it is ours.
    int own = 0;
    for (int i = 0; i < m_pendingCount; ++i) {
        own += m_pending[i].code == 1 ? 1 : 0;
    }
    const int opponent = m_pendingCount - own;
    if (opponent != own && opponent != own + 1) {
        out << "ERROR BOARD stone counts do not alternate\n";
        return;
    }
    m_ownCode = own == opponent ? 1 : 2;
    for (int i = 0; i < m_pendingCount; ++i) {
        m_pending[i].code = static_cast<int8_t>(m_pending[i].code == 1 ? m_ownCode : 3 - m_ownCode);
    }
    rebuild(m_pending, m_pendingCount);
    playOwnMove(out);
}

void GomocupBrain::takeBack(std::string_view args, std::ostream& out) {
    int xy[2] = {0, 0};
    if (!parseNumbers(args, xy, 2)) {
        out << "ERROR malformed TAKEBACK, expected x,y\n";
        return;
    }
    int found = -1;
    for (int i = 0; i < m_moveCount; ++i) {
        if (m_moves[i].row == xy[1] && m_moves[i].col == xy[0]) {
            found = i;
        }
    }
    if (found < 0) {
        out << "ERROR no stone to take back there\n";
        return;
    }
    // Window codes only grow, so the board is rebuilt from the remaining stones.
    Move kept[kOmokSize * kOmokSize];
    int count = 0;
    for (int i = 0; i < m_moveCount; ++i) {
        if (i != found) {
            kept[count++] = m_moves[i];
        }
    }
    rebuild(kept, count);
    out << "OK\n";
}

void GomocupBrain::playOwnMove(std::ostream& out) {
    const OmokAiArgs args = O_level_args(m_level);
    if (O_play_ai(args.tier, args.style, m_ownCode, m_board) == 0) {
        out << "ERROR the board is full\n";
        return;
    }
    const Move move{static_cast<int8_t>(O_get_lastY(m_board)),
                    static_cast<int8_t>(O_get_lastX(m_board)), static_cast<int8_t>(m_ownCode)};
    m_moves[m_moveCount++] = move;
    writeMove(out, move.row, move.col);
}

LineReader::Result LineReader::next(std::string& line) {
    line.clear();
    bool tooLong = false;
    for (int c = in_->sbumpc(); c != std::streambuf::traits_type::eof(); c = in_->sbumpc()) {
        const bool lfOfCrLf = afterCr_ && c == '\n';
        afterCr_ = c == '\r';
        if (lfOfCrLf) {
            continue;
        }
        if (c == '\r' || c == '\n') {
            return tooLong ? Result::TooLong : Result::Line;
        }
        if (line.size() < kMaxLineLength) {
            line.push_back(static_cast<char>(c));
        } else {
            tooLong = true;
        }
    }
    if (tooLong) {
        return Result::TooLong;
    }
    return line.empty() ? Result::End : Result::Line;
}

void serve(GomocupBrain& brain, std::istream& in, std::ostream& out) {
    LineReader reader(in);
    std::string line;
    for (LineReader::Result got = reader.next(line); got != LineReader::Result::End;
         got = reader.next(line)) {
        if (got == LineReader::Result::TooLong) {
            brain.refuseLongLine(out);
        } else if (!brain.handle(line, out)) {
            return;
        }
    }
}

}  // namespace gridora::omokcli

/*
 * Drives the command-line omok player as a game manager would, by sending text commands and
 * comparing the exact replies. Single commands go straight to the brain's handle(), while whole
 * byte streams go through serve(), which also splits them into lines. Since a brain keeps its
 * board between calls, several tests copy the board first and then require a refused or undone
 * command to leave the same cells. The last test plays whole matches between two settings and
 * checks that the tallies agree from both sides.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "apps/omok-cli/gomocup.h"
#include "apps/omok-cli/selfplay.h"

namespace gridora::omokcli {
namespace {

// Feeds the lines to a seeded level-8 brain and returns everything it wrote.
std::string session(GomocupBrain& brain, const std::vector<std::string>& lines) {
    std::ostringstream out;
    for (const std::string& line : lines) {
        // handle() returns false once the session is over. The marker makes that visible in the
        // compared text, and the lines after it are not sent.
        if (!brain.handle(line, out)) {
            out << "<end>\n";
            break;
        }
    }
    return out.str();
}

bool sameCells(const OmokBoard& a, const OmokBoard& b) {
    // Covers the stones and their window codes, but not the last move or the random stream, which
    // may differ between boards that compare equal.
    return std::memcmp(a.m_xy, b.m_xy, sizeof a.m_xy) == 0;
}

TEST(Gomocup, PlaysAGameAndAnswersTheBasicCommands) {
    GomocupBrain brain(8, 5L);
    // The fixed seed lets the replies be compared word for word. INFO is accepted without a reply,
    // and the second ABOUT gets none because END came first.
    EXPECT_EQ(session(brain, {"ABOUT", "START 15", "BEGIN", "TURN 8,8", "INFO timeout_turn 5000",
                              "RESTART", "TURN 0,0", "END", "ABOUT"}),
              "name=\"Gridora\", version=\"25\", author=\"Gridora\", country=\"KR\"\n"
              "OK\n"
              "7,7\n"
              "8,7\n"
              "OK\n"
              "7,7\n"
              "<end>\n");
    // Stone 1 went to the opponent who moved first after the restart.
    EXPECT_EQ(O_get_point(0, 0, brain.board()), 1);
    EXPECT_EQ(O_get_point(7, 7, brain.board()), 2);
}

TEST(Gomocup, RefusesWhatItCannotDoAndKeepsItsBoard) {
    GomocupBrain brain(8, 5L);
    // A game command before START and a START with a wrong size are both refused, and neither
    // leaves a game running.
    EXPECT_EQ(session(brain, {"TURN 1,1", "BEGIN", "START 20", "RECTSTART 15,20", "START x"}),
              "ERROR no game started, send START first\n"
              "ERROR no game started, send START first\n"
              "ERROR only the 15 x 15 board is supported\n"
              "ERROR only the 15 x 15 board is supported\n"
              "ERROR malformed START, expected a size\n");
    session(brain, {"START 15", "TURN 3,4"});
    const OmokBoard before = brain.board();
    // The brain's board holds two stones here, 3,4 and its reply. A sign or a 20-digit number
    // counts as malformed, while 15,0 parses and then fails the range check, hence the different
    // answers.
    const struct {
        const char* line;
        const char* answer;
    } cases[] = {
        {"TURN 3,4", "ERROR the cell is already taken\n"},
        {"TURN 15,0", "ERROR the move is off the 15 x 15 board\n"},
        {"TURN -1,2", "ERROR malformed TURN, expected x,y\n"},
        {"TURN 1", "ERROR malformed TURN, expected x,y\n"},
        {"TURN 1,2,3", "ERROR malformed TURN, expected x,y\n"},
        {"TURN 99999999999999999999,1", "ERROR malformed TURN, expected x,y\n"},
        {"BEGIN", "ERROR BEGIN needs an empty board\n"},
        {"TAKEBACK 9,9", "ERROR no stone to take back there\n"},
        {"INFO", "ERROR malformed INFO, expected a key and a value\n"},
        {"SWAP2BOARD", "UNKNOWN command SWAP2BOARD\n"},
        {"hello world", "UNKNOWN command hello\n"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.line);
        EXPECT_EQ(session(brain, {tc.line}), tc.answer);
        // Since no refusal may change the board, all cases can run one after another on the same
        // brain.
        EXPECT_TRUE(sameCells(before, brain.board()));
    }
}

TEST(Gomocup, BoardSetsAPositionOrRefusesItWhole) {
    GomocupBrain brain(8, 5L);
    session(brain, {"START 15", "TURN 0,0"});
    const OmokBoard before = brain.board();
    // In order: an unknown third field, a cell given twice, a cell off the board, a missing field,
    // and two stones for one side with none for the other. In most of them a valid stone comes
    // first, so a brain that placed stones while reading would be caught.
    const std::vector<std::vector<std::string>> bad = {
        {"BOARD", "7,7,1", "7,8,3", "DONE"},  {"BOARD", "7,7,1", "7,7,2", "DONE"},
        {"BOARD", "7,7,1", "15,1,2", "DONE"}, {"BOARD", "7,7", "DONE"},
        {"BOARD", "7,7,1", "8,8,1", "DONE"},
    };
    for (const auto& lines : bad) {
        SCOPED_TRACE(lines[2]);
        const std::string answer = session(brain, lines);
        EXPECT_EQ(answer.rfind("ERROR ", 0), 0u) << answer;
        EXPECT_TRUE(sameCells(before, brain.board()));
    }
    // Four in a row of its own (field 1) with the opponent to have moved as often: it wins.
    EXPECT_EQ(session(brain, {"BOARD", "3,7,1", "4,7,1", "5,7,1", "6,7,1", "0,0,2", "0,2,2",
                              "0,4,2", "0,6,2", "DONE"}),
              "7,7\n");
    EXPECT_TRUE(O_is_end(brain.board()));
    EXPECT_EQ(O_get_point(7, 7, brain.board()), 1);
    EXPECT_EQ(O_get_point(0, 0, brain.board()), 2);
}

TEST(Gomocup, TakebackRemovesStonesAndKeepsTheRest) {
    GomocupBrain brain(8, 5L);
    session(brain, {"START 15", "TURN 3,3"});
    const OmokBoard before = brain.board();
    const std::string reply = session(brain, {"TURN 10,10"});
    ASSERT_EQ(O_get_point(10, 10, brain.board()), 1);
    // The reply ends in a newline, which is cut off to get the brain's own move. Its stone is
    // taken back first, then the opponent's, which leaves the position from before the turn.
    EXPECT_EQ(session(brain, {"TAKEBACK " + reply.substr(0, reply.size() - 1), "TAKEBACK 10,10"}),
              "OK\nOK\n");
    EXPECT_TRUE(sameCells(before, brain.board()));
}

// Everything serve() answers to the input.
std::string served(const std::string& input) {
    GomocupBrain brain(8, 5L);
    std::istringstream in(input);
    std::ostringstream out;
    serve(brain, in, out);
    return out.str();
}

// A manager may end lines with CR, LF or CRLF, and no byte it sends comes back as anything a
// manager could take for a line end, a move or a terminal control.
TEST(Gomocup, LineEndsAndEchoesCannotForgeAnswers) {
    const std::string about =
        "name=\"Gridora\", version=\"25\", author=\"Gridora\", country=\"KR\"\n";
    // The control-byte input states its length of 13 because it contains a zero byte that would
    // otherwise end the string. Each unprintable byte comes back as a question mark, and the tab
    // ends the command word, so Z is not echoed. An echoed word is cut at 64 characters. An
    // overlong line inside BOARD drops the whole block with one error, so the DONE after it gets
    // no answer.
    const struct {
        std::string name;
        std::string input;
        std::string answers;
    } cases[] = {
        {"CR, CRLF and LF", "START 15\rBEGIN\r\nTURN 8,8\n", "OK\n7,7\n8,7\n"},
        {"a CR inside a command", "X\r7,7\n", "UNKNOWN command X\nUNKNOWN command 7,7\n"},
        {"control bytes", std::string("A\0B\x1b[2J\x7f\xc3\xa9\tZ\n", 13),
         "UNKNOWN command A?B?[2J???\n"},
        {"a blank line from CR CR", "ABOUT\r\rABOUT", about + about},
        {"the longest line", std::string(kMaxLineLength, 'A') + "\nABOUT\n",
         "UNKNOWN command " + std::string(64, 'A') + "\n" + about},
        {"one byte longer", std::string(kMaxLineLength + 1, 'A') + "\rABOUT\n",
         "ERROR line longer than 65536 bytes\n" + about},
        {"too long inside BOARD",
         "START 15\nBOARD\n" + std::string(kMaxLineLength + 1, '7') + "\nDONE\n",
         "OK\nERROR line longer than 65536 bytes\n"},
        {"END stops the session", "END\r\nABOUT\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(served(c.input), c.answers);
    }
}

// Hands out a line of `length` bytes without ever holding it, then "\nEND\n".
class LongLineSource : public std::streambuf {
public:
    explicit LongLineSource(std::size_t length) : left_(length) {}

protected:
    // Called when the buffer is used up. It refills chunk_ with up to 4096 bytes until left_
    // reaches 0, then supplies the tail once, and after that reports the end of input.
    int_type underflow() override {
        if (left_ > 0) {
            const std::size_t n = std::min(left_, sizeof chunk_);
            std::memset(chunk_, 'x', n);
            left_ -= n;
            setg(chunk_, chunk_, chunk_ + n);
        } else if (!ended_) {
            ended_ = true;
            std::memcpy(chunk_, "\nEND\n", 5);
            setg(chunk_, chunk_, chunk_ + 5);
        } else {
            return traits_type::eof();
        }
        // underflow must return the current character without consuming it; to_int_type keeps a
        // byte from being mistaken for the end-of-file value.
        return traits_type::to_int_type(*gptr());
    }

private:
    std::size_t left_;
    bool ended_ = false;
    char chunk_[4096];
};

TEST(Gomocup, AnOverlongLineIsNotHeldInMemory) {
    // The line is 64 MiB, 16384 full chunks, far above the limit of 65536 bytes.
    LongLineSource source(std::size_t{64} << 20);
    std::istream in(&source);
    LineReader reader(in);
    std::string line;
    EXPECT_EQ(reader.next(line), LineReader::Result::TooLong);
    // Twice the limit leaves room for a string that doubles its capacity as it grows, yet fails if
    // the reader stores the whole line.
    EXPECT_LE(line.capacity(), 2 * kMaxLineLength);
    // The reader must skip the rest of the long line up to its newline, or the next result would
    // be more of the same line instead of END.
    EXPECT_EQ(reader.next(line), LineReader::Result::Line);
    EXPECT_EQ(line, "END");
    EXPECT_EQ(reader.next(line), LineReader::Result::End);
}

TEST(SelfPlay, MatchesCountEveryGameFromBothSides) {
    const MatchResult ab = playMatch(2, 7, 20, 3);
    // Swapping the two sides must mirror the result exactly, so a game counted for the wrong side
    // shows up as a mismatch.
    const MatchResult ba = playMatch(7, 2, 20, 3);
    EXPECT_EQ(ab.wins + ab.losses + ab.draws, 20);
    EXPECT_EQ(ab.wins, ba.losses);
    EXPECT_EQ(ab.losses, ba.wins);
    EXPECT_EQ(ab.draws, ba.draws);
    EXPECT_LT(ab.wins, ab.losses);
}

}  // namespace
}  // namespace gridora::omokcli

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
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
        if (!brain.handle(line, out)) {
            out << "<end>\n";
            break;
        }
    }
    return out.str();
}

bool sameCells(const OmokBoard& a, const OmokBoard& b) {
    return std::memcmp(a.m_xy, b.m_xy, sizeof a.m_xy) == 0;
}

TEST(Gomocup, PlaysAGameAndAnswersTheBasicCommands) {
    GomocupBrain brain(8, 5L);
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
    EXPECT_EQ(session(brain, {"TURN 1,1", "BEGIN", "START 20", "RECTSTART 15,20", "START x"}),
              "ERROR no game started, send START first\n"
              "ERROR no game started, send START first\n"
              "ERROR only the 15 x 15 board is supported\n"
              "ERROR only the 15 x 15 board is supported\n"
              "ERROR malformed START, expected a size\n");
    session(brain, {"START 15", "TURN 3,4"});
    const OmokBoard before = brain.board();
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
        EXPECT_TRUE(sameCells(before, brain.board()));
    }
}

TEST(Gomocup, BoardSetsAPositionOrRefusesItWhole) {
    GomocupBrain brain(8, 5L);
    session(brain, {"START 15", "TURN 0,0"});
    const OmokBoard before = brain.board();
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
    EXPECT_EQ(session(brain, {"TAKEBACK " + reply.substr(0, reply.size() - 1), "TAKEBACK 10,10"}),
              "OK\nOK\n");
    EXPECT_TRUE(sameCells(before, brain.board()));
}

TEST(SelfPlay, MatchesCountEveryGameFromBothSides) {
    const MatchResult ab = playMatch(2, 7, 20, 3);
    const MatchResult ba = playMatch(7, 2, 20, 3);
    EXPECT_EQ(ab.wins + ab.losses + ab.draws, 20);
    EXPECT_EQ(ab.wins, ba.losses);
    EXPECT_EQ(ab.losses, ba.wins);
    EXPECT_EQ(ab.draws, ba.draws);
    EXPECT_LT(ab.wins, ab.losses);
}

}  // namespace
}  // namespace gridora::omokcli

#include "gridora/play/game_data.h"

#include <gtest/gtest.h>

namespace gridora {
namespace {

TEST(PlayerDataInfoTest, StartsEmptyAndCopiesTextsAndCounts) {
    PlayerDataInfo source;
    EXPECT_TRUE(source.name.empty());
    EXPECT_EQ(source.win + source.draw + source.lose, 0);
    source.realname = "Real";
    source.name = "Nick";
    source.id = "id1";
    source.parid = "p:1";
    source.country = "kr";
    source.win = 3;
    source.draw = 1;
    source.lose = 2;

    PlayerDataInfo copy;
    copy.setUserInfo(&source);
    copy.setUserInfo(nullptr);
    PlayerGameInfo game;
    game.stone = kStoneSecond;
    game.setUserInfo(&source);
    for (const auto& [realname, name, id, parid, country, win, draw, lose] :
         {std::tuple(copy.realname, copy.name, copy.id, copy.parid, copy.country, copy.win,
                     copy.draw, copy.lose),
          std::tuple(game.realname, game.name, game.id, game.parid, game.country, game.win,
                     game.draw, game.lose)}) {
        EXPECT_EQ(realname, "Real");
        EXPECT_EQ(name, "Nick");
        EXPECT_EQ(id, "id1");
        EXPECT_EQ(parid, "p:1");
        EXPECT_EQ(country, "kr");
        EXPECT_EQ(win, 3);
        EXPECT_EQ(draw, 1);
        EXPECT_EQ(lose, 2);
    }
    EXPECT_EQ(game.stone, kStoneSecond);  // the copy keeps the game's own fields
    game.reset();
    EXPECT_TRUE(game.name.empty());
    EXPECT_EQ(game.stone, kStoneFirst);
    EXPECT_FALSE(game.clockRunning);
}

TEST(MoveClockTest, OnlyTheSideToMoveSpendsTime) {
    PlayerGameInfo player;
    player.stone = kStoneFirst;
    player.resetGameTime(5.0F);
    EXPECT_TRUE(player.checkGameTime(kStoneSecond, 1000.0F));
    EXPECT_EQ(player.elapsed, 0.0F);
    EXPECT_FLOAT_EQ(player.getRemainTimePercent(kStoneSecond), 1.0F);

    EXPECT_TRUE(player.checkGameTime(kStoneFirst, 2.0F));
    EXPECT_FLOAT_EQ(player.getRemainTimePercent(kStoneFirst), 0.6F);
    EXPECT_TRUE(player.checkGameTime(kStoneFirst, 2.5F));
    EXPECT_FALSE(player.checkGameTime(kStoneFirst, 0.5F));  // exactly at the limit
    EXPECT_FALSE(player.clockRunning);
    EXPECT_EQ(player.elapsed, 0.0F);
    EXPECT_TRUE(player.checkGameTime(kStoneFirst, 10.0F));  // stopped: nothing more happens
    EXPECT_FLOAT_EQ(player.getRemainTimePercent(kStoneFirst), 1.0F);
}

TEST(MoveClockTest, OneLongFrameExpiresAtOnceAndZeroLimitShowsFull) {
    PlayerGameInfo player;
    player.resetGameTime(1.0F);
    EXPECT_FALSE(player.checkGameTime(kStoneFirst, 3.0F));
    EXPECT_EQ(player.elapsed, 0.0F);
    PlayerGameInfo noLimit;
    EXPECT_FLOAT_EQ(noLimit.getRemainTimePercent(kStoneFirst), 1.0F);
}

TEST(MoveTimeTest, SinglePlayerNoughtsAndCrossesTable) {
    const struct {
        int32_t points;
        float seconds;
    } cases[] = {{-5, 5.0F},  {0, 5.0F},   {2, 5.0F},      {3, 4.0F},  {4, 4.0F},  {5, 3.0F},
                 {7, 3.0F},   {8, 2.0F},   {11, 2.0F},     {12, 1.5F}, {16, 1.5F}, {17, 1.3F},
                 {22, 1.3F},  {23, 1.2F},  {30, 1.2F},     {31, 1.1F}, {50, 1.1F}, {51, 1.0F},
                 {500, 1.0F}, {501, 0.8F}, {1 << 30, 0.8F}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(P3_GameData::getSingleGameTime(c.points), c.seconds) << c.points;
    }
}

TEST(MoveTimeTest, ChangeTurnRestartsBothClocksWithTheModesTime) {
    const struct {
        const char* label;
        std::unique_ptr<GameData> record;
        float seconds;
    } cases[] = {
        {"omok single", std::make_unique<GameData>(PlayMode::Single), 50.0F},
        {"omok online", std::make_unique<GameData>(PlayMode::Online), 50.0F},
        {"3x3 two players", std::make_unique<P3_GameData>(PlayMode::TwoPlayer), 15.0F},
        {"3x3 single, 12 points",
         [] {
             auto record = std::make_unique<P3_GameData>(PlayMode::Single);
             record->points = 12;
             return record;
         }(),
         1.5F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.record->turn, 0);
        EXPECT_TRUE(c.record->changeTurn());
        EXPECT_EQ(c.record->turn, kStoneFirst);  // a fresh record's turn 0 becomes 1
        c.record->changeTurn();
        EXPECT_EQ(c.record->turn, kStoneSecond);
        for (const PlayerGameInfo* player : {c.record->my.get(), c.record->opp.get()}) {
            EXPECT_TRUE(player->clockRunning);
            EXPECT_FLOAT_EQ(player->limit, c.seconds);
            EXPECT_EQ(player->elapsed, 0.0F);
        }
    }
}

TEST(MoveTimeTest, TimeChangeIsFlaggedOnlyWhenItDiffers) {
    P3_GameData record(PlayMode::Single);
    EXPECT_EQ(record.checkChangeGameTimeData(5.0F), 0.0F);  // first game of a run
    EXPECT_FALSE(record.limitChanged);
    EXPECT_EQ(record.checkChangeGameTimeData(5.0F), 0.0F);
    EXPECT_FALSE(record.limitChanged);
    EXPECT_FLOAT_EQ(record.checkChangeGameTimeData(4.0F), 1.0F);
    EXPECT_TRUE(record.limitChanged);
    EXPECT_EQ(record.checkChangeGameTimeData(4.0F), 0.0F);
    EXPECT_FALSE(record.limitChanged);
    record.lastLimit = 0.0F;  // a lost game
    EXPECT_EQ(record.checkChangeGameTimeData(3.0F), 0.0F);
    EXPECT_FALSE(record.limitChanged);
}

TEST(GameRecordTest, StartAndEndFlags) {
    GameData record(PlayMode::Single);
    record.my->stone = kStoneSecond;
    record.opp->stone = kStoneFirst;
    record.turn = kStoneFirst;
    record.giveUp = record.myRetry = record.oppRetry = record.stopped = true;
    EXPECT_FALSE(record.gameStart());  // the computer moves first
    EXPECT_TRUE(record.playing);
    EXPECT_FALSE(record.stopped || record.giveUp || record.myRetry || record.oppRetry);
    record.turn = kStoneSecond;
    EXPECT_TRUE(record.gameStart());

    record.my->resetGameTime(50.0F);
    record.opp->resetGameTime(50.0F);
    record.myRetry = true;
    EXPECT_TRUE(record.gameEnd());  // the local side made the last move
    EXPECT_TRUE(record.ended && record.won && record.stopped);
    EXPECT_FALSE(record.playing || record.myRetry);
    EXPECT_FALSE(record.my->clockRunning || record.opp->clockRunning);

    record.draw = true;
    record.stateChanged = false;
    record.moveCount = 9;
    record.state = kStateResultShown;
    record.initGamedata();
    EXPECT_EQ(record.state, kStateNew);
    EXPECT_TRUE(record.stateChanged);
    EXPECT_EQ(record.moveCount, 0);
    EXPECT_FALSE(record.draw || record.playing || record.stopped);
    EXPECT_TRUE(record.ended && record.won);  // kept for choosing who starts
    EXPECT_EQ(record.turn, kStoneSecond);
}

TEST(GameRecordTest, OnlineAndTwoPlayerTurnsAndWinner) {
    GameData online(PlayMode::Online);
    online.my->stone = kStoneSecond;
    online.opp->stone = kStoneFirst;
    online.turn = kStoneFirst;
    EXPECT_FALSE(online.isMyturn());
    EXPECT_TRUE(online.gameStart());  // only a single-player computer start returns false
    EXPECT_FALSE(online.gameEnd());

    P3_GameData local(PlayMode::TwoPlayer);
    local.my->stone = kStoneFirst;
    local.opp->stone = kStoneSecond;
    for (int32_t turn : {kStoneFirst, kStoneSecond}) {
        local.turn = turn;
        EXPECT_TRUE(local.isMyturn());
        EXPECT_EQ(local.gameEnd(), turn == kStoneFirst);  // the first player moved last
    }
}

}  // namespace
}  // namespace gridora

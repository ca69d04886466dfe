/*
 * Feeds JSON texts to a PlayerRecords object and checks what it changes in the player and save
 * data it was built on, and what it sends to the host. Host events enter through onSetData(),
 * where "setdatacom" selects the action; messages from the other player enter through onMessage(),
 * where "command" does. A merged cloud record can only raise local save values, goes through the
 * save hook when something rose, and is answered with the resulting record.
 */
#include "gridora/app/player_records.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gridora/app/player_data_info.h"
#include "gridora/app/save_data.h"
#include "gridora/host/host_calls.h"
#include "gridora/server/var_list.h"
#include "gridora/testing/recording_host.h"
#include "gridora/util/json_text.h"

namespace gridora {
namespace {

class PlayerRecordsTest : public ::testing::Test {
protected:
    // The backend is shared by the host calls, so it is installed before each test and taken out
    // again in TearDown().
    void SetUp() override {
        host::installBackend(recorder);
        vars.setSVR_VAR_Country("kr");
    }
    void TearDown() override { host::installBackend(nullptr); }

    // The commands sent to the host, parsed.
    std::vector<Json::Value> commands() const {
        std::vector<Json::Value> sent = recorder->gameServiceCommands();
        for (const Json::Value& command : sent) {
            EXPECT_TRUE(command.isObject()) << "every command is a JSON object";
        }
        return sent;
    }

    // The record inside the one "changejavadata" command sent.
    SaveData cloudCopySent() const {
        const auto sent = commands();
        EXPECT_EQ(sent.size(), 1U);
        SaveData copy;
        // A value-returning function cannot use ASSERT, so this guard keeps sent[0] from being
        // read when nothing was sent.
        if (sent.size() == 1) {
            EXPECT_EQ(json::stringMember(sent[0], "command"), "changejavadata");
            EXPECT_TRUE(copy.setfromJsonString(json::stringMember(sent[0], "value")));
        }
        return copy;
    }

    static std::string checkSaveData(const std::string& record) {
        Json::Value event;
        event["setdatacom"] = "checksavedata";
        event["value"] = record;
        return json::styled(event);
    }

    std::shared_ptr<host::RecordingHost> recorder = std::make_shared<host::RecordingHost>();
    PlayerDataInfo me;
    PlayerDataInfo opp;
    SaveData save;
    VarList vars;
    // The hook reads this at call time, so a test may set it after records is built.
    bool cloudReset = false;
    int saves = 0;
    PlayerRecords records{me, opp, save, vars,
                          PlayerRecords::Hooks{[this] { return cloudReset; }, [this] { ++saves; }}};
};

TEST_F(PlayerRecordsTest, CloudRecordRaisesLocalValuesAndIsAnswered) {
    save.setWin(3);
    save.setLose(4);
    me.win = 3;
    records.onSetData(checkSaveData(
        R"({"m_win":5,"m_draw":0,"m_lose":2,"s_score":0,"s_3score":0,"s_wincnt":0,"s_clrlv":-1})"));
    EXPECT_EQ(save.getWin(), 5);
    EXPECT_EQ(save.getLose(), 4);  // never lowered
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(me.win, 5);
    // me.lose started at 0: the merged record is copied into the player, not just the raised
    // value.
    EXPECT_EQ(me.lose, 4);
    EXPECT_EQ(cloudCopySent().getWin(), 5);
}

TEST_F(PlayerRecordsTest, ResetCloudRecordIsNotMergedButStillAnswered) {
    cloudReset = true;
    save.setWin(3);
    records.onSetData(checkSaveData(R"({"m_win":5})"));
    EXPECT_EQ(save.getWin(), 3);
    EXPECT_EQ(saves, 0);
    // The answer carries the local 3, since the cloud's 5 was left out.
    EXPECT_EQ(cloudCopySent().getWin(), 3);
}

TEST_F(PlayerRecordsTest, NothingRaisedMeansNoSave) {
    save.setWin(9);
    records.mergeCloudRecord(R"({"m_win":2})");  // clear level 0 from a missing key rises
    EXPECT_EQ(save.getSingleClearLv(), 0);
    EXPECT_EQ(saves, 1);
    recorder->clearCalls();
    saves = 0;
    // 2 is below the stored 9 and -1 below the 0 left by the first merge, so nothing rises; the
    // answer is sent all the same.
    records.mergeCloudRecord(R"({"m_win":2,"s_clrlv":-1})");
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(commands().size(), 1U);
}

TEST_F(PlayerRecordsTest, UnreadableCloudRecordIsDroppedWithoutAnswer) {
    // Four ways to fail: record text that does not parse, valid JSON that is no object, a value
    // that is not a string, and an event that is not JSON.
    const std::vector<std::string> events{
        checkSaveData("{broken"),
        checkSaveData("[]"),
        R"({"setdatacom":"checksavedata","value":{"m_win":5}})",  // not a text
        "not json",
    };
    for (const std::string& event : events) {
        records.onSetData(event);
    }
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(save.getWin(), 0);
}

TEST_F(PlayerRecordsTest, OpponentReportedAnswersWithOwnRecord) {
    me.win = 7;
    me.lose = 2;
    records.onSetData(R"({"setdatacom":"SetOpp","name":"Rival"})");
    EXPECT_EQ(opp.name, "Rival");
    const auto sent = commands();
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(json::stringMember(sent[0], "command"), "sendmessage");
    const std::string text = json::stringMember(sent[0], "ret_msg");
    EXPECT_EQ(text,
              "{\n   \"command\" : \"sendsavedata\",\n   \"country\" : \"kr\",\n"
              "   \"lose\" : 2,\n   \"ver\" : 2,\n   \"win\" : 7\n}\n");
}

TEST_F(PlayerRecordsTest, LocalPlayerFromTheRoomAndCountryFromTheServerVariables) {
    records.onSetData(
        R"({"setdatacom":"setmy","name":"Me","realname":"Real Me","id":"g1","parid":"p1"})");
    EXPECT_EQ(me.name, "Me");
    EXPECT_EQ(me.realname, "Real Me");
    EXPECT_EQ(me.id, "g1");
    EXPECT_EQ(me.parid, "p1");
    // The event has no country; "kr" comes from the variables set in SetUp().
    EXPECT_EQ(me.country, "kr");
    records.onSetData(R"({"setdatacom":"gamestart"})");  // the scenes' business
    EXPECT_TRUE(commands().empty());
}

TEST_F(PlayerRecordsTest, OpponentRecordFromPeerMessages) {
    opp.name = "Rival";
    records.onMessage(R"({"command":"SENDMYDATA","name":"ignored","realname":"R","id":"i",
                          "parid":"p"})");
    EXPECT_EQ(opp.name, "Rival");
    EXPECT_EQ(opp.realname, "R");
    EXPECT_EQ(opp.id, "i");
    EXPECT_EQ(opp.parid, "p");
    // Both start at 9 so that the message's 4 and the 0 for the missing "lose" both show as
    // overwritten.
    opp.win = opp.lose = 9;
    records.onMessage(R"({"command":"sendsavedata","win":4,"ver":2,"country":"jp"})");
    EXPECT_EQ(opp.win, 4);
    EXPECT_EQ(opp.lose, 0);  // missing
    // Broken text and an unknown command leave the record as it was.
    records.onMessage("{not json");
    records.onMessage(R"({"command":"ping"})");
    EXPECT_EQ(opp.win, 4);
}

}  // namespace
}  // namespace gridora

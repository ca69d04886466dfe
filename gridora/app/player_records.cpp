#include "gridora/app/player_records.h"

#include <cstddef>

#include "gridora/app/player_data_info.h"
#include "gridora/app/save_data.h"
#include "gridora/host/host_calls.h"
#include "gridora/server/var_list.h"
#include "gridora/util/json_text.h"
#include "gridora/util/ztutils.h"

namespace gridora {

namespace {

using ztutils::iequals;

}  // namespace

PlayerRecords::PlayerRecords(PlayerDataInfo& me, PlayerDataInfo& opp, SaveData& save,
                             const VarList& vars, Hooks hooks)
    : me_(me), opp_(opp), save_(save), vars_(vars), hooks_(std::move(hooks)) {}

void PlayerRecords::onMessage(std::string_view text) {
    Json::Value message;
    if (!json::parse(text, message)) {
        return;
    }
    const std::string command = json::stringMember(message, "command");
    if (iequals(command, "sendmydata")) {
        // The opponent's name comes with "setopp"; this one is not kept.
        opp_.realname = json::stringMember(message, "realname");
        opp_.id = json::stringMember(message, "id");
        opp_.parid = json::stringMember(message, "parid");
    } else if (iequals(command, "sendsavedata")) {
        opp_.win = json::intMember(message, "win");
        opp_.lose = json::intMember(message, "lose");
    }
}

void PlayerRecords::onSetData(std::string_view text) {
    Json::Value event;
    if (!json::parse(text, event)) {
        return;
    }
    const std::string name = json::stringMember(event, "setdatacom");
    if (iequals(name, "setopp")) {
        opp_.name = json::stringMember(event, "name");
        sendMyWinLose();
    } else if (iequals(name, "setmy")) {
        me_.realname = json::stringMember(event, "realname");
        me_.name = json::stringMember(event, "name");
        me_.id = json::stringMember(event, "id");
        me_.parid = json::stringMember(event, "parid");
        me_.country = vars_.getSVR_VAR_Country();
    } else if (iequals(name, "checksavedata")) {
        mergeCloudRecord(json::stringMember(event, "value"));
    }
}

void PlayerRecords::sendMyWinLose() {
    lastSent_ = SentRecord{me_.win, me_.lose};
    Json::Value record;
    record["command"] = "sendsavedata";
    record["win"] = me_.win;
    record["lose"] = me_.lose;
    record["ver"] = kPeerProtocolVersion;
    record["country"] = vars_.getSVR_VAR_Country();
    Json::Value command;
    command["command"] = "sendmessage";
    command["ret_msg"] = json::styled(record);
    ztPlayGameMessage(command);
}

void PlayerRecords::setMyWinLose() const {
    Json::Value command;
    command["command"] = "changejavadata";
    command["value"] = save_.toJsonStr();
    ztPlayGameMessage(command);
}

void PlayerRecords::mergeCloudRecord(std::string_view recordText) {
    SaveData cloud;
    if (!cloud.setfromJsonString(recordText)) {
        return;
    }
    const bool cloudReset = hooks_.cloudReset && hooks_.cloudReset();
    SaveData::Values local = save_.values();
    const SaveData::Values remote = cloud.values();
    bool raised = false;
    for (std::size_t i = 0; i < local.size(); ++i) {
        if (!cloudReset && remote[i] > local[i]) {
            local[i] = remote[i];
            raised = true;
        }
    }
    if (raised) {
        save_.setValues(local);
        if (hooks_.saveRecord) {
            hooks_.saveRecord();
        }
        me_.win = save_.getWin();
        me_.draw = save_.getDraw();
        me_.lose = save_.getLose();
    }
    setMyWinLose();
}

}  // namespace gridora

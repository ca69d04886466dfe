#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace gridora {

class PlayerDataInfo;
class SaveData;
class VarList;

// The application manager's own part of the game-service traffic: the local and the remote
// player's records from room events and peer messages, and the cloud copy of the save data.
// Settings and the save file stay with the manager, reached through the hooks.
class PlayerRecords {
public:
    // The peer-protocol version this build speaks in "sendsavedata".
    static constexpr int32_t kPeerProtocolVersion = 2;

    struct Hooks {
        std::function<bool()> cloudReset;  // the clorest setting: skip cloud merges
        std::function<void()> saveRecord;  // write the save file
    };

    PlayerRecords(PlayerDataInfo& me, PlayerDataInfo& opp, SaveData& save, const VarList& vars,
                  Hooks hooks);

    // A peer message: "sendmydata" and "sendsavedata" fill the opponent's record.
    void onMessage(std::string_view text);
    // A room event: "setopp", "setmy" and "checksavedata".
    void onSetData(std::string_view text);

    // What the last "sendsavedata" told the other device: both devices decide who moves first
    // from the numbers they exchanged, whatever the local record did since.
    struct SentRecord {
        int32_t win = 0;
        int32_t lose = 0;
    };

    // Sends the local online record to the other device ("sendsavedata").
    void sendMyWinLose();
    // None before the first "sendsavedata" of this run.
    std::optional<SentRecord> lastSentRecord() const { return lastSent_; }
    // Sends the save record to the host as its cloud copy ("changejavadata").
    void setMyWinLose() const;

    // Raises each local value to the cloud record's where that is greater (unless the cloud
    // record was reset), saving when something rose, and always answers with the local record.
    // Nothing happens for a text that is not a record.
    void mergeCloudRecord(std::string_view recordText);

private:
    PlayerDataInfo& me_;
    PlayerDataInfo& opp_;
    SaveData& save_;
    const VarList& vars_;
    Hooks hooks_;
    std::optional<SentRecord> lastSent_;
};

}  // namespace gridora

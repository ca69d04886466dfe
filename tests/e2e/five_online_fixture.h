#pragma once

// The online mode's scene with the test host standing in for the game service: the test plays
// the other device, its messages delivered as the host delivers them, and reads what the scene
// sends it.

#include <string>
#include <vector>

#include "gridora/play/peer_protocol.h"
#include "gridora/testing/recording_host.h"
#include "tests/e2e/five_fixture.h"

namespace gridora::e2e {

class FiveOnlineFixture : public FiveFixture {
protected:
    void startMatch(int32_t doubleThree, bool firstMove = true) {
        app().myInfo.realname = "Local Player";
        app().myInfo.country = "KR";
        app().myInfo.win = 5;
        app().myInfo.lose = 2;
        app().oppInfo.name = "Rival";
        app().oppInfo.country = "JP";
        app().oppInfo.win = 3;
        app().oppInfo.lose = 4;
        start({.mode = 2, .firstMove = firstMove, .doubleThree = doubleThree});
    }

    // The start handshake as the other device answers it.
    void handshake() {
        if (game().my->stone == kStoneFirst) {
            fromPeer(R"({"command": "msg_main_init_ack"})");
        } else {
            fromPeer(R"({"command": "msg_main_init", "first": 0})");
        }
        untilPlaying();
    }

    // One game-service answer as the host hands it over, and the pump that brings it.
    void deliver(const std::string& command, const std::string& payload) {
        host::RecordingHost::deliverAnswer(command, payload);
        driver_->advance(0.05F);
    }
    void fromPeer(const std::string& message) { deliver("onmessage", message); }
    void roomEvent(const std::string& name) {
        deliver("onsetdata", R"({"setdatacom": ")" + name + R"("})");
    }

    // The other device's turn messages of the game being played.
    static std::string move(int row, int column, int turn, int gameIndex = 0) {
        return R"({"command": "msg_main_trunend", "x": )" + std::to_string(column) + R"(, "y": )" +
               std::to_string(row) + R"(, "n": )" + std::to_string(turn) + R"(, "game": )" +
               std::to_string(gameIndex) + "}";
    }
    static std::string timeOver(int turn, int gameIndex = 0) {
        return R"({"command": "msg_main_timeover", "n": )" + std::to_string(turn) +
               R"(, "game": )" + std::to_string(gameIndex) + "}";
    }
    static std::string gameMessage(const char* command, int gameIndex = 0) {
        return std::string(R"({"command": ")") + command + R"(", "game": )" +
               std::to_string(gameIndex) + "}";
    }

    // The peer messages the scene sent, parsed, by their command.
    std::vector<Json::Value> sent(const std::string& command) const {
        std::vector<Json::Value> found;
        for (const Json::Value& relay : commands("sendmessage")) {
            Json::Value message;
            if (json::parse(json::stringMember(relay, "ret_msg"), message) &&
                json::stringMember(message, "command") == command) {
                found.push_back(message);
            }
        }
        return found;
    }

    // The turn number the next message of the other device carries: every turn so far.
    int turnsTaken() const {
        return static_cast<int>(sent("msg_main_trunend").size() +
                                sent("msg_main_timeover").size()) +
               peerTurns_;
    }
    // The other device moves, as the scene expects it.
    void peerMoves(int row, int column) {
        ASSERT_FALSE(myTurn());
        fromPeer(move(row, column, turnsTaken(), gameIndex_));
        ++peerTurns_;
    }

    void peerTimesOut() {
        ASSERT_FALSE(myTurn());
        fromPeer(timeOver(turnsTaken(), gameIndex_));
        ++peerTurns_;
    }

    std::string boardText() const {
        std::string text;
        for (int row = 14; row >= 0; --row) {
            for (int column = 0; column < 15; ++column) {
                text += ".XO"[O_get_point(row, column) % 3];
            }
            text += '\n';
        }
        return text;
    }

    int peerTurns_ = 0;
    int gameIndex_ = 0;
};

}  // namespace gridora::e2e

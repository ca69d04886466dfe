#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "apps/desktop/game_service/redis_connection.h"

// The desktop's game service on a Redis server: the host side of the game-service channel. It
// takes the library's commands (the JSON texts of ztPlayGameMessage), answers each at once, and
// delivers the service's later answers (sign-in, room events, peer messages, errors) to an
// outlet from its own threads, as the phone's shell hands them to NativeZtPlayGameMessageEnd.
//
// Two threads per service: one runs the commands and the heartbeat on its own connection, the
// other reads the session's notices and its stream of the match, so that a blocking read never
// holds up a command. A lost server ends the sign-in with an error answer; the game goes on
// offline.
namespace gridora::desktop::game_service {

struct GameServiceSettings {
    RedisAddress address;
    std::string playerName;
    // The profile id, asked for at each sign-in; an invalid one fails the sign-in.
    std::function<std::optional<std::string>()> profileId;
    // The name "googleinvite" invites; empty: the last opponent.
    std::string inviteName;
    // Signs in when the service starts, as the phone's service does when the game opens.
    bool signInAtStart = false;
    // How often a heartbeat runs; zero leaves heartbeats to beat(). The opponent counts as lost
    // when lostAfterBeats heartbeats in a row saw no beat of its own.
    std::chrono::milliseconds beatInterval{1000};
    int lostAfterBeats = 5;
    std::chrono::milliseconds connectTimeout{1000};
    std::chrono::milliseconds replyTimeout{2000};
    // How long a read waits for the match's messages (or out of a match, for the session's
    // notices) before it looks at the others: the invitations, and a match's notices.
    std::chrono::milliseconds inboxPoll{100};

    // How long a session, or a wait in a queue, holds without a heartbeat.
    std::chrono::milliseconds life() const;
};

struct GameServiceOutlets {
    // One answer of the channel (a styled JSON text); called from the service's threads.
    std::function<void(std::string)> answer;
    // A text for the player: leaderboards, achievements, invitations, problems.
    std::function<void(std::string)> show;
};

class GameService {
public:
    GameService(GameServiceSettings settings, GameServiceOutlets outlets);
    // Leaves the match (the opponent hears "oppout"), the queue and the session.
    ~GameService();
    GameService(const GameService&) = delete;
    GameService& operator=(const GameService&) = delete;

    // Takes one command text and returns the immediate answer: "ret_code" "0" when it was
    // taken, "1" for a text that is no command or when too many are waiting.
    std::string command(std::string_view text);
    // Runs one heartbeat (after the commands taken before it); done runs on the service's
    // thread after it.
    void beat(std::function<void()> done = {});

    struct Worker;

private:
    std::unique_ptr<Worker> worker_;
};

}  // namespace gridora::desktop::game_service

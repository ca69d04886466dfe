#pragma once

#include <json/json.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The answers a game service delivered, in order, and waits for the ones a test expects. The
// waits are bounded only to fail a broken test rather than hang it.
namespace gridora::desktop::game_service::testing {

struct Answer {
    std::string command;
    std::string code;
    std::string message;
    Json::Value payload;  // message parsed, when it is JSON

    // A room event of "onsetdata" with this "setdatacom".
    bool isRoomEvent(std::string_view name) const;
    // A peer message of "onmessage" with this "command".
    bool isPeerMessage(std::string_view name) const;
};

using AnswerTest = std::function<bool(const Answer&)>;
AnswerTest command(std::string command, std::string code = "");
AnswerTest roomEvent(std::string name);
AnswerTest peerMessage(std::string name);

inline constexpr std::chrono::seconds kPatience{20};

class AnswerLog {
public:
    void add(std::string_view text);
    // The log as a service outlet.
    std::function<void(std::string)> outlet();

    // The first answer that passes test and was not returned by an earlier wait; none after
    // patience.
    std::optional<Answer> waitFor(const AnswerTest& test,
                                  std::chrono::seconds patience = kPatience);
    std::vector<Answer> all() const;
    std::size_t count(const AnswerTest& test) const;

private:
    mutable std::mutex mutex_;
    std::condition_variable added_;
    std::vector<Answer> answers_;
    std::vector<bool> taken_;
};

// The texts a service showed the player.
class TextLog {
public:
    void add(std::string text);
    std::function<void(std::string)> outlet();
    // The first text not returned before that contains part; none after patience.
    std::optional<std::string> waitFor(std::string_view part,
                                       std::chrono::seconds patience = kPatience);

private:
    std::mutex mutex_;
    std::condition_variable added_;
    std::vector<std::string> texts_;
    std::size_t taken_ = 0;
};

}  // namespace gridora::desktop::game_service::testing

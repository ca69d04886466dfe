#pragma once

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "gridora/play/board_pointing.h"

// The messages two devices of an online match exchange through the game service, read and
// written without a scene: what each command is, the checks every outside value passes before
// it reaches the board or the screen, and the ping's quality.
namespace gridora::peer {

// Longer texts are no message of this program's: they are dropped before parsing.
inline constexpr std::size_t kMaxMessageBytes = 4096;
// Names the opponent's device reports, and the game service's error texts, are shown with at
// most this many characters.
inline constexpr std::size_t kMaxShownNameChars = 20;
inline constexpr std::size_t kMaxShownErrorChars = 200;

enum class Command {
    SendSaveData,
    SendMyData,
    Init,
    InitAck,
    TurnEnd,
    TurnEndAck,
    TimeOver,
    Pause,
    Resume,
    GiveUp,
    Retry,
    End,
    Ping,
    PingAck,
};

struct Message {
    Command command;
    Json::Value body;
};

// A message of the table (command names without regard to case); none for a text that is too
// long, not a JSON object or of an unknown command.
std::optional<Message> parse(std::string_view text);

// The message's text as it is sent: the styled writer's, "command" set to the command's name.
std::string text(Command command, Json::Value members = Json::Value(Json::objectValue));

// A member that is a JSON integer (not a fraction, not a text) in [0, limit); -1 otherwise.
int32_t countMember(const Json::Value& body, const char* key, int32_t limit = INT32_MAX);

// The cell of a move: "y" the row and "x" the column, both integers on a board of side cells.
std::optional<BoardCell> moveCell(const Json::Value& body, int side);

// The ping indicator's tile for an answer after ms milliseconds: 4 the best, 0 none.
int pingQuality(int64_t ms);

// A country code as the name of its flag picture: two ASCII letters (or "com", the computer),
// lower-cased; empty, for no flag, otherwise.
std::string flagCountry(std::string_view country);

// Outside text as the screen shows it: at most maxChars characters of valid UTF-8, control
// characters left out.
std::string shownText(std::string_view text, std::size_t maxChars);
inline std::string shownName(std::string_view name) {
    return shownText(name, kMaxShownNameChars);
}

}  // namespace gridora::peer

#include "gridora/play/peer_protocol.h"

#include <array>
#include <utility>

#include "gridora/util/json_text.h"
#include "gridora/util/ztutils.h"

namespace gridora::peer {

namespace {

struct Name {
    Command command;
    const char* text;
};

constexpr std::array<Name, 14> kNames{{
    {Command::SendSaveData, "sendsavedata"},
    {Command::SendMyData, "sendmydata"},
    {Command::Init, "msg_main_init"},
    {Command::InitAck, "msg_main_init_ack"},
    {Command::TurnEnd, "msg_main_trunend"},
    {Command::TurnEndAck, "msg_main_trunend_Ack"},
    {Command::TimeOver, "msg_main_timeover"},
    {Command::Pause, "msg_main_pause"},
    {Command::Resume, "msg_main_resume"},
    {Command::GiveUp, "msg_main_giveup"},
    {Command::Retry, "msg_main_retry"},
    {Command::End, "msg_main_end"},
    {Command::Ping, "ping"},
    {Command::PingAck, "pingack"},
}};

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The length of the UTF-8 sequence that starts with lead, 0 for a byte that starts none.
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

}  // namespace

std::optional<Message> parse(std::string_view text) {
    if (text.size() > kMaxMessageBytes) {
        return std::nullopt;
    }
    Json::Value body;
    if (!json::parse(text, body) || !body.isObject()) {
        return std::nullopt;
    }
    const std::string command = json::stringMember(body, "command");
    for (const Name& name : kNames) {
        if (ztutils::iequals(command, name.text)) {
            return Message{name.command, std::move(body)};
        }
    }
    return std::nullopt;
}

std::string text(Command command, Json::Value members) {
    for (const Name& name : kNames) {
        if (name.command == command) {
            members["command"] = name.text;
        }
    }
    return json::styled(members);
}

int32_t countMember(const Json::Value& body, const char* key, int32_t limit) {
    if (!body.isObject()) {
        return -1;
    }
    const Json::Value& member = body[key];
    if (member.type() != Json::intValue && member.type() != Json::uintValue) {
        return -1;
    }
    if (!member.isInt() || member.asInt() < 0 || member.asInt() >= limit) {
        return -1;
    }
    return member.asInt();
}

std::optional<BoardCell> moveCell(const Json::Value& body, int side) {
    const int32_t row = countMember(body, "y", side);
    const int32_t column = countMember(body, "x", side);
    if (row < 0 || column < 0) {
        return std::nullopt;
    }
    return BoardCell{row, column};
}

int pingQuality(int64_t ms) {
    if (ms <= 500) {
        return 4;  // a negative time (the clock was set back) counts as quick
    }
    if (ms <= 1000) {
        return 3;
    }
    if (ms <= 3000) {
        return 2;
    }
    if (ms <= 5000) {
        return 1;
    }
    return 0;
}

std::string flagCountry(std::string_view country) {
    if (ztutils::iequals(country, "com")) {
        return "com";
    }
    if (country.size() == 2 && isAsciiLetter(country[0]) && isAsciiLetter(country[1])) {
        return ztutils::toLower(country);
    }
    return {};
}

std::string shownText(std::string_view name, std::size_t maxChars) {
    std::string shown;
    std::size_t characters = 0;
    std::size_t i = 0;
    while (i < name.size() && characters < maxChars) {
        const auto lead = static_cast<unsigned char>(name[i]);
        const std::size_t length = sequenceLength(lead);
        bool valid = length > 0 && i + length <= name.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            valid = isContinuation(static_cast<unsigned char>(name[i + k]));
        }
        if (!valid) {
            ++i;
            continue;
        }
        if (length > 1 || (lead >= 0x20 && lead != 0x7F)) {
            shown.append(name.substr(i, length));
            ++characters;
        }
        i += length;
    }
    return shown;
}

}  // namespace gridora::peer

/*
 * Turns the frames exchanged by a game and the gateway into one-line JSON and back, and holds the
 * helpers around them: a frame-rate budget, address parsing and channel answers. Both parsers go
 * through objectOf, which checks size, syntax and "op", then read the members that op names with
 * readString and readCount; whatever does not fit ends as an empty optional. The frameText
 * overloads write the same member names the parsers read, so a member added on one side has to be
 * added on the other.
 */
#include "apps/gateway/wire/wire.h"

#include <json/json.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

#include "gridora/util/json_text.h"

namespace gridora::gateway::wire {

namespace {

// Read in both directions: refusalName looks up the text for a value and parseServerFrame the
// value for a text. A new Refusal needs a row here and a larger array size, or it is sent as
// "malformed".
constexpr std::array<std::pair<Refusal, std::string_view>, 8> kRefusals = {{
    {Refusal::BadDevice, "bad-device"},
    {Refusal::BadToken, "bad-token"},
    {Refusal::NotSignedIn, "not-signed-in"},
    {Refusal::Malformed, "malformed"},
    {Refusal::TooLarge, "too-large"},
    {Refusal::TooFast, "too-fast"},
    {Refusal::TooBusy, "too-busy"},
    {Refusal::TooManyConnections, "too-many-connections"},
}};

// Frames are read often and by machines: one line, no indentation.
std::string compact(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

Json::Value opObject(std::string_view op) {
    Json::Value object(Json::objectValue);
    object["op"] = std::string(op);
    return object;
}

// Well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF): the JSON
// writer passes nothing else through unchanged.
bool isUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence's length, 0 meaning that it cannot start one: 0x80 to
        // 0xbf are continuation bytes, 0xc0 and 0xc1 could only begin overlong forms, and 0xf5
        // upwards would pass U+10FFFF.
        const std::size_t length = lead < 0x80   ? 1
                                   : lead < 0xc2 ? 0
                                   : lead < 0xe0 ? 2
                                   : lead < 0xf0 ? 3
                                   : lead < 0xf5 ? 4
                                                 : 0;
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        // The shift keeps just the lead byte's payload bits. For E2 82 AC the length is 3 and the
        // mask 0x0f, so code starts at 2, becomes 0x82 with the second byte and 0x20AC with the
        // third.
        uint32_t code = length == 1 ? lead : lead & (0x7f >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3f);
        }
        // Indexed by length, the smallest code point that needs that many bytes. E0 80 80 has a
        // valid shape but decodes to 0, below 0x800, and is refused as overlong.
        constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) {
            return false;
        }
        i += length;
    }
    return true;
}

// A member that must be a string of UTF-8 when it is there; absent reads as empty.
bool readString(const Json::Value& object, const char* key, std::string& out) {
    // find() gives a null pointer for an absent key, so absence and an explicit JSON null take the
    // same path. Callers that require a member must test for the empty string themselves.
    const Json::Value* member = object.find(key, key + std::char_traits<char>::length(key));
    if (member == nullptr || member->isNull()) {
        out.clear();
        return true;
    }
    if (!member->isString()) {
        return false;
    }
    out = member->asString();
    return isUtf8(out);
}

// A member that must be a whole number from 0 when it is there; absent reads as 0.
bool readCount(const Json::Value& object, const char* key, uint64_t& out) {
    const Json::Value* member = object.find(key, key + std::char_traits<char>::length(key));
    if (member == nullptr || member->isNull()) {
        out = 0;
        return true;
    }
    // Negative numbers, fractions and numbers written as strings are refused here, so asUInt64
    // below cannot meet a value it is unable to convert.
    if (!member->isUInt64() || !member->isIntegral()) {
        return false;
    }
    out = member->asUInt64();
    return true;
}

std::optional<Json::Value> objectOf(std::string_view text, std::string& op) {
    Json::Value object;
    // The size is tested first, so an oversized text never reaches the JSON parser. An object
    // without "op" passes with op empty, and then matches no branch in either parser.
    if (text.size() > kMaxFrameBytes || !json::parse(text, object) || !object.isObject() ||
        !readString(object, "op", op)) {
        return std::nullopt;
    }
    return object;
}

}  // namespace

FrameBudget::FrameBudget(double rate, double burst) : rate_(rate), burst_(burst), tokens_(burst) {}

// Moves last_ to now on each call and adds the share for the time passed; fractions stay in
// tokens_, so frequent calls lose nothing. The cap at burst_ keeps a long silence from saving up
// more than one burst.
void FrameBudget::refill() {
    const Clock::time_point now = Clock::now();
    const std::chrono::duration<double> passed = now - last_;
    last_ = now;
    tokens_ = std::min(burst_, tokens_ + passed.count() * rate_);
}

// The budget starts full. With a rate of 20 and a burst of 40, 40 calls in a row succeed, and
// after that about one succeeds every 50 ms. A refused call costs no tokens.
bool FrameBudget::take() {
    refill();
    if (tokens_ < 1) {
        return false;
    }
    tokens_ -= 1;
    return true;
}

// Works from the tokens as the last take() left them, without refilling, so it is meant to be
// asked right after a refusal. With 0.25 tokens left and a rate of 20, 0.75 / 20 gives 37.5 ms.
// The rate is a divisor and has to be above zero.
FrameBudget::Clock::duration FrameBudget::untilNext() const {
    const double missing = std::max(0.0, 1.0 - tokens_);
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(missing / rate_));
}

std::optional<HostPort> parseHostPort(std::string_view text, int lowestPort) {
    HostPort address;
    std::string_view host;
    std::string_view port;
    if (text.starts_with('[')) {
        // In "[::1]:8080" the "]:" is found at 4, so the host is the three characters from 1,
        // "::1", and the port starts at 6.
        const auto close = text.find("]:");
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
    } else {
        const auto colon = text.rfind(':');
        if (colon == std::string_view::npos) {
            return std::nullopt;
        }
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (host.find(':') != std::string_view::npos) {
            return std::nullopt;  // a bare IPv6 address needs its brackets
        }
    }
    // from_chars stops at the first character that is no digit, so "80x" parses as 80 and only the
    // comparison of end with the text's end refuses it. A number too large for an int comes back
    // as an error, and 70000 fails the upper limit.
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), address.port);
    if (host.empty() || host.find_first_of("/?#@[] ") != std::string_view::npos || port.empty() ||
        error != std::errc() || end != port.data() + port.size() || address.port < lowestPort ||
        address.port > 65535) {
        return std::nullopt;
    }
    address.host = std::string(host);
    return address;
}

bool isToken(std::string_view text) {
    auto lowerHex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
    // Upper-case digits are refused, so a given value has just one accepted spelling.
    return text.size() == 32 && std::ranges::all_of(text, lowerHex);
}

std::string channelAnswer(std::string_view command, std::string_view code,
                          std::string_view message) {
    Json::Value answer(Json::objectValue);
    answer["command"] = std::string(command);
    answer["ret_code"] = std::string(code);
    answer["ret_msg"] = std::string(message);
    return json::styled(answer);
}

std::string roomEventAnswer(std::string_view name) {
    Json::Value event(Json::objectValue);
    event["setdatacom"] = std::string(name);
    // The event is serialized first and travels as a string inside "ret_msg", so a reader has to
    // parse JSON twice to reach the name.
    return channelAnswer("onsetdata", "0", json::styled(event));
}

std::string_view refusalName(Refusal refusal) {
    for (const auto& [value, name] : kRefusals) {
        if (value == refusal) {
            return name;
        }
    }
    return "malformed";
}

std::string frameText(const ClientFrame& frame) {
    Json::Value object;
    if (const auto* hello = std::get_if<Hello>(&frame)) {
        object = opObject("hello");
        object["device"] = hello->device;
        object["key"] = hello->key;
        object["name"] = hello->name;
        object["invite"] = hello->invite;
    } else if (const auto* resume = std::get_if<Resume>(&frame)) {
        object = opObject("resume");
        object["token"] = resume->token;
        object["name"] = resume->name;
        object["invite"] = resume->invite;
        object["match"] = resume->match;
        object["seen"] = resume->seen;
    } else {
        const Command& command = std::get<Command>(frame);
        object = opObject("command");
        object["text"] = command.text;
        // An unnumbered command leaves "seq" out, and readCount turns the absent member back into
        // 0.
        if (command.seq != 0) {
            object["seq"] = Json::UInt64(command.seq);
        }
    }
    return compact(object);
}

// A known op with a bad member leaves its branch without returning and reaches the same empty
// result as an unknown op.
std::optional<ClientFrame> parseClientFrame(std::string_view text) {
    std::string op;
    const std::optional<Json::Value> object = objectOf(text, op);
    if (!object) {
        return std::nullopt;
    }
    if (op == "hello") {
        Hello hello;
        // The reads come before the isToken checks because those look at what the reads stored. A
        // missing device or key reads as empty and fails there, while name and invite may be
        // absent.
        if (readString(*object, "device", hello.device) && readString(*object, "key", hello.key) &&
            readString(*object, "name", hello.name) &&
            readString(*object, "invite", hello.invite) && isToken(hello.device) &&
            isToken(hello.key)) {
            return hello;
        }
    } else if (op == "resume") {
        Resume resume;
        // Only the token is required, and only to be non-empty; its content is not examined here.
        // An absent match or seen is accepted as empty.
        if (readString(*object, "token", resume.token) &&
            readString(*object, "name", resume.name) &&
            readString(*object, "invite", resume.invite) &&
            readString(*object, "match", resume.match) &&
            readString(*object, "seen", resume.seen) && !resume.token.empty()) {
            return resume;
        }
    } else if (op == "command") {
        Command command;
        if (readString(*object, "text", command.text) && readCount(*object, "seq", command.seq) &&
            !command.text.empty()) {
            return command;
        }
    }
    return std::nullopt;
}

std::string frameText(const ServerFrame& frame) {
    Json::Value object;
    if (const auto* welcome = std::get_if<Welcome>(&frame)) {
        object = opObject("welcome");
        object["token"] = welcome->token;
        object["resumed"] = welcome->resumed;
        object["taken"] = Json::UInt64(welcome->taken);
    } else if (const auto* answer = std::get_if<Answer>(&frame)) {
        object = opObject("answer");
        object["text"] = answer->text;
        // Match and entry are written together or not at all, with entry deciding; an answer
        // without an entry goes out as text alone.
        if (!answer->entry.empty()) {
            object["match"] = answer->match;
            object["entry"] = answer->entry;
        }
    } else if (const auto* show = std::get_if<Show>(&frame)) {
        object = opObject("show");
        object["text"] = show->text;
    } else if (const auto* taken = std::get_if<Taken>(&frame)) {
        object = opObject("taken");
        object["seq"] = Json::UInt64(taken->seq);
    } else {
        object = opObject("refused");
        object["reason"] = std::string(refusalName(std::get<Refused>(frame).reason));
    }
    return compact(object);
}

std::optional<ServerFrame> parseServerFrame(std::string_view text) {
    std::string op;
    const std::optional<Json::Value> object = objectOf(text, op);
    if (!object) {
        return std::nullopt;
    }
    if (op == "welcome") {
        Welcome welcome;
        // On a const object, operator[] yields a null value for an absent member and inserts
        // nothing. A missing "resumed" therefore reads as false, while a number or a string there
        // rejects the frame.
        const Json::Value& resumed = (*object)["resumed"];
        if (readString(*object, "token", welcome.token) && !welcome.token.empty() &&
            (resumed.isNull() || resumed.isBool()) && readCount(*object, "taken", welcome.taken)) {
            welcome.resumed = resumed.isBool() && resumed.asBool();
            return welcome;
        }
    } else if (op == "answer") {
        Answer answer;
        if (readString(*object, "text", answer.text) &&
            readString(*object, "match", answer.match) &&
            readString(*object, "entry", answer.entry)) {
            return answer;
        }
    } else if (op == "show") {
        Show show;
        if (readString(*object, "text", show.text)) {
            return show;
        }
    } else if (op == "taken") {
        Taken taken;
        if (readCount(*object, "seq", taken.seq)) {
            return taken;
        }
    } else if (op == "refused") {
        std::string reason;
        if (readString(*object, "reason", reason)) {
            for (const auto& [value, name] : kRefusals) {
                if (name == reason) {
                    return Refused{value};
                }
            }
            // A reason that is not in the table still counts as a refusal, so the reader learns
            // that the connection was turned down even when it does not know the word.
            return Refused{Refusal::Malformed};
        }
    }
    return std::nullopt;
}

}  // namespace gridora::gateway::wire

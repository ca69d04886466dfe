// The frames of the wire protocol and the pushes between gateways: what is written reads back
// the same, and whatever else comes in is refused as a whole.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/gateway/server/session_token.h"
#include "apps/gateway/store/pushes.h"
#include "apps/gateway/wire/wire.h"

namespace gridora::gateway {
namespace {

// Two different values of the same valid form, so that a reader which swaps neighbouring fields is
// noticed.
const std::string kId = "0123456789abcdef0123456789abcdef";
const std::string kKey = "fedcba9876543210fedcba9876543210";

// Compares the frame's text before and after parsing, which covers all written fields without an
// equality operator on the frames. The samples include quotes and line breaks that need escaping,
// and the largest 64-bit sequence number, which a detour through a double would change.
TEST(WireFrames, ReadBackAsWritten) {
    const wire::ClientFrame clientFrames[] = {
        wire::Hello{kId, kKey, "ann \"the\" first", "bob"},
        wire::Resume{"a.token", "ann", "", "17", "1700000000000-3"},
        wire::Command{R"({"command": "startmatch"})", 0},
        wire::Command{R"({"command": "leavematch"})", 18446744073709551615ULL},
    };
    for (const wire::ClientFrame& frame : clientFrames) {
        const std::optional<wire::ClientFrame> read =
            wire::parseClientFrame(wire::frameText(frame));
        ASSERT_TRUE(read);
        EXPECT_EQ(wire::frameText(*read), wire::frameText(frame));
    }
    const wire::ServerFrame serverFrames[] = {
        wire::Welcome{"a.token", true, 41},    wire::Taken{42},
        wire::Answer{"{\n}", "17", "1-1"},     wire::Show{"Leaderboards\n1. ann"},
        wire::Refused{wire::Refusal::TooFast},
    };
    for (const wire::ServerFrame& frame : serverFrames) {
        const std::optional<wire::ServerFrame> read =
            wire::parseServerFrame(wire::frameText(frame));
        ASSERT_TRUE(read);
        EXPECT_EQ(wire::frameText(*read), wire::frameText(frame));
    }
}

// Each text breaks one thing: no object, a missing or wrongly typed field, an id of the wrong
// form, an unknown op, or a sequence number that is negative, fractional or quoted. The last is
// well formed but longer than a frame may be, as its text alone has kMaxFrameBytes characters.
TEST(WireFrames, AnythingElseIsNoFrame) {
    const std::string texts[] = {
        "",
        "[]",
        R"({"op": 1})",
        R"({"op": "hello", "device": "short", "key": ")" + kKey + R"("})",
        R"({"op": "hello", "device": ")" + kId + R"(", "key": ")" + kKey + R"(", "name": 5})",
        R"({"op": "resume"})",
        R"({"op": "command", "text": ""})",
        R"({"op": "command", "text": {"command": "x"}})",
        R"({"op": "command", "text": "{}", "seq": -1})",
        R"({"op": "command", "text": "{}", "seq": 1.5})",
        R"({"op": "command", "text": "{}", "seq": "1"})",
        R"({"op": "shout"})",
        R"({"op": "command", "text": ")" + std::string(wire::kMaxFrameBytes, 'x') + R"("})",
    };
    for (const std::string& text : texts) {
        EXPECT_FALSE(wire::parseClientFrame(text)) << text;
    }
    // The server's frames are checked as strictly: an empty token and a resumed that is not a
    // boolean are both refused.
    EXPECT_FALSE(wire::parseServerFrame(R"({"op": "welcome", "token": ""})"));
    EXPECT_FALSE(wire::parseServerFrame(R"({"op": "welcome", "token": "t", "resumed": "yes"})"));
}

// The samples leave out different fields, and a notice appears both with and without its body, so
// the text has to tell an absent field from a present one.
TEST(Pushes, ReadBackAsWrittenAndRefuseWhatIsNone) {
    const Push pushes[] = {
        {Push::Kind::Relay, kId, kKey, "42", "1700000000000-0", R"({"command" : "ping"})"},
        {Push::Kind::Out, kId, kKey, "42", {}, {}},
        {Push::Kind::Notice, kId, kKey, {}, {}, {}},
        {Push::Kind::Notice, kId, kKey, {}, {}, R"({"id":"7","an":"ann smith"})"},
        {Push::Kind::Invitation, kId, {}, {}, {}, {}},
        {Push::Kind::TakenOver, kId, kKey, {}, {}, {}},
    };
    for (const Push& push : pushes) {
        const std::optional<Push> read = parsePush(pushText(push));
        ASSERT_TRUE(read) << pushText(push);
        EXPECT_EQ(pushText(*read), pushText(push));
    }
    // The words are joined with single spaces below, so an empty last word stands for a trailing
    // space. The entry starting with NOTHEX keeps the full 32 characters, so its length alone
    // cannot be what gets it refused.
    const std::vector<std::vector<std::string>> notPushes = {
        {""},
        {"x", kId},
        {"o", kId, kKey},
        {"o", kId, kKey, "0"},
        {"o", kId, kKey, "4", ""},
        {"n", kId, kKey, ""},
        {"m", kId, kKey, "42", "notanid", "body"},
        {"m", kId, kKey, "42", "1700000000000-0"},
        {"i", "NOTHEX" + kId.substr(6)},
    };
    for (const std::vector<std::string>& words : notPushes) {
        std::string text = words.front();
        for (std::size_t i = 1; i < words.size(); ++i) {
            text += ' ';
            text += words[i];
        }
        EXPECT_FALSE(parsePush(text)) << text;
    }
}

TEST(SessionTokens, AreCheckedAgainstTheirSecretAndTime) {
    const auto now = std::chrono::system_clock::now();
    // The expiry is given in whole seconds since the epoch, one hour ahead; the two-hour check
    // further down therefore lies well past it.
    const int64_t later = std::chrono::duration_cast<std::chrono::seconds>(
                              (now + std::chrono::hours(1)).time_since_epoch())
                              .count();
    const std::optional<TokenSigner> signer = TokenSigner::withSecret(std::string(32, 's'));
    ASSERT_TRUE(signer);
    // The bound is exact: 32 characters make a signer, 31 do not.
    EXPECT_FALSE(TokenSigner::withSecret(std::string(31, 's'))) << "too short a secret";
    const std::string token = signer->sign({kId, kKey, later});
    const std::optional<TokenClaims> claims = signer->verify(token, now);
    ASSERT_TRUE(claims);
    EXPECT_EQ(claims->player, kId);
    EXPECT_EQ(claims->session, kKey);
    EXPECT_FALSE(signer->verify(token, now + std::chrono::hours(2))) << "expired";
    // The same token and time with another secret of valid length, so only the signature can make
    // the difference.
    EXPECT_FALSE(TokenSigner::withSecret(std::string(32, 't'))->verify(token, now));
    // Here signature and time are both right, yet the claims are refused because the player is not
    // an id. A valid signature alone is not enough.
    EXPECT_FALSE(signer->verify(signer->sign({"not an id", kKey, later}), now));
}

}  // namespace
}  // namespace gridora::gateway

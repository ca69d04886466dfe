/*
 * Checks the texts that the gateway's Redis store is addressed with: server addresses, the ids
 * allowed into keys, the keys built from them, and player names. Most tests are tables of an input
 * and its expected result, with the refused forms next to the accepted ones.
 */
#include "apps/gateway/store/service_keys.h"

#include <gtest/gtest.h>

#include "apps/gateway/store/player_names.h"
#include "apps/gateway/store/redis_connection.h"

namespace gridora::gateway {
namespace {

// Without a port 6379 is taken, and an IPv6 host needs brackets so that its colons are not read as
// the port's. Ports 0 and 65536 lie just outside the valid range.
TEST(RedisAddress, ReadsHostAndPort) {
    struct Case {
        const char* text;
        std::optional<std::pair<std::string, int>> address;
    };
    const Case cases[] = {
        {"127.0.0.1:7000", std::pair<std::string, int>("127.0.0.1", 7000)},
        {"redis.local", std::pair<std::string, int>("redis.local", 6379)},
        {"[::1]:6380", std::pair<std::string, int>("::1", 6380)},
        {"[::1]", std::pair<std::string, int>("::1", 6379)},
        {"", std::nullopt},
        {":6379", std::nullopt},
        {"host:", std::nullopt},
        {"host:0", std::nullopt},
        {"host:65536", std::nullopt},
        {"host:12ab", std::nullopt},
        {"::1:6379", std::nullopt},
        {"[::1]6379", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<RedisAddress> parsed = RedisAddress::parse(c.text);
        // Stops here on a mismatch, since the lines below read both values.
        ASSERT_EQ(parsed.has_value(), c.address.has_value()) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->host, c.address->first) << c.text;
            EXPECT_EQ(parsed->port, c.address->second) << c.text;
        }
    }
    EXPECT_EQ((RedisAddress{"::1", 7000, "", ""}).text(), "[::1]:7000");
}

TEST(ServiceKeys, OnlyCheckedIdsBecomeKeys) {
    // A token is 32 lowercase hexadecimal digits. The refused ones differ in one respect each:
    // capitals, a brace at the right length, and half the length.
    EXPECT_TRUE(keys::isToken("0123456789abcdef0123456789abcdef"));
    EXPECT_FALSE(keys::isToken("0123456789ABCDEF0123456789abcdef"));
    EXPECT_FALSE(keys::isToken("0123456789abcdef0123456789abcde}"));
    EXPECT_FALSE(keys::isToken("0123456789abcdef"));
    EXPECT_TRUE(keys::isMatchId("42"));
    EXPECT_FALSE(keys::isMatchId("042"));
    EXPECT_FALSE(keys::isMatchId("4}2"));
    // Nineteen digits are refused although each of them is a digit.
    EXPECT_FALSE(keys::isMatchId("1234567890123456789"));
    EXPECT_TRUE(keys::isEntryId("1700000000000-0"));
    EXPECT_FALSE(keys::isEntryId("1700000000000"));
    EXPECT_FALSE(keys::isEntryId("-0"));
    // Redis Cluster picks the slot by the part in braces alone, so keys with the same tag lie
    // together. A brace inside an id would end the tag early.
    EXPECT_EQ(keys::player("ab", "inbox"), "gridora:{p:ab}:inbox");
    EXPECT_EQ(keys::match("7", "stream"), "gridora:{m:7}:stream");
    EXPECT_EQ(keys::queue("33"), "gridora:{mm}:queue:33");
    // A name can never close the tag: it is spelled in hexadecimal.
    EXPECT_EQ(keys::playerName("a}"), "gridora:{n:617d}");
}

TEST(PlayerNames, AreCleanShortTextsThatNeverComeOutEmpty) {
    struct Case {
        std::string name;
        std::string clean;
    };
    const Case cases[] = {
        {"ann", "ann"},
        {"  ann  ", "ann"},
        {"a\nb\tc\x7f", "abc"},
        {"\xff\xfe", "Player"},
        {"", "Player"},
        {std::string(40, 'x'), std::string(32, 'x')},
        // Cut before a character that would not fit whole.
        {std::string(31, 'x') + "\xed\x95\x9c", std::string(31, 'x')},
        {"\xed\x95\x9c\xea\xb8\x80", "\xed\x95\x9c\xea\xb8\x80"},
    };
    // Names are cut at 32 bytes, not characters: 31 letters and a character of three bytes would
    // make 34, so that character is left out whole. When nothing usable remains, the name becomes
    // Player.
    for (const Case& c : cases) {
        EXPECT_EQ(cleanPlayerName(c.name), c.clean) << c.name;
    }
}

}  // namespace
}  // namespace gridora::gateway

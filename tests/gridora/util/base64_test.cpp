#include <gtest/gtest.h>

#include <random>
#include <string>

#include "gridora/util/base64.h"

using gridora::base64_decode;
using gridora::base64_encode;

TEST(Base64, EncodesGroupsAndPadding) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},        {"a", "YQ=="},        {"ab", "YWI="},
        {"abc", "YWJj"}, {"abcd", "YWJjZA=="}, {"\xff\xfe\xfd", "//79"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(base64_encode(plain), encoded) << plain;
        EXPECT_EQ(base64_decode(encoded), plain) << encoded;
    }
}

TEST(Base64, DecodingStopsAtPaddingOrForeignCharacter) {
    const std::pair<std::string, std::string> cases[] = {
        {"YWI=", "ab"},
        {"YWJj\nZGVm", "abc"},               // line break ends the text
        {"YWJjZGVmZ2hp*aGlq", "abcdefghi"},  // stop inside the fast 8-character path
        {"YWJjZG\0Vm", "abcd"},
        {"YWJjZ", "abc"},  // a single leftover character gives nothing
        {"YWJjZGU", "abcde"},
        {"=YWJj", ""},
        {"YQ==YWJj", "a"},  // nothing after the first "=" counts
        {"!!!!", ""},
    };
    for (const auto& [encoded, plain] : cases) {
        EXPECT_EQ(base64_decode(encoded), plain) << encoded;
    }
    EXPECT_EQ(base64_decode(std::string("YWJjZG\0Vm", 9)), "abcd");
}

TEST(Base64, RoundTripsEveryLengthAndByte) {
    std::mt19937 random(7);
    for (std::size_t length = 0; length <= 300; ++length) {
        std::string bytes(length, '\0');
        for (auto& byte : bytes) {
            byte = static_cast<char>(random());
        }
        const std::string encoded = base64_encode(bytes);
        ASSERT_EQ(encoded.size(), (length + 2) / 3 * 4);
        ASSERT_EQ(base64_decode(encoded), bytes) << "length " << length;
    }
}

namespace {

// The decoding rule spelled out one character at a time.
std::string referenceDecode(const std::string& text) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        const auto value = alphabet.find(c);
        if (c == '\0' || value == std::string::npos) {
            break;
        }
        bits = (bits << 6) | static_cast<uint32_t>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<char>(bits >> count));
        }
    }
    return bytes;
}

}  // namespace

// Mostly alphabet text with now and then a character that ends it, including bytes that equal
// an alphabet character with the top bit set, at every offset of the wide decoding steps.
TEST(Base64, DecodingMatchesTheRuleWhereverTheTextStops) {
    std::mt19937 random(3);
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    static constexpr char kStops[] = "=\n \r-_.*@[`{:\x80\xc1\xe1\xb0\xab\xaf\xff";
    const std::string stops(kStops, sizeof kStops);  // the NUL too
    for (int round = 0; round < 3000; ++round) {
        std::string text(random() % 80, 'A');
        for (auto& c : text) {
            c = random() % 40 == 0 ? stops[random() % stops.size()] : alphabet[random() % 64];
        }
        ASSERT_EQ(base64_decode(text), referenceDecode(text)) << text;
    }
}

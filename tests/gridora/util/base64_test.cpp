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

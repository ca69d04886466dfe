#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gridora/util/ztutils.h"

namespace zt = gridora::ztutils;

TEST(ZtutilsText, ClarifyNumberGroupsThousands) {
    const std::pair<int64_t, const char*> cases[] = {
        {0, "0"},
        {100, "100"},
        {999, "999"},
        {1000, "1,000"},
        {1234, "1,234"},
        {1234567, "1,234,567"},
        {-1000, "-1,000"},
        {-12, "-12"},
        {INT64_MAX, "9,223,372,036,854,775,807"},
        {INT64_MIN, "-9,223,372,036,854,775,808"},
    };
    for (const auto& [value, text] : cases) {
        char out[zt::kClarifyNumberSize];
        EXPECT_STREQ(zt::clarify_number(value, out), text);
        EXPECT_EQ(zt::clarify_number(value), text);
    }
}

TEST(ZtutilsText, CaseHelpersTouchOnlyAsciiLetters) {
    EXPECT_TRUE(zt::iequals("sendMyData", "SENDMYDATA"));
    EXPECT_FALSE(zt::iequals("abc", "abcd"));
    EXPECT_FALSE(zt::iequals("a[", "A{"));  // '[' is not 'Z' + 1 lower-cased
    EXPECT_FALSE(zt::iequals("\xc3\x80", "\xc3\xa0"));
    EXPECT_TRUE(zt::iequals("", ""));

    EXPECT_TRUE(zt::istartsWith("ko_KR.UTF-8", "KO"));
    EXPECT_TRUE(zt::istartsWith("en", ""));
    EXPECT_FALSE(zt::istartsWith("k", "ko"));
    EXPECT_FALSE(zt::istartsWith("\xc3\x80x", "\xc3\xa0"));
    EXPECT_TRUE(zt::iendsWith("icon.PNG", ".png"));
    EXPECT_FALSE(zt::iendsWith("g", ".png"));
    EXPECT_TRUE(zt::hasWebScheme("HTTPS://example.org"));
    EXPECT_TRUE(zt::hasWebScheme("http://"));
    EXPECT_FALSE(zt::hasWebScheme("javascript:alert(1)"));
    EXPECT_FALSE(zt::hasWebScheme(" http://example.org"));

    const std::string id = zt::randomHexDigits(32);
    EXPECT_EQ(id.size(), 32U);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    zt::fixStartSeed(7);
    EXPECT_NE(zt::randomHexDigits(32), id) << "not from the seeded generators";
    zt::fixStartSeed(std::nullopt);
    EXPECT_EQ(zt::toLower("KR Gb-\xc3\x80"), "kr gb-\xc3\x80");
    EXPECT_EQ(zt::toUpper("kr Gb-\xc3\xa0"), "KR GB-\xc3\xa0");
    EXPECT_EQ(zt::toUpper("`az{"), "`AZ{");  // the neighbours of 'a' and 'z' stay
    EXPECT_EQ(zt::toLower("@AZ["), "@az[");

    char text[] = "Hello, WORLD \xc3\x80!";
    EXPECT_EQ(zt::xstrlor(text), sizeof text - 1);
    EXPECT_STREQ(text, "hello, world \xc3\x80!");
    EXPECT_EQ(zt::xstrlor(nullptr), 0u);
}

TEST(ZtutilsText, ReplaceStringCases) {
    struct Case {
        std::string text, from, to, expected;
    };
    // Replacements that contain the searched text must still terminate.
    const Case cases[] = {
        {"a|b|c", "|", "\n", "a\nb\nc"}, {"a|b", "|", "[|]", "a[|]b"}, {"||", "|", "||", "||||"},
        {"aaa", "aa", "b", "ba"},        {"abc", "", "x", "abc"},      {"abc", "z", "x", "abc"},
        {"abcabc", "abc", "", ""},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        zt::ReplaceString(text, c.from, c.to);
        EXPECT_EQ(text, c.expected) << c.text << " / " << c.from;
    }
}

TEST(ZtutilsText, SplitDropsEmptyPieces) {
    using Pieces = std::vector<std::string>;
    EXPECT_EQ(zt::split("a,,b", ","), (Pieces{"a", "b"}));
    EXPECT_EQ(zt::split(",a;b,;c,", ",;"), (Pieces{"a", "b", "c"}));
    EXPECT_EQ(zt::split(",,,", ","), Pieces{});
    EXPECT_EQ(zt::split("", ","), Pieces{});
    EXPECT_EQ(zt::split("abc", ""), (Pieces{"abc"}));
}

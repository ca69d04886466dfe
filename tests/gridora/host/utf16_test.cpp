#include "gridora/host/utf16.h"

#include <gtest/gtest.h>

namespace gridora::host {
namespace {

TEST(Utf16Test, WellFormedTextRoundTrips) {
    const struct {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"", u""},
        {"Wait for other players.", u"Wait for other players."},
        {"\xed\x99\x8d\xea\xb8\xb8\xeb\x8f\x99", u"\ud64d\uae38\ub3d9"},  // Korean
        {"a\xf0\x9f\x98\x80z", u"a\U0001F600z"},                          // beyond the BMP
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},             // NUL kept
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16);
        EXPECT_EQ(utf16ToUtf8(c.utf16), c.utf8);
    }
}

TEST(Utf16Test, MalformedInputBecomesReplacementCharacters) {
    EXPECT_EQ(utf8ToUtf16("a\xff"
                          "b"),
              u"a\ufffdb");
    EXPECT_EQ(utf8ToUtf16("\xe0\x80\x80"), u"\ufffd");  // overlong
    EXPECT_EQ(utf8ToUtf16("\xed\xa0\x80"), u"\ufffd");  // encoded surrogate
    EXPECT_EQ(utf8ToUtf16("\xf0\x9f\x98"), u"\ufffd");  // cut short
    EXPECT_EQ(utf8ToUtf16("\xc3"
                          "A"),
              u"\ufffdA");  // the next character survives
    EXPECT_EQ(utf16ToUtf8(std::u16string(1, u'\xd800')), "\xef\xbf\xbd");
    EXPECT_EQ(utf16ToUtf8(u"\xdc00x"), "\xef\xbf\xbdx");
}

}  // namespace
}  // namespace gridora::host

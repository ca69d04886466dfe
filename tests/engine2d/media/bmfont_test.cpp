#include "engine2d/media/BMFont.h"

#include <gtest/gtest.h>

namespace engine2d {
namespace {

constexpr const char* kFont =
    "info face=\"Num Bold\" size=32 bold=1 italic=0 charset=\"\" unicode=1 padding=0,0,0,0\r\n"
    "common lineHeight=36 base=29 scaleW=256 scaleH=128 pages=1 packed=0\r\n"
    "page id=0 file=\"num_1.png\"\r\n"
    "chars count=3\r\n"
    "char id=48 x=0 y=0 width=20 height=30 xoffset=1 yoffset=2 xadvance=22 page=0 chnl=15\r\n"
    "char id=43   x=20 y=0 width=18 height=18 xoffset=0 yoffset=8 xadvance=19 page=0 chnl=15\r\n"
    "char id=46 x=40 y=0 width=8 height=8 xoffset=-1 yoffset=24 xadvance=9 page=0 chnl=15\r\n"
    "kernings count=1\r\n"
    "kerning first=43 second=48 amount=-2\r\n";

TEST(BMFont, ReadsMetricsPagesGlyphsAndKerning) {
    BMFont font = BMFont::parse(kFont);
    ASSERT_FALSE(font.empty());
    EXPECT_EQ(font.lineHeight, 36);
    EXPECT_EQ(font.base, 29);
    EXPECT_EQ(font.pages, std::vector<std::string>{"num_1.png"});
    ASSERT_EQ(font.glyphs.size(), 3u);
    const BMFont::Glyph& zero = font.glyphs.at(U'0');
    EXPECT_EQ(zero.width, 20);
    EXPECT_EQ(zero.height, 30);
    EXPECT_EQ(zero.xOffset, 1);
    EXPECT_EQ(zero.yOffset, 2);
    EXPECT_EQ(zero.xAdvance, 22);
    EXPECT_EQ(font.glyphs.at(U'+').x, 20);
    EXPECT_EQ(font.glyphs.at(U'.').xOffset, -1);
    EXPECT_EQ(font.kerning(U'+', U'0'), -2);
    EXPECT_EQ(font.kerning(U'0', U'+'), 0);
}

TEST(BMFont, BadLinesAreDroppedAndAnUnusableFontIsEmpty) {
    std::string font = std::string(kFont) +
                       "char id=49 x=-5 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n"
                       "char id=50 x=0 y=0 width=99999999 height=1 xoffset=0 yoffset=0 xadvance=1\n"
                       "char id=51 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1 page=3\n"
                       "char id=52 x=1 y=2\n"
                       "char id=abc x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n";
    EXPECT_EQ(BMFont::parse(font).glyphs.size(), 3u);

    const char* unusable[] = {
        "",
        "garbage\n\n\n",
        "common lineHeight=36 base=29\nchar id=48 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 "
        "xadvance=1\n",  // no page
        "common lineHeight=36\npage id=0 file=\"../../etc/passwd\"\nchar id=48 x=0 y=0 width=1 "
        "height=1 xoffset=0 yoffset=0 xadvance=1\n",  // a page outside the font's folder
        "page id=0 file=\"a.png\"\nchar id=48 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 "
        "xadvance=1\n",  // no line height
    };
    for (const char* text : unusable) {
        EXPECT_TRUE(BMFont::parse(text).empty()) << text;
    }
}

}  // namespace
}  // namespace engine2d

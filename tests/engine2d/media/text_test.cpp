#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include "engine2d/base/Utf8.h"
#include "engine2d/media/SystemFonts.h"
#include "engine2d/media/TextRenderer.h"

namespace engine2d {
namespace {

struct Sample {
    const char* language;
    const char* text;
    Script script;
};

// Words from the game's text tables in the languages whose scripts need their own fonts.
const Sample kSamples[] = {
    {"ko", "\xEB\x8B\xA4\xEC\x8B\x9C \xED\x95\x98\xEA\xB8\xB0 1", Script::Hangul},
    {"ja", "\xE3\x82\x82\xE3\x81\x86\xE4\xB8\x80\xE5\xBA\xA6", Script::Kana},
    {"zh_CN", "\xE5\x86\x8D\xE6\x9D\xA5\xE4\xB8\x80\xE6\xAC\xA1", Script::Han},
    {"zh_TW", "\xE5\x86\x8D\xE4\xBE\x86\xE4\xB8\x80\xE6\xAC\xA1", Script::Han},
    {"th", "\xE0\xB9\x80\xE0\xB8\xA5\xE0\xB9\x88\xE0\xB8\x99\xE0\xB8\xAD\xE0\xB8\xB5\xE0\xB8\x81 2",
     Script::Thai},
    {"hi",
     "\xE0\xA4\xAB\xE0\xA4\xBF\xE0\xA4\xB0 "
     "\xE0\xA4\x96\xE0\xA5\x87\xE0\xA4\xB2\xE0\xA5\x87\xE0\xA4\x82",
     Script::Devanagari},
    {"vi", "Ch\xC6\xA1i l\xE1\xBA\xA1i", Script::Latin},
    {"ru",
     "\xD0\xA1\xD1\x8B\xD0\xB3\xD1\x80\xD0\xB0\xD1\x82\xD1\x8C "
     "\xD1\x81\xD0\xBD\xD0\xBE\xD0\xB2\xD0\xB0",
     Script::Cyrillic},
};

TextStyle style(float width = 0, TextHAlignment align = TextHAlignment::Left,
                const std::string& language = {}) {
    TextStyle s;
    s.fontSize = 20;
    s.width = width;
    s.align = align;
    s.language = language;
    return s;
}

int inkColumns(const Image& image) {
    int count = 0;
    for (int x = 0; x < image.width; ++x) {
        for (int y = 0; y < image.height; ++y) {
            if ((image.pixel(x, y) & 0xff) > 128) {
                ++count;
                break;
            }
        }
    }
    return count;
}

int firstInkColumn(const Image& image) {
    for (int x = 0; x < image.width; ++x) {
        for (int y = 0; y < image.height; ++y) {
            if ((image.pixel(x, y) & 0xff) > 128) {
                return x;
            }
        }
    }
    return -1;
}

TEST(SystemFonts, EveryCharacterOfEachLanguageHasAnInstalledGlyph) {
    ASSERT_EQ(TTF_Init(), 0);
    for (const Sample& s : kSamples) {
        SCOPED_TRACE(s.language);
        std::vector<char32_t> text = decodeUtf8(s.text);
        EXPECT_EQ(scriptOf(text.front()), s.script);
        FontFace face = SystemFonts::shared().faceFor(s.script, s.language, "");
        ASSERT_FALSE(face.path.empty());
        TTF_Font* font = TTF_OpenFontIndex(face.path.c_str(), 20, face.index);
        ASSERT_NE(font, nullptr) << face.path;
        for (char32_t c : text) {
            if (scriptOf(c) != Script::Common && !isCombining(c)) {
                EXPECT_TRUE(TTF_GlyphIsProvided32(font, c))
                    << std::hex << static_cast<uint32_t>(c) << " " << face.path;
            }
        }
        TTF_CloseFont(font);
    }
    TTF_Quit();
}

TEST(SystemFonts, SharedHanCharactersTakeTheFormsOfTheTextsLanguage) {
    SystemFonts& fonts = SystemFonts::shared();
    FontFace simplified = fonts.faceFor(Script::Han, "zh_CN", "");
    FontFace traditional = fonts.faceFor(Script::Han, "zh-Hant", "");
    FontFace japanese = fonts.faceFor(Script::Han, "ja_JP", "");
    FontFace korean = fonts.faceFor(Script::Han, "ko", "");
    EXPECT_FALSE(simplified == traditional);
    EXPECT_FALSE(simplified == japanese);
    EXPECT_FALSE(japanese == korean);
    EXPECT_EQ(fonts.faceFor(Script::Han, "", ""), simplified);
}

TEST(SystemFonts, DecodingReplacesBrokenSequences) {
    EXPECT_EQ(decodeUtf8("a\xC3\xA9\xF0\x9F\x98\x80"),
              (std::vector<char32_t>{U'a', 0xE9, 0x1F600}));
    const char* broken[] = {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF8\x88\x80\x80\x80", "\x80"};
    for (const char* text : broken) {
        std::vector<char32_t> decoded = decodeUtf8(text);
        ASSERT_FALSE(decoded.empty());
        EXPECT_EQ(decoded.front(), 0xFFFDu) << text;
    }
    std::vector<char32_t> round = decodeUtf8("x\xED\x95\x9C\xF0\x9F\x98\x80");
    EXPECT_EQ(encodeUtf8(round, 0, round.size()), "x\xED\x95\x9C\xF0\x9F\x98\x80");
}

TEST(TextRenderer, DrawsEveryLanguageWithInk) {
    for (const Sample& s : kSamples) {
        SCOPED_TRACE(s.language);
        Image image =
            TextRenderer::shared().render(s.text, style(0, TextHAlignment::Left, s.language));
        ASSERT_FALSE(image.empty());
        EXPECT_GT(inkColumns(image), image.width / 3);
        EXPECT_LT(image.height, 60);  // one line
    }
}

TEST(TextRenderer, WrapsAtTheWidthAndBreaksLines) {
    TextRenderer& text = TextRenderer::shared();
    Image one = text.render("one two three", style());
    Image wrapped = text.render("one two three four five six seven", style(100));
    Image broken = text.render("one\ntwo", style());
    Image thai = text.render(std::string(kSamples[4].text) + kSamples[4].text + kSamples[4].text,
                             style(80, TextHAlignment::Left, "th"));
    EXPECT_EQ(wrapped.width, 100);
    EXPECT_GE(wrapped.height, 3 * one.height);
    EXPECT_EQ(broken.height, 2 * one.height);
    EXPECT_GT(thai.height, one.height);  // no spaces, still wrapped
    Image cut = text.render("a unbreakablewordwiderthanthewholeline b", style(80));
    EXPECT_GE(cut.height, 4 * one.height);  // "a", the word in at least two pieces, "b"
    EXPECT_EQ(text.render("", style()).height, one.height);
}

TEST(TextRenderer, AlignsLinesWithinTheWidth) {
    TextRenderer& text = TextRenderer::shared();
    int left = firstInkColumn(text.render("Hi", style(200)));
    int center = firstInkColumn(text.render("Hi", style(200, TextHAlignment::Center)));
    int right = firstInkColumn(text.render("Hi", style(200, TextHAlignment::Right)));
    EXPECT_LT(left, 5);
    EXPECT_NEAR(center, 90, 10);
    EXPECT_GT(right, 170);
}

}  // namespace
}  // namespace engine2d

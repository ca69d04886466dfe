#include "engine2d/scene/Label.h"

#include "tests/engine2d/scene/SceneFixture.h"

namespace engine2d {
namespace {

class LabelTest : public testing_support::SceneFixture {
protected:
    // Digits 0 and 1 and "+", 10 pixels apart, on one page; lines 20 high, glyphs 2 below the top.
    void writeNumberFont() {
        writePicture("fonts/num_1.png", 64, 32, 0xffffffff);
        dir.write("fonts/num_1.fnt",
                  "info face=\"num\" size=16\n"
                  "common lineHeight=20 base=16 scaleW=64 scaleH=32 pages=1\n"
                  "page id=0 file=\"num_1.png\"\n"
                  "char id=48 x=0 y=0 width=8 height=14 xoffset=1 yoffset=2 xadvance=10 page=0\n"
                  "char id=49 x=8 y=0 width=6 height=14 xoffset=2 yoffset=2 xadvance=10 page=0\n"
                  "char id=43 x=16 y=0 width=8 height=8 xoffset=1 yoffset=6 xadvance=10 page=0\n"
                  "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=5 page=0\n"
                  "kerning first=43 second=48 amount=-1\n");
    }
};

TEST_F(LabelTest, SystemFontTextHasItsSizeAtOnceAndWrapsAtTheWidth) {
    Label* label = Label::createWithSystemFont("turn", "", 20);
    Size oneLine = label->getContentSize();
    EXPECT_GT(oneLine.width, 20);
    EXPECT_GT(oneLine.height, 15);
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));

    label->setString("a much longer text that cannot fit on one line of the popup");
    label->setWidth(150);
    EXPECT_EQ(label->getContentSize().width, 150);
    EXPECT_GE(label->getContentSize().height, 3 * oneLine.height);

    Label* korean = Label::createWithSystemFont("\xED\x84\xB4", "", 20);  // one Hangul syllable
    EXPECT_GT(korean->getContentSize().width, 10);
}

TEST_F(LabelTest, SystemFontTextIsTintedAndPlacedInItsBox) {
    Label* label = Label::createWithSystemFont("24", "", 20, Size(200, 100), TextHAlignment::Center,
                                               TextVAlignment::Top);
    label->setTextColor(Color4B(218, 202, 55, 255));
    label->setColor(Color3B(255, 0, 255));
    label->setOpacity(128);
    scene->addChild(label);
    const QuadCommand& q = drawn().at(0).quad;
    EXPECT_EQ(label->getContentSize(), Size(200, 100));
    EXPECT_EQ(q.local.getMaxY(), 100);  // at the top of the box
    EXPECT_EQ(q.local.size.width, 200);
    EXPECT_EQ(q.color, Color4B(218, 0, 55, 128));
}

TEST_F(LabelTest, BitmapFontLaysOutGlyphsWithOffsetsAndKerning) {
    writeNumberFont();
    Label* label = Label::createWithBMFont("fonts/num_1.fnt", "+0");
    ASSERT_NE(label, nullptr);
    label->setScale(1.3f);
    label->setPosition(240, 75);
    scene->addChild(label);
    EXPECT_EQ(label->getContentSize(), Size(19, 20));  // 10 + 10 - 1 of kerning

    const auto& quads = drawn();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].quad.source, Rect(16, 0, 8, 8));
    EXPECT_EQ(quads[0].quad.local, Rect(1, 6, 8, 8));  // 6 below the top of a 20-high line
    EXPECT_EQ(quads[1].quad.source, Rect(0, 0, 8, 14));
    EXPECT_EQ(quads[1].quad.local, Rect(10, 4, 8, 14));
    EXPECT_FLOAT_EQ(quads[1].quad.transform.a, 1.3f);
    EXPECT_EQ(quads[0].quad.texture, quads[1].quad.texture);
}

TEST_F(LabelTest, BitmapFontLinesAlignAndUnknownCharactersAreLeftOut) {
    writeNumberFont();
    Label* label = Label::createWithBMFont("fonts/num_1.fnt", "10\n1x", TextHAlignment::Center);
    scene->addChild(label);
    EXPECT_EQ(label->getContentSize(), Size(20, 40));
    const auto& quads = drawn();
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(quads[2].quad.local.origin.x, 5 + 2);  // centred: (20 - 10) / 2, plus its offset

    label->setString("0 1");
    EXPECT_EQ(label->getContentSize().width, 25);
}

TEST_F(LabelTest, AMissingOrBrokenBitmapFontGivesNull) {
    EXPECT_EQ(Label::createWithBMFont("fonts/none.fnt", "1"), nullptr);
    dir.write("fonts/broken.fnt", "garbage");
    EXPECT_EQ(Label::createWithBMFont("fonts/broken.fnt", "1"), nullptr);
    dir.write("fonts/nopage.fnt",
              "common lineHeight=20\npage id=0 file=\"missing.png\"\n"
              "char id=48 x=0 y=0 width=8 height=14 xoffset=1 yoffset=2 xadvance=10 page=0\n");
    EXPECT_EQ(Label::createWithBMFont("fonts/nopage.fnt", "0"), nullptr);
}

}  // namespace
}  // namespace engine2d

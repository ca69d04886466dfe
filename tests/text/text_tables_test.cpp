// Every text of the sixteen text tables and of the Korean terms, laid out with the game's own
// text renderer and fonts at the size and width it is shown in: the popups' messages (real
// popups of each kind), the toasts, the player's name on the play screen and the terms panels.
// A text fails when it overflows its box, when it needs a glyph that no installed font has, or
// when a line begins with closing punctuation. Each language's fullest text is printed with its
// fill of the box. With GRIDORA_TEXT_SHEETS_DIR set, the popups of every language are drawn by
// SDL's software renderer into one contact sheet per language there (docs/text/ is made so).

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine2d/base/Utf8.h"
#include "engine2d/base/Value.h"
#include "engine2d/media/Image.h"
#include "engine2d/media/TextRenderer.h"
#include "engine2d/platform/FileUtils.h"
#include "engine2d/render/sdl/SdlOffscreenRenderer.h"
#include "engine2d/scene/Label.h"
#include "engine2d/scene/Scene.h"
#include "gridora/app/app_manager.h"
#include "gridora/app/game_application.h"
#include "gridora/testing/test_world.h"
#include "gridora/ui/pop_layer.h"
#include "gridora/util/ztutils.h"

namespace gridora {
namespace {

using engine2d::Image;
using engine2d::TextLayout;
using engine2d::TextStyle;

// A device language per text table, as the phone reports it.
constexpr const char* kDeviceLanguages[] = {"en_US", "ko_KR", "ja_JP", "zh_TW", "zh_CN", "es_ES",
                                            "ru_RU", "pt_BR", "de_DE", "fr_FR", "it_IT", "th_TH",
                                            "in_ID", "vi_VN", "hi_IN", "tr_TR"};

// Boxes that are not popups, as their code draws them: the desktop toast (its text 380 wide at
// size 22, the box growing with it, apps/desktop/toast_overlay.cpp), the player's name on the
// play screen (size 20 from 100 units into its half of the top panel, up to the edge of the
// player's card) and the Korean terms (labels 438 wide at size 20 in a scroll view).
constexpr float kToastWidth = 380;
constexpr float kToastFontSize = 22;
constexpr float kNameWidth = 130;
constexpr float kNameFontSize = 20;
constexpr float kTermsWidth = 438;
constexpr float kTermsFontSize = 20;
constexpr int kTermsFirst[] = {0, 100};
constexpr int kTermsLast[] = {93, 141};

// Where a text is shown: its style and the room it has (height 0: the box grows with it).
struct Box {
    std::string place;
    TextStyle style;
    float height = 0;
};

// The popups of the game by their form: size, message position and answer buttons (picture
// and x on the panel, all 65 units above its bottom), as the scenes build them.
struct PopupForm {
    std::string place;
    float width = 400;
    float height = 280;
    float messageY = -1;  // the fraction of setMessagePositionY, or the default position
    std::vector<std::pair<const char*, float>> buttons;
};

const PopupForm kQuestion{
    "popup", 400, 280, -1, {{"common/button_yes.png", 300}, {"common/button_no.png", 100}}};
const PopupForm kNotice{"popup", 400, 280, -1, {{"common/button_done.png", 200}}};
const PopupForm kQuit{"quit popup",
                      450,
                      280,
                      0.65F,
                      {{"common/button_yes.png", 382.5F},
                       {"common/button_no.png", 67.5F},
                       {"title/more_quit.png", 225}}};
const PopupForm kReview{"review popup", 397, 338, -1, {{"common/button_done.png", 198.5F}}};

struct Shown {
    const PopupForm* popup = nullptr;  // else a box of its own
    Box box;
    // The text as the game puts it together from the table's text, when it adds to it.
    std::function<std::string(const std::string&)> compose;
};

Box toast() {
    TextStyle style;
    style.fontSize = kToastFontSize;
    style.width = kToastWidth;
    style.align = engine2d::TextHAlignment::Center;
    return {"toast", style, 0};
}

Box nameLabel() {
    TextStyle style;
    style.fontSize = kNameFontSize;
    return {"name", style, 0};
}

// Every place of every key the code reads.
std::multimap<std::string, Shown> placesOfKeys() {
    std::multimap<std::string, Shown> places;
    for (const char* key :
         {"gamegiveup", "gameretry", "optionupdatecheck", "pingerror", "versionerror_update"}) {
        places.insert({key, {&kQuestion, {}, {}}});
    }
    for (const char* key :
         {"gameprotocolversionerror", "nogooglelogin", "oppout", "roomdisconnected"}) {
        places.insert({key, {&kNotice, {}, {}}});
    }
    // The game service's own message follows in brackets.
    places.insert({"playgameerror", {&kNotice, {}, [](const std::string& text) {
                                         return text + "|[RECONNECT_REQUIRED]";
                                     }}});
    places.insert({"quitMessage", {&kQuit, {}, {}}});
    places.insert({"reviewquestion", {&kReview, {}, {}}});
    for (const char* key : {"giftreceived", "pausegametimeerror", "roomdisconnected"}) {
        places.insert({key, {nullptr, toast(), {}}});
    }
    // The mover's name, the text and a line break.
    for (const char* name : {"1Player", "2Player"}) {
        places.insert({"turn", {nullptr, toast(), [name](const std::string& text) {
                                    return std::string(name) + text + "|";
                                }}});
    }
    Box name = nameLabel();
    places.insert({"playerme", {nullptr, name, {}}});
    // Handed to the host for its notifications: only its glyphs are the game's concern.
    places.insert({"appname", {nullptr, name, {}}});
    return places;
}

// Closing punctuation, and what strict kinsoku keeps from the start of a line.
bool mayNotStartALine(char32_t c) {
    const auto lineBreak =
        static_cast<ULineBreak>(u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_LINE_BREAK));
    return lineBreak == U_LB_CLOSE_PUNCTUATION || lineBreak == U_LB_CLOSE_PARENTHESIS ||
           lineBreak == U_LB_EXCLAMATION || lineBreak == U_LB_INFIX_NUMERIC ||
           lineBreak == U_LB_NONSTARTER || lineBreak == U_LB_CONDITIONAL_JAPANESE_STARTER;
}

std::string hex(char32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

// What is wrong with a text in its box; fills the fill of the box's width and height.
std::vector<std::string> problemsOf(const TextLayout& layout, const Box& box, float& widthFill,
                                    float& heightFill) {
    std::vector<std::string> problems;
    int widest = 0;
    for (const TextLayout::Line& line : layout.lines) {
        widest = std::max(widest, line.width);
        if (line.cut) {
            problems.push_back("a word wider than the box is cut: \"" + line.text + "\"");
        }
        const std::vector<char32_t> characters = engine2d::decodeUtf8(line.text);
        if (!characters.empty() && mayNotStartALine(characters.front())) {
            problems.push_back("a line begins with " + hex(characters.front()) + ": \"" +
                               line.text + "\"");
        }
    }
    const float width = box.style.width > 0 ? box.style.width : kNameWidth;
    widthFill = static_cast<float>(widest) / width;
    if (widthFill > 1) {
        problems.push_back("a line is " + std::to_string(widest) + " wide");
    }
    heightFill = box.height > 0 ? static_cast<float>(layout.height) / box.height : 0;
    if (heightFill > 1) {
        problems.push_back(std::to_string(layout.lines.size()) + " lines, " +
                           std::to_string(layout.height) + " high");
    }
    std::set<char32_t> missing(layout.missing.begin(), layout.missing.end());
    for (char32_t c : missing) {
        problems.push_back("no font has " + hex(c));
    }
    return problems;
}

class TextTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* sheets = std::getenv("GRIDORA_TEXT_SHEETS_DIR");
        testing::TestWorld::Options options{.assetsRoot = GRIDORA_ASSETS_DIR};
        if (sheets != nullptr) {
            sheetsDir_ = sheets;
            auto renderer = std::make_unique<engine2d::SdlOffscreenRenderer>(480, 800);
            renderer_ = renderer.get();
            options.renderer = std::move(renderer);
        }
        world_ = std::make_unique<testing::TestWorld>(std::move(options));
        scene_ = engine2d::Scene::create();
        world_->driver().runWithScene(scene_);
    }

    void TearDown() override {
        engine2d::Label::setDefaultLanguage("");
        world_.reset();
    }

    // A popup of that form with the message, as the scenes build it; the box of its message:
    // the message label's style, and the room between the answer buttons and the panel's top
    // corners, centred where the message stands.
    PopLayer* popup(const PopupForm& form, const std::string& message, Box& box) const {
        PopLayer* popup = PopLayer::create();
        popup->setPopSize(form.width, form.height);
        if (form.messageY >= 0) {
            popup->setMessagePositionY(form.messageY);
        }
        popup->hide_Back_Btn();
        popup->setMessage(message);
        float buttonTop = 0;
        for (const auto& [picture, x] : form.buttons) {
            TouchSprite* button = popup->addOkBtn(picture, x, kButtonY, PopCallback());
            buttonTop = std::max(buttonTop, kButtonY + button->getContentSize().height / 2);
        }
        const engine2d::Label* label = popup->getMessageLabel();
        box.place = form.place;
        box.style.fontSize = label->getSystemFontSize();
        box.style.width = label->getDimensions().width;
        box.style.align = label->getHorizontalAlignment();
        const float centre = label->getPositionY();
        box.height = 2 * std::min(centre - buttonTop, form.height - kPanelCorner - centre);
        return popup;
    }

    // The popup as it looks over a dark screen, cut out at its panel, under its key.
    Image drawPopup(PopLayer* popup, const PopupForm& form, const std::string& key) {
        scene_->addChild(popup);
        world_->driver().frame();
        const Image screen = renderer_->capture();
        popup->removeFromParent();
        Image crop;
        crop.width = static_cast<int>(form.width) + 2 * kSheetMargin;
        const int panelHeight = static_cast<int>(form.height) + 2 * kSheetMargin;
        crop.height = kCaptionHeight + panelHeight;
        const int left = 240 - crop.width / 2;
        const int top = 400 - panelHeight / 2;
        crop.rgba.assign(static_cast<std::size_t>(crop.width) * crop.height * 4, 0);
        for (int y = 0; y < panelHeight; ++y) {
            std::copy_n(&screen.rgba[(static_cast<std::size_t>(top + y) * screen.width + left) * 4],
                        static_cast<std::size_t>(crop.width) * 4,
                        &crop.rgba[static_cast<std::size_t>(kCaptionHeight + y) * crop.width * 4]);
        }
        TextStyle caption;
        caption.fontSize = 14;
        const Image text = engine2d::TextRenderer::shared().render(key, caption);
        for (int y = 0; y < std::min(text.height, kCaptionHeight); ++y) {
            for (int x = 0; x < std::min(text.width, crop.width - kSheetMargin); ++x) {
                const std::size_t at =
                    (static_cast<std::size_t>(y) * crop.width + kSheetMargin + x) * 4;
                crop.rgba[at] = crop.rgba[at + 1] = crop.rgba[at + 2] =
                    static_cast<uint8_t>(text.pixel(x, y) & 0xff);
            }
        }
        return crop;
    }

    static constexpr float kButtonY = 65;
    // The panel picture's rounded corner, which the message keeps clear of.
    static constexpr float kPanelCorner = 21;
    static constexpr int kSheetMargin = 10;
    static constexpr int kCaptionHeight = 24;

    std::unique_ptr<testing::TestWorld> world_;
    engine2d::Scene* scene_ = nullptr;
    engine2d::SdlOffscreenRenderer* renderer_ = nullptr;
    std::string sheetsDir_;
};

// Pictures side by side in rows of `columns`, on a grey ground.
Image sheetOf(const std::vector<Image>& pictures, int columns) {
    int cellWidth = 0;
    int cellHeight = 0;
    for (const Image& picture : pictures) {
        cellWidth = std::max(cellWidth, picture.width);
        cellHeight = std::max(cellHeight, picture.height);
    }
    const int rows = (static_cast<int>(pictures.size()) + columns - 1) / columns;
    Image sheet;
    sheet.width = cellWidth * columns;
    sheet.height = cellHeight * rows;
    sheet.rgba.assign(static_cast<std::size_t>(sheet.width) * sheet.height * 4, 0x30);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const Image& picture = pictures[i];
        const int left = static_cast<int>(i % static_cast<std::size_t>(columns)) * cellWidth;
        const int top = static_cast<int>(i / static_cast<std::size_t>(columns)) * cellHeight;
        for (int y = 0; y < picture.height; ++y) {
            std::copy_n(&picture.rgba[static_cast<std::size_t>(y) * picture.width * 4],
                        static_cast<std::size_t>(picture.width) * 4,
                        &sheet.rgba[(static_cast<std::size_t>(top + y) * sheet.width + left) * 4]);
        }
    }
    for (std::size_t i = 3; i < sheet.rgba.size(); i += 4) {
        sheet.rgba[i] = 255;
    }
    return sheet;
}

TEST_F(TextTablesTest, EveryTextFitsWhereItIsShownInEveryLanguage) {
    const std::multimap<std::string, Shown> places = placesOfKeys();
    std::set<std::string> tables;
    std::printf("%-6s %-26s %-13s %6s %6s\n", "table", "fullest text", "where", "width", "height");
    for (const char* device : kDeviceLanguages) {
        const std::string file(textTableFileForLanguage(device));
        ASSERT_TRUE(tables.insert(file).second) << file << " twice";
        SCOPED_TRACE(file);
        const engine2d::ValueMap table =
            engine2d::FileUtils::getInstance()->getValueMapFromFile(file);
        ASSERT_FALSE(table.empty()) << file;
        engine2d::Label::setDefaultLanguage(device);
        // The pictures of the popups' buttons in the art folder of the language, as launch
        // chooses it.
        engine2d::FileUtils::getInstance()->setSearchPaths(
            {"gfx/game/small", std::string(artFolderForLanguage(device))});

        std::vector<Image> drawn;
        float fullest = -1;
        std::string fullestLine;
        std::set<std::string> keys;
        for (const auto& [key, shown] : places) {
            keys.insert(key);
            const auto entry = table.find(key);
            ASSERT_NE(entry, table.end()) << key;
            const std::string raw = entry->second.asString();
            const std::string text =
                ztutils::withLineBreaks(shown.compose ? shown.compose(raw) : raw);
            Box box = shown.box;
            PopLayer* made = shown.popup != nullptr ? popup(*shown.popup, text, box) : nullptr;
            box.style.language = device;
            const TextLayout layout = engine2d::TextRenderer::shared().layout(text, box.style);
            float widthFill = 0;
            float heightFill = 0;
            for (const std::string& problem : problemsOf(layout, box, widthFill, heightFill)) {
                ADD_FAILURE() << file << " " << key << " (" << box.place << "): " << problem;
            }
            if (std::max(widthFill, heightFill) > fullest) {
                fullest = std::max(widthFill, heightFill);
                char line[160];
                std::snprintf(line, sizeof line, "%-26s %-13s %5.0f%% %5.0f%%", key.c_str(),
                              box.place.c_str(), 100 * widthFill, 100 * heightFill);
                fullestLine = line;
            }
            if (made != nullptr && renderer_ != nullptr) {
                drawn.push_back(drawPopup(made, *shown.popup, key));
            }
        }
        EXPECT_EQ(keys.size(), table.size()) << "a key of the table is shown nowhere";
        const std::string code =
            file.substr(file.find('_') + 1, file.rfind('.') - file.find('_') - 1);
        std::printf("%-6s %s\n", code.c_str(), fullestLine.c_str());
        if (!drawn.empty()) {
            EXPECT_TRUE(sheetOf(drawn, 4).savePng(sheetsDir_ + "/popups-" + code + ".png"));
        }
    }
    EXPECT_EQ(tables.size(), std::size(kDeviceLanguages));
}

TEST_F(TextTablesTest, TheKoreanTermsFitTheirPanels) {
    const engine2d::ValueMap terms =
        engine2d::FileUtils::getInstance()->getValueMapFromFile("raw/agree_k.xml");
    ASSERT_FALSE(terms.empty());
    Box box{"terms", {}, 0};
    box.style.fontSize = kTermsFontSize;
    box.style.width = kTermsWidth;
    box.style.language = "ko_KR";
    float widest = 0;
    int texts = 0;
    int lines = 0;
    for (std::size_t part = 0; part < std::size(kTermsFirst); ++part) {
        for (int n = kTermsFirst[part]; n <= kTermsLast[part]; ++n) {
            const std::string key = "agree_cotent_" + std::to_string(n);
            const auto entry = terms.find(key);
            ASSERT_NE(entry, terms.end()) << key;
            const TextLayout layout =
                engine2d::TextRenderer::shared().layout(entry->second.asString(), box.style);
            float widthFill = 0;
            float heightFill = 0;
            for (const std::string& problem : problemsOf(layout, box, widthFill, heightFill)) {
                ADD_FAILURE() << key << ": " << problem;
            }
            widest = std::max(widest, widthFill);
            ++texts;
            lines += static_cast<int>(layout.lines.size());
        }
    }
    std::printf("terms  %d texts in %d lines, the widest %3.0f%% of the panel's %g\n", texts, lines,
                100 * widest, kTermsWidth);
}

// The check itself: texts that are wrong in each of the ways it looks for.
TEST_F(TextTablesTest, FindsOverflowMissingGlyphsAndClosingPunctuationAtALineStart) {
    struct Case {
        const char* text;
        const char* language;
        float width;
        float height;
        const char* problem;
    };
    const Case cases[] = {
        {"Do you want to quit the game that you are playing right now?", "en", 200, 40, "lines"},
        {"Anunbreakablewordthatiswiderthanthebox", "en", 200, 0, "cut"},
        {"an unassigned \xCD\xB8", "en", 200, 0, "no font has U+0378"},
        {"\xE7\xB5\x82\xE4\xBA\x86\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x99\n\xE3\x80\x82", "ja", 358, 0,
         "begins with U+3002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Box box{"case", {}, c.height};
        box.style.fontSize = 20;
        box.style.width = c.width;
        box.style.language = c.language;
        float widthFill = 0;
        float heightFill = 0;
        const std::vector<std::string> problems = problemsOf(
            engine2d::TextRenderer::shared().layout(c.text, box.style), box, widthFill, heightFill);
        ASSERT_FALSE(problems.empty());
        for (const std::string& problem : problems) {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        }
    }
}

}  // namespace
}  // namespace gridora

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>

#include "engine2d/testing/TempFolder.h"
#include "tests/assets/asset_check.h"

namespace fs = std::filesystem;
namespace ac = gridora::assetcheck;
using engine2d::testing::TempFolder;

namespace {

const fs::path kAssets = GRIDORA_ASSETS_DIR;
const fs::path kManifest = GRIDORA_ASSET_MANIFEST;

ac::Manifest committedManifest() {
    std::ifstream in(kManifest);
    return ac::parseManifest(in);
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) {
        out += "\n  " + l;
    }
    return out;
}

bool mentions(const std::vector<std::string>& problems, const std::string& what) {
    for (const auto& p : problems) {
        if (p.find(what) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void writeFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// The first 32 bytes of a PNG: signature and IHDR, which is all the size check reads.
std::string pngHeader(uint32_t w, uint32_t h) {
    std::string s = "\x89PNG\r\n\x1a\n";
    s += std::string("\0\0\0\x0d", 4) + "IHDR";
    for (const uint32_t v : {w, h}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            s += static_cast<char>((v >> shift) & 0xff);
        }
    }
    s += std::string("\x08\x06\0\0\0", 5);
    s.resize(33, '\0');
    return s;
}

std::string plist(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
    for (const auto& [k, v] : entries) {
        s.append("<key>").append(k).append("</key><string>").append(v).append("</string>");
    }
    return s + "</dict></plist>\n";
}

struct Check {
    const char* name;
    std::vector<std::string> (*run)(const ac::Manifest&, const fs::path&);
};

class CommittedAssets : public ::testing::TestWithParam<Check> {};

}  // namespace

TEST_P(CommittedAssets, MatchTheManifest) {
    const ac::Manifest m = committedManifest();
    ASSERT_TRUE(m.errors.empty()) << joined(m.errors);
    const auto problems = GetParam().run(m, kAssets);
    EXPECT_TRUE(problems.empty()) << joined(problems);
}

INSTANTIATE_TEST_SUITE_P(
    All, CommittedAssets,
    ::testing::Values(Check{"Pictures", ac::checkPictures}, Check{"Files", ac::checkFiles},
                      Check{"Texts", ac::checkTexts}, Check{"Sounds", ac::checkSounds},
                      Check{"Fonts", ac::checkFonts}, Check{"Particles", ac::checkParticles}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommittedAssets, FitTheScreenGeometryInEveryLanguage) {
    for (const char* lang : ac::kLanguageFolders) {
        const auto problems = ac::checkGeometry(kAssets, lang);
        EXPECT_TRUE(problems.empty()) << joined(problems);
    }
}

TEST(AssetCheck, ManifestLinesThatCannotBeReadAreReported) {
    std::istringstream in(
        "worded game/win.png\n# comment\n\nkeys raw/a.xml k%d 1\nbogus x\nfile\n");
    const ac::Manifest m = ac::parseManifest(in);
    EXPECT_EQ(m.worded, std::vector<std::string>{"game/win.png"});
    EXPECT_EQ(m.errors.size(), 3u) << joined(m.errors);
}

TEST(AssetCheck, PictureSizesComeFromPngAndWebpHeaders) {
    TempFolder dir;
    writeFile(dir.path() / "a.png", pngHeader(480, 800));
    // VP8L: 0x2f, then 14 bits of width - 1 and 14 bits of height - 1.
    const uint32_t bits = (450 - 1) | ((300 - 1) << 14);
    std::string webp("RIFF\x20\0\0\0WEBPVP8L\x10\0\0\0\x2f", 21);
    webp.append(std::string(1, char(bits & 0xff)) + char((bits >> 8) & 0xff) +
                char((bits >> 16) & 0xff) + char((bits >> 24) & 0xff));
    webp.resize(40, '\0');
    writeFile(dir.path() / "b.webp", webp);
    writeFile(dir.path() / "short.png", pngHeader(1, 1).substr(0, 20));
    writeFile(dir.path() / "text.png", std::string(40, 'x'));

    const auto png = ac::imageSize(dir.path() / "a.png");
    ASSERT_TRUE(png);
    EXPECT_EQ(png->w, 480);
    EXPECT_EQ(png->h, 800);
    const auto vp8l = ac::imageSize(dir.path() / "b.webp");
    ASSERT_TRUE(vp8l);
    EXPECT_EQ(vp8l->w, 450);
    EXPECT_EQ(vp8l->h, 300);
    EXPECT_FALSE(ac::imageSize(dir.path() / "short.png"));
    EXPECT_FALSE(ac::imageSize(dir.path() / "text.png"));
    EXPECT_FALSE(ac::imageSize(dir.path() / "absent.png"));
}

TEST(AssetCheck, FindsPicturesMissingFromALanguageFolderOrHiddenBySmall) {
    TempFolder dir;
    const fs::path art = dir.path() / "gfx/game";
    writeFile(art / "small/game/grid.png", pngHeader(480, 480));
    for (const char* lang : {"en", "ja"}) {
        writeFile(art / lang / "game/win.png", pngHeader(320, 110));
    }
    writeFile(art / "small/game/start.png", pngHeader(300, 100));
    for (const char* lang : ac::kLanguageFolders) {
        writeFile(art / lang / "game/start.png", pngHeader(300, 100));
    }
    std::istringstream in(
        "neutral game/grid.png\nneutral game/o.png\nworded game/win.png\nworded game/start.png\n");

    const auto problems = ac::checkPictures(ac::parseManifest(in), dir.path());
    EXPECT_EQ(problems.size(), 3u) << joined(problems);
    EXPECT_TRUE(mentions(problems, "gfx/game/small/game/o.png"));
    EXPECT_TRUE(mentions(problems, "gfx/game/kor/game/win.png"));
    EXPECT_TRUE(mentions(problems, "gfx/game/small/game/start.png hides"));
}

TEST(AssetCheck, FindsStringTablesWithoutAKeyOrWithAnEmptyText) {
    TempFolder dir;
    writeFile(dir.path() / "raw/string_e.xml",
              plist({{"appname", "Gridora"}, {"turn", "'s turn"}}));
    writeFile(dir.path() / "raw/string_k.xml", plist({{"appname", "그리도라"}, {"turn", ""}}));
    writeFile(dir.path() / "raw/string_j.xml", plist({{"appname", "グリドラ"}}));
    writeFile(dir.path() / "raw/agree_k.xml",
              plist({{"agree_cotent_0", "a"}, {"agree_cotent_2", "c"}}));
    std::istringstream in(
        "table raw/string_e.xml\ntable raw/string_k.xml\ntable raw/string_j.xml\ntable "
        "raw/string_de.xml\n"
        "key appname\nkey turn\nkeys raw/agree_k.xml agree_cotent_%d 0 2\n");

    const auto problems = ac::checkTexts(ac::parseManifest(in), dir.path());
    EXPECT_EQ(problems.size(), 4u) << joined(problems);
    EXPECT_TRUE(mentions(problems, "raw/string_k.xml has no text for \"turn\""));
    EXPECT_TRUE(mentions(problems, "raw/string_j.xml has no text for \"turn\""));
    EXPECT_TRUE(mentions(problems, "string table raw/string_de.xml"));
    EXPECT_TRUE(mentions(problems, "\"agree_cotent_1\""));
}

TEST(AssetCheck, FindsBoardPicturesThatBreakTheCellGeometry) {
    TempFolder dir;
    fs::copy(kAssets / "gfx", dir.path() / "gfx", fs::copy_options::recursive);
    const fs::path small = dir.path() / "gfx/game/small/game";
    writeFile(small / "grid.png", pngHeader(450, 450));    // 15 cells of 32 do not fit
    writeFile(small / "x.png", pngHeader(40, 40));         // a stone wider than its cell
    writeFile(small / "grid_2.png", pngHeader(490, 490));  // wider than the screen
    writeFile(small / "time_gauge.png", pngHeader(150, 14));

    const auto problems = ac::checkGeometry(dir.path(), "en");
    EXPECT_TRUE(mentions(problems, "game/grid.png does not hold 15 x 15"));
    EXPECT_TRUE(mentions(problems, "game/x.png is 40 x 40"));
    EXPECT_TRUE(mentions(problems, "game/grid_2.png does not hold 3 x 3"));
    EXPECT_TRUE(mentions(problems, "game/time_gauge.png must be 146 wide"));
}

TEST(AssetCheck, FindsButtonsThatOverlapOrLeaveTheScreen) {
    TempFolder dir;
    fs::copy(kAssets / "gfx", dir.path() / "gfx", fs::copy_options::recursive);
    const fs::path en = dir.path() / "gfx/game/en";
    writeFile(en / "title/btn_1.png", pngHeader(180, 180));       // reaches into btn_2 at x 320
    writeFile(en / "game/bar_menu.png", pngHeader(300, 100));     // 80 apart, 100 high
    writeFile(en / "title/ch_play_btn.png", pngHeader(600, 80));  // wider than the tip

    const auto problems = ac::checkGeometry(dir.path(), "en");
    EXPECT_TRUE(mentions(problems, "title: title/btn_2.png overlaps title/btn_1.png"));
    EXPECT_TRUE(mentions(problems, "pause: game/bar_menu.png overlaps game/bar_sound_on.png"));
    EXPECT_TRUE(mentions(problems, "rule tip: title/ch_play_btn.png overflows"));
    EXPECT_TRUE(ac::checkGeometry(dir.path(), "kor").empty());
}

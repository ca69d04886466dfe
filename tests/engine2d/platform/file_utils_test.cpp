#include "engine2d/platform/FileUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine2d/testing/TempFolder.h"

namespace engine2d {
namespace {

using testing::TempFolder;

class FileUtilsTest : public ::testing::Test {
protected:
    FileUtilsTest() { files.setDefaultResourceRootPath(dir.withSlash() + "assets"); }

    TempFolder dir;
    FileUtils files;
};

TEST_F(FileUtilsTest, AppendedFoldersAreSearchedAfterTheRootInOrder) {
    dir.write("assets/gfx/game/small/game/shared.png", "small");
    dir.write("assets/gfx/game/en/game/shared.png", "en");
    dir.write("assets/gfx/game/en/game/only_en.png", "en only");
    dir.write("assets/raw/table.plist", "root");
    files.addSearchPath("gfx/game/small");
    files.addSearchPath("gfx/game/en");

    EXPECT_EQ(files.getSearchPaths(),
              (std::vector<std::string>{dir.withSlash() + "assets/",
                                        dir.withSlash() + "assets/gfx/game/small/",
                                        dir.withSlash() + "assets/gfx/game/en/"}));
    EXPECT_EQ(files.getStringFromFile("game/shared.png"), "small");
    EXPECT_EQ(files.getStringFromFile("game/only_en.png"), "en only");
    EXPECT_EQ(files.getStringFromFile("raw/table.plist"), "root");
    EXPECT_EQ(files.fullPathForFilename("game/missing.png"), "");
    EXPECT_EQ(files.getStringFromFile("game/missing.png"), "");
    EXPECT_FALSE(files.isFileExist("game"));  // a folder is not a file

    std::string absolute = dir.withSlash() + "assets/raw/table.plist";
    EXPECT_EQ(files.fullPathForFilename(absolute), absolute);
}

TEST_F(FileUtilsTest, ChangingTheSearchPathsForgetsEarlierAnswers) {
    dir.write("assets/a/pic.png", "a");
    dir.write("assets/b/pic.png", "b");
    files.addSearchPath("a");
    EXPECT_EQ(files.getStringFromFile("pic.png"), "a");

    files.setSearchPaths({"b"});
    EXPECT_EQ(files.getSearchPaths().front(), dir.withSlash() + "assets/");
    EXPECT_EQ(files.getStringFromFile("pic.png"), "b");

    files.addSearchPath("a", true);
    EXPECT_EQ(files.getStringFromFile("pic.png"), "a");
}

TEST_F(FileUtilsTest, WritableFolderDefaultsToTheXdgDataFolderAndCanBeSet) {
    ::setenv("XDG_DATA_HOME", (dir.withSlash() + "data").c_str(), 1);
    files.setAppName("demo");
    EXPECT_EQ(files.getWritablePath(), dir.withSlash() + "data/demo/");
    EXPECT_TRUE(std::filesystem::is_directory(dir.withSlash() + "data/demo"));

    files.setWritablePath(dir.withSlash() + "w");
    EXPECT_EQ(files.getWritablePath(), dir.withSlash() + "w/");
}

TEST_F(FileUtilsTest, WritingReplacesTheWholeFileAndLeavesNoTemporaryFile) {
    std::string path = dir.withSlash() + "save.dat";
    ASSERT_TRUE(FileUtils::writeStringToFile("first, longer contents", path));
    ASSERT_TRUE(FileUtils::writeStringToFile("second", path));
    EXPECT_EQ(files.getStringFromFile(path), "second");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

    EXPECT_FALSE(FileUtils::writeStringToFile("x", dir.withSlash() + "no/such/folder/file"));
    EXPECT_TRUE(FileUtils::removeFile(path));
    EXPECT_FALSE(FileUtils::removeFile(path));
}

constexpr const char* kPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>BTN_CLICK</key><string>click.ogg</string>
    <key>escaped</key><string>a &amp; b|c</string>
    <key>cdata</key><string><![CDATA[<b>]]></string>
    <key>empty</key><string/>
    <key>count</key><integer>-12</integer>
    <key>big</key><integer>9000000000</integer>
    <key>ratio</key><real>0.25</real>
    <key>on</key><true/>
    <key>off</key><false/>
    <key>list</key><array><integer>1</integer><string>two</string><dict><key>x</key><real>3</real></dict></array>
    <key>dangling</key>
    <key>after</key><string>kept</string>
</dict>
</plist>)";

TEST(Plist, ReadsEveryKindOfValue) {
    ValueMap map = FileUtils::getValueMapFromData(kPlist);
    EXPECT_EQ(map.at("BTN_CLICK").asString(), "click.ogg");
    EXPECT_EQ(map.at("escaped").asString(), "a & b|c");
    EXPECT_EQ(map.at("cdata").asString(), "<b>");
    EXPECT_EQ(map.at("empty").getType(), Value::Type::String);
    EXPECT_EQ(map.at("count").getType(), Value::Type::Integer);
    EXPECT_EQ(map.at("count").asInt(), -12);
    EXPECT_DOUBLE_EQ(map.at("big").asDouble(), 9e9);
    EXPECT_FLOAT_EQ(map.at("ratio").asFloat(), 0.25f);
    EXPECT_EQ(map.at("on"), Value(true));
    EXPECT_EQ(map.at("off"), Value(false));
    const ValueVector& list = map.at("list").asValueVector();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], Value(1));
    EXPECT_EQ(list[1], Value("two"));
    EXPECT_DOUBLE_EQ(list[2].asValueMap().at("x").asDouble(), 3.0);
    EXPECT_EQ(map.count("dangling"), 0u);  // a key with no value is dropped, the rest is kept
    EXPECT_EQ(map.at("after").asString(), "kept");
}

TEST(Plist, MalformedOrForeignInputGivesAnEmptyDictionary) {
    const std::string cases[] = {
        "",
        "not xml at all",
        "<plist><dict><key>a</key><string>unclosed</dict></plist>",
        "<plist><array><string>x</string></array></plist>",
        "<plist/>",
    };
    for (const std::string& input : cases) {
        EXPECT_TRUE(FileUtils::getValueMapFromData(input).empty()) << input;
    }
}

TEST(Plist, NestingFarBeyondAnyRealListIsCutInsteadOfExhaustingTheStack) {
    constexpr int kDepth = 100000;
    std::string deep = "<plist><dict><key>k</key>";
    for (int i = 0; i < kDepth; ++i) {
        deep += "<array>";
    }
    for (int i = 0; i < kDepth; ++i) {
        deep += "</array>";
    }
    deep += "</dict></plist>";
    ValueMap map = FileUtils::getValueMapFromData(deep);
    EXPECT_EQ(map.at("k").getType(), Value::Type::Vector);
}

TEST(Plist, ATopLevelDictionaryWithoutThePlistElementIsAccepted) {
    ValueMap map = FileUtils::getValueMapFromData("<dict><key>a</key><string>b</string></dict>");
    EXPECT_EQ(map.at("a").asString(), "b");
}

}  // namespace
}  // namespace engine2d

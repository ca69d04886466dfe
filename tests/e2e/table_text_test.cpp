// Texts of the text table that the play scenes put on labels of their own (not in popups or
// toasts, whose own tests cover them) show their line-break marks as line breaks.

#include <filesystem>
#include <fstream>

#include "engine2d/platform/FileUtils.h"
#include "tests/e2e/five_fixture.h"
#include "tests/e2e/play3_fixture.h"

namespace gridora::e2e {
namespace {

// An English table in front of the game's own, its name for the local player on two lines, and
// a new life of the application's manager that reads it.
template <class Fixture>
class MarkedTable : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        const std::filesystem::path folder = this->world_->root() / "marked";
        std::filesystem::create_directories(folder / "raw");
        std::ofstream(folder / "raw/string_e.xml") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>playerme</key><string>Me|(this device)</string>
</dict></plist>
)";
        engine2d::FileUtils::getInstance()->addSearchPath(folder.string(), true);
        AppManager::restartSharedAppManager();
        ASSERT_EQ(this->app().getstringDataStr("playerme"), "Me|(this device)");
    }
};

using Play3MarkedTable = MarkedTable<Play3Fixture>;
using FiveMarkedTable = MarkedTable<FiveFixture>;

TEST_F(Play3MarkedTable, ThePlayersNameShowsItsLineBreak) {
    start(0);
    EXPECT_EQ(labelText("name_my"), "Me\n(this device)");
}

TEST_F(FiveMarkedTable, ThePlayersNameShowsItsLineBreak) {
    start({.level = 0});
    EXPECT_EQ(labelText("name_my"), "Me\n(this device)");
}

}  // namespace
}  // namespace gridora::e2e

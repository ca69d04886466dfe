/*
 * Checks the seven-value save record as JSON text and as a file in the writable folder. The text
 * is masked before it is written, and maskBytes() undoes itself, so the tests use it both to read
 * saved files and to make files for loading. A load that fails leaves the record as it was; a
 * damaged file is also moved aside, so a later save starts a new one. Each file test first gets
 * its own writable path, on which saving and loading depend.
 */
#include "gridora/app/save_data.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine2d/testing/TempFolder.h"
#include "gridora/util/ztutils.h"

namespace gridora {
namespace {

// A fresh writable folder per test.
class SaveFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ztutils::setWritablePath(temp.withSlash())); }

    std::filesystem::path savePath() const { return folder / kSaveFileName; }

    std::string fileBytes() const {
        std::ifstream in(savePath(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    void writeFile(const std::string& bytes) const {
        // The temporary stream closes at the end of the statement, so the bytes are written out
        // before the next load.
        std::ofstream(savePath(), std::ios::binary) << bytes;
    }

    engine2d::testing::TempFolder temp;
    const std::filesystem::path& folder = temp.path();
};

TEST(SaveDataTest, FreshRecordAndItsText) {
    SaveData data;
    // values() runs win, draw, lose, single points, 33 points, win count, clear level, while the
    // text below lists its keys alphabetically.
    EXPECT_EQ(data.values(), (std::array<int32_t, 7>{0, 0, 0, 0, 0, 0, -1}));
    data.setWin(3);
    data.setSingleWinPoint(1200);
    EXPECT_EQ(data.toJsonStr(),
              "{\n   \"m_draw\" : 0,\n   \"m_lose\" : 0,\n   \"m_win\" : 3,\n"
              "   \"s_3score\" : 0,\n   \"s_clrlv\" : -1,\n   \"s_score\" : 1200,\n"
              "   \"s_wincnt\" : 0\n}\n");
}

TEST(SaveDataTest, RecordTextSetsAllSevenValues) {
    // Missing keys become 0, even where a new record has -1. In the third row the string "7" and
    // 1e12, too large for int32_t, also become 0, and 2.7 is cut to 2.
    const struct {
        const char* text;
        bool taken;
        std::array<int32_t, 7> values;
    } cases[] = {
        {R"({"m_win":3,"m_lose":1})", true, {3, 0, 1, 0, 0, 0, 0}},  // clear level 0, not -1
        {R"({"m_win":1,"m_draw":2,"m_lose":3,"s_score":4,"s_3score":5,"s_wincnt":6,
             "s_clrlv":-1} /* from the cloud */)",
         true,
         {1, 2, 3, 4, 5, 6, -1}},
        {R"({"m_win":"7","m_draw":1e12,"s_clrlv":2.7})", true, {0, 0, 0, 0, 0, 0, 2}},
        {"{\"m_win\":3", false, {9, 9, 9, 9, 9, 9, 9}},
        {"[1,2,3]", false, {9, 9, 9, 9, 9, 9, 9}},
        {"42", false, {9, 9, 9, 9, 9, 9, 9}},
        {"", false, {9, 9, 9, 9, 9, 9, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SaveData data;
        // Nine everywhere first, so a refused text is seen to change nothing and an accepted one
        // to replace all seven values.
        data.setWin(9);
        data.setDraw(9);
        data.setLose(9);
        data.setSingleWinPoint(9);
        data.setSingle33WinPoint(9);
        data.setSingleWinCnt(9);
        data.setSingleClearLv(9);
        EXPECT_EQ(data.setfromJsonString(c.text), c.taken);
        EXPECT_EQ(data.values(), c.values);
    }
}

TEST_F(SaveFileTest, SavedRecordLoadsBackAfterARestart) {
    SaveData data;
    data.setWin(12);
    data.setDraw(3);
    data.setLose(40);
    data.setSingleWinPoint(99999);
    data.setSingle33WinPoint(17);
    data.setSingleWinCnt(8);
    data.setSingleClearLv(-1);
    ASSERT_TRUE(saveSaveData(data));

    std::string bytes = fileBytes();
    EXPECT_EQ(bytes.find("m_win"), std::string::npos);  // masked on disk
    maskBytes(bytes);
    EXPECT_EQ(bytes, data.toJsonStr());  // no header, no NUL

    SaveData restarted;
    // The saved level is -1, which is also the default; starting from 5 shows that the load wrote
    // it.
    restarted.setSingleClearLv(5);
    EXPECT_TRUE(loadSaveData(restarted));
    EXPECT_EQ(restarted.values(), data.values());
    // One entry in the folder: saving leaves no helper file beside the record.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

TEST_F(SaveFileTest, MissingEmptyOrDamagedFileKeepsTheDefaults) {
    SaveData data;
    EXPECT_FALSE(loadSaveData(data));  // no file
    writeFile("");
    EXPECT_FALSE(loadSaveData(data));

    SaveData stored;
    stored.setWin(5);
    ASSERT_TRUE(saveSaveData(stored));
    std::string bytes = fileBytes();
    bytes[0] = static_cast<char>(bytes[0] ^ 0x01);  // "{" becomes "z": no longer JSON
    writeFile(bytes);
    EXPECT_FALSE(loadSaveData(data));
    EXPECT_EQ(data.values(), (std::array<int32_t, 7>{0, 0, 0, 0, 0, 0, -1}));
}

// The files in the folder other than the save file itself, by name.
std::vector<std::string> asideNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename() != kSaveFileName) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A record that is there but cannot be read is the player's whole history: it is kept beside,
// byte for byte, said on stderr, and the next save starts a new file instead of replacing it.
TEST_F(SaveFileTest, ADamagedRecordIsKeptAsideAndSaid) {
    // The last two texts are well-formed JSON but arrays, not objects, and count as damaged all
    // the same.
    const std::string damaged[] = {
        "\x01\x02garbage\xff",
        "{\"m_win\":30,\"m_lose\":1",
        "[30,0,1]",
        std::string(65, '[') + std::string(65, ']'),
    };
    std::vector<std::string> kept;
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text);
        std::string bytes = text;
        maskBytes(bytes);
        writeFile(bytes);

        SaveData data;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(loadSaveData(data));
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(data.values(), (std::array<int32_t, 7>{0, 0, 0, 0, 0, 0, -1}));
        EXPECT_FALSE(std::filesystem::exists(savePath()));

        const std::vector<std::string> names = asideNames(folder);
        // kept grows by one each round, so the folder must hold one such file in round one and
        // four in round four; a reused name would leave the count short.
        ASSERT_EQ(names.size(), kept.size() + 1) << "one more file kept, none replaced";
        std::string added;
        for (const std::string& name : names) {
            if (std::find(kept.begin(), kept.end(), name) == kept.end()) {
                added = name;
            }
        }
        kept.push_back(added);
        EXPECT_EQ(added.rfind(std::string(kSaveFileName) + ".corrupt-", 0), 0u) << added;
        std::ifstream in(folder / added, std::ios::binary);
        // Compared in masked form: the file is kept as found on disk, not as decoded text.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
        EXPECT_NE(said.find("damaged"), std::string::npos) << said;
        EXPECT_NE(said.find(added), std::string::npos) << said;

        data.setWin(1);
        ASSERT_TRUE(saveSaveData(data));
        EXPECT_TRUE(loadSaveData(data));
        EXPECT_EQ(asideNames(folder).size(), kept.size());
    }
}

// The caller's cap: a save file of more than a few KiB is not the record, and is not read.
TEST_F(SaveFileTest, AnOversizedSaveFileReadsAsMissing) {
    // The 11 bytes of JSON plus the padding exceed the cap by 11. Trailing blanks are legal JSON,
    // so size alone is the ground for refusal.
    std::string bytes = R"({"m_win":2})" + std::string(kMaxSaveFileSize, ' ');
    maskBytes(bytes);
    writeFile(bytes);
    SaveData data;
    EXPECT_FALSE(loadSaveData(data));
    EXPECT_EQ(data.getWin(), 0);
}

TEST_F(SaveFileTest, TextEndsAtTheFirstNul) {
    // The NUL is masked with the rest, so it can be found only after unmasking; what follows it is
    // left out of the text.
    std::string bytes = std::string(R"({"m_win":2})") + '\0' + "trailing garbage";
    maskBytes(bytes);
    writeFile(bytes);
    SaveData data;
    EXPECT_TRUE(loadSaveData(data));
    EXPECT_EQ(data.getWin(), 2);
}

TEST_F(SaveFileTest, FailedWriteIsReportedAndKeepsTheValues) {
    SaveData data;
    data.setWin(2);
    // Setting a path to a missing folder succeeds; the failure shows only when saving.
    ASSERT_TRUE(ztutils::setWritablePath((folder / "gone").string() + "/"));  // no such folder
    EXPECT_FALSE(saveSaveData(data));
    EXPECT_EQ(data.getWin(), 2);
    EXPECT_FALSE(loadSaveData(data));
    EXPECT_EQ(data.getWin(), 2);
}

}  // namespace
}  // namespace gridora

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "gridora/server/download_name.h"
#include "gridora/util/uvar_encrypt.h"

namespace gridora {

// The one-byte mask combined with every byte of the library's own files in the writable folder
// (the save file and the downloaded-image list), so that they do not read as plain text.
inline constexpr unsigned char kWritableFileMask = 0xA7;

// Combines every byte with kWritableFileMask; applying it twice restores the bytes.
void maskBytes(std::span<unsigned char> bytes);
void maskBytes(std::string& bytes);

// The most of the save file (kSaveFileName) that is read: the record takes a few hundred bytes.
inline constexpr std::size_t kMaxSaveFileSize = 4096;

// The player's persistent record: the online match record and the single-player progress,
// each held in the obfuscated store.
class SaveData {
public:
    // The seven values in record order: win, draw, lose, single win point, single 3x3 win point,
    // single win count, single clear level.
    using Values = std::array<int32_t, 7>;

    SaveData();

    int32_t getWin() const;
    void setWin(int32_t value);
    int32_t getDraw() const;
    void setDraw(int32_t value);
    int32_t getLose() const;
    void setLose(int32_t value);
    int32_t getSingleWinPoint() const;
    void setSingleWinPoint(int32_t value);
    int32_t getSingle33WinPoint() const;
    void setSingle33WinPoint(int32_t value);
    int32_t getSingleWinCnt() const;
    void setSingleWinCnt(int32_t value);
    // -1: no level beaten yet.
    int32_t getSingleClearLv() const;
    void setSingleClearLv(int32_t value);

    Values values() const;
    void setValues(const Values& values);

    // The record as styled JSON text ("m_win", "m_draw", "m_lose", "s_score", "s_3score",
    // "s_wincnt", "s_clrlv").
    std::string toJsonStr() const;
    // Takes all seven values from a record text, 0 for a missing key. A text that is not a JSON
    // object changes nothing; false then.
    bool setfromJsonString(std::string_view text);

private:
    UVarEncrypt store_;
};

// Writes the save file atomically (the old file or the new one survives a crash); false when it
// could not be written, the values in memory staying as they are.
bool saveSaveData(const SaveData& data);
// Reads the save file into data; a missing, empty or unreadable file leaves data as it is (false).
bool loadSaveData(SaveData& data);

}  // namespace gridora

#include "gridora/app/save_data.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "gridora/util/json_text.h"
#include "gridora/util/ztutils.h"

namespace gridora {

namespace {

struct Field {
    std::string_view storeKey;
    const char* jsonKey;
};

constexpr Field kWin{"SVDT_WIN", "m_win"};
constexpr Field kDraw{"SVDT_DRAW", "m_draw"};
constexpr Field kLose{"SVDT_LOSE", "m_lose"};
constexpr Field kSingleWinPoint{"SVDT_BSCR", "s_score"};
constexpr Field kSingle33WinPoint{"SVDT_B33SCR", "s_3score"};
constexpr Field kSingleWinCnt{"SVDT_SNGWNCNT", "s_wincnt"};
constexpr Field kSingleClearLv{"SVDT_SNGCLRLV", "s_clrlv"};
constexpr std::array kFields{
    kWin, kDraw, kLose, kSingleWinPoint, kSingle33WinPoint, kSingleWinCnt, kSingleClearLv};
static_assert(kFields.size() == std::tuple_size_v<SaveData::Values>);

constexpr int32_t kNoLevelCleared = -1;

// The next save would replace a record that cannot be read; kept beside, someone can still
// mend it by hand.
void keepDamagedSaveFile() {
    const std::string folder = ztutils::getWritablePath();
    const std::string aside = ztutils::keepAside(kSaveFileName);
    if (aside.empty()) {
        std::fprintf(stderr, "save data: %s%s is damaged and cannot be moved aside\n",
                     folder.c_str(), std::string(kSaveFileName).c_str());
        return;
    }
    std::fprintf(stderr, "save data: %s%s is damaged; kept as %s%s, starting from the defaults\n",
                 folder.c_str(), std::string(kSaveFileName).c_str(), folder.c_str(), aside.c_str());
}

}  // namespace

void maskBytes(std::span<unsigned char> bytes) {
    for (unsigned char& byte : bytes) {
        byte ^= kWritableFileMask;
    }
}

void maskBytes(std::string& bytes) {
    for (char& byte : bytes) {
        byte = static_cast<char>(static_cast<unsigned char>(byte) ^ kWritableFileMask);
    }
}

SaveData::SaveData() {
    for (const Field& field : kFields) {
        store_.SetVarInt32(field.storeKey, 0);
    }
    store_.SetVarInt32(kSingleClearLv.storeKey, kNoLevelCleared);
}

int32_t SaveData::getWin() const {
    return store_.GetVarInt32(kWin.storeKey);
}
void SaveData::setWin(int32_t value) {
    store_.SetVarInt32(kWin.storeKey, value);
}
int32_t SaveData::getDraw() const {
    return store_.GetVarInt32(kDraw.storeKey);
}
void SaveData::setDraw(int32_t value) {
    store_.SetVarInt32(kDraw.storeKey, value);
}
int32_t SaveData::getLose() const {
    return store_.GetVarInt32(kLose.storeKey);
}
void SaveData::setLose(int32_t value) {
    store_.SetVarInt32(kLose.storeKey, value);
}
int32_t SaveData::getSingleWinPoint() const {
    return store_.GetVarInt32(kSingleWinPoint.storeKey);
}
void SaveData::setSingleWinPoint(int32_t value) {
    store_.SetVarInt32(kSingleWinPoint.storeKey, value);
}
int32_t SaveData::getSingle33WinPoint() const {
    return store_.GetVarInt32(kSingle33WinPoint.storeKey);
}
void SaveData::setSingle33WinPoint(int32_t value) {
    store_.SetVarInt32(kSingle33WinPoint.storeKey, value);
}
int32_t SaveData::getSingleWinCnt() const {
    return store_.GetVarInt32(kSingleWinCnt.storeKey);
}
void SaveData::setSingleWinCnt(int32_t value) {
    store_.SetVarInt32(kSingleWinCnt.storeKey, value);
}
int32_t SaveData::getSingleClearLv() const {
    return store_.GetVarInt32(kSingleClearLv.storeKey);
}
void SaveData::setSingleClearLv(int32_t value) {
    store_.SetVarInt32(kSingleClearLv.storeKey, value);
}

SaveData::Values SaveData::values() const {
    Values values{};
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        values[i] = store_.GetVarInt32(kFields[i].storeKey);
    }
    return values;
}

void SaveData::setValues(const Values& values) {
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        store_.SetVarInt32(kFields[i].storeKey, values[i]);
    }
}

std::string SaveData::toJsonStr() const {
    Json::Value record(Json::objectValue);
    for (const Field& field : kFields) {
        record[field.jsonKey] = store_.GetVarInt32(field.storeKey);
    }
    return json::styled(record);
}

bool SaveData::setfromJsonString(std::string_view text) {
    Json::Value record;
    // A record is an object; any other JSON value is a damaged file, not a record of zeros.
    if (!json::parse(text, record) || !record.isObject()) {
        return false;
    }
    for (const Field& field : kFields) {
        store_.SetVarInt32(field.storeKey, json::intMember(record, field.jsonKey));
    }
    return true;
}

bool saveSaveData(const SaveData& data) {
    std::string bytes = data.toJsonStr();
    maskBytes(bytes);
    return ztutils::saveFile(kSaveFileName, bytes.data(), bytes.size());
}

bool loadSaveData(SaveData& data) {
    std::size_t length = 0;
    std::unique_ptr<unsigned char[]> bytes =
        ztutils::loadFile(kSaveFileName, "rb", length, kMaxSaveFileSize);
    if (!bytes) {
        return false;
    }
    const std::span<unsigned char> content(bytes.get(), length);
    maskBytes(content);
    const auto* chars = reinterpret_cast<const char*>(content.data());
    const std::size_t textLength = strnlen(chars, length);  // up to the first NUL
    if (data.setfromJsonString(std::string_view(chars, textLength))) {
        return true;
    }
    keepDamagedSaveFile();
    return false;
}

}  // namespace gridora

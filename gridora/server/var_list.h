#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "gridora/util/uvar_encrypt.h"

namespace gridora {

// The values the game-data server may send, with the device's country and language, each under
// its fixed "SVR_" key in the obfuscated store. Nothing is persisted: every launch starts from
// the initial values.
class VarList : public UVarEncrypt {
public:
    // The version number of this build, against which the server's versions are compared.
    static constexpr int32_t kBuildVersion = 25;

    // The process-wide instance, created and initialised on first use.
    static VarList* getInstance();
    static void purgeSharedVarLIst();

    // A fresh list holding the initial values (the singleton is one of these).
    VarList();
    ~VarList() override = default;

    // Country and language from the host.
    void setInitVar();

    void setSVR_VAR_Country(const std::string& value);
    std::string getSVR_VAR_Country() const;
    void setSVR_VAR_Language(const std::string& value);
    std::string getSVR_VAR_Language() const;
    void setSVR_VAR_Version(int32_t value);
    int32_t getSVR_VAR_Version() const;
    // Store identifiers: every "OA" in the given text is stored as "00".
    void setSVR_VAR_AID(const std::string& value);
    std::string getSVR_VAR_AID() const;
    void setSVR_VAR_Notify_TxtValue(const std::string& value);
    std::string getSVR_VAR_Notify_TxtValue() const;
    void setSVR_VAR_Notify_ImgValue(const std::string& value);
    std::string getSVR_VAR_Notify_ImgValue() const;
    void setSVR_VAR_Notify_Link(const std::string& value);
    std::string getSVR_VAR_Notify_Link() const;
    void setSVR_VAR_Game_Var(const std::string& value);
    std::string getSVR_VAR_Game_Var() const;
    void setSVR_VAR_GameUpdate_Var(const std::string& value);
    std::string getSVR_VAR_GameUpdate_Var() const;
    void setSVR_Gift_Kind(int32_t value);
    int32_t getSVR_Gift_Kind() const;
    void setSVR_Gift_Value(const std::string& value);
    std::string getSVR_Gift_Value() const;
    void setCrossOn(int32_t value);
    bool getCrossOn() const;  // true only for the stored value 1
    void setCross_Svr_OK(int32_t value);
    bool getCross_Svr_OK() const;  // true only for the stored value 1
    void setCross_ImgUrl(const std::string& url, int index);
    std::string getCross_ImgUrl(int index) const;
    void setCross_Link(const std::string& link, int index);  // "OA" stored as "00"
    std::string getCross_Link(int index) const;
    void setSVR_VAR_Option_Update_Version(int32_t value);
    int32_t getSVR_VAR_Option_Update_Version() const;
    void setSVR_VAR_Option_Update_AID(const std::string& value);  // "OA" stored as "00"
    std::string getSVR_VAR_Option_Update_AID() const;
    void setSVR_VAR_Option_Update_VALUE(const std::string& value);
    std::string getSVR_VAR_Option_Update_VALUE() const;

    // versionOk and updateAvailable from the stored versions.
    void checkVarList();
    // noticeTextOn and noticeImageOn from the stored notice; a notice image is handed to
    // onNoticeImage with the file name it is to be saved under.
    void checkNotify();
    // A pending gift is handed to onGift.
    void checkGift();

    // Server texts: JSON objects keyed by language ("ko", "ja", "en") or country ("kr", "jp",
    // "us"); anything unparseable leaves the values as each operation states.
    void parseNotifyTxt(std::string_view text);
    void parseNotifyUrl(std::string_view text);
    void parseGameVar();
    void parseGameUpdateVar();

    // The notice language ("ko", "ja" or "en") and configuration country ("kr", "jp" or "us").
    std::string noticeLanguage() const;
    std::string configCountry() const;

    bool versionChecked = false;
    bool versionOk = true;
    bool updateAvailable = false;
    bool noticeTextOn = false;
    bool noticeImageOn = false;

    // Filled by the image downloader and the gift claimer while they exist.
    std::function<void(const std::string& url, const std::string& fileName)> onNoticeImage;
    std::function<void(int32_t kind)> onGift;

private:
    void setText(std::string_view key, const std::string& value);
    std::string noticeMember(std::string_view text) const;
};

}  // namespace gridora

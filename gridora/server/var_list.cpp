/*
 * Keeps the server's values in the encrypted variable store and derives from them the flags and
 * callbacks the game acts on. Raw texts go in through the setters or the parse methods, which pick
 * the member for the device's language or country and store the result under its own key. The
 * check methods then read the stored values back: checkVarList() and checkNotify() set the public
 * flags, while checkNotify() and checkGift() also call the handlers if they are filled. Parsing
 * does not refresh the flags, so a check must follow it.
 */
#include "gridora/server/var_list.h"

#include <memory>

#include "gridora/host/host_calls.h"
#include "gridora/server/download_name.h"
#include "gridora/util/json_text.h"
#include "gridora/util/ztutils.h"

namespace gridora {

namespace {

constexpr std::string_view kCountry = "SVR_COUNTRY";
constexpr std::string_view kLanguage = "SVR_LANGUAGE";
constexpr std::string_view kVersion = "SVR_VERSION";
constexpr std::string_view kAid = "SVR_AID";
constexpr std::string_view kNoticeText = "SVR_NTFY_TXTVLU";
constexpr std::string_view kNoticeImage = "SVR_NTFY_IMGVLU";
constexpr std::string_view kNoticeLink = "SVR_NTFY_LNK";
constexpr std::string_view kGameVar = "SVR_GAME_VAR";
constexpr std::string_view kGameUpdateVar = "SVR_GAMEUP_VAR";
constexpr std::string_view kGiftKind = "SVR_GIFT_KND";
constexpr std::string_view kGiftValue = "SVR_GIFT_VALUE";
constexpr std::string_view kCrossLinkOn = "SVR_CRSS_LINK_ON";
constexpr std::string_view kCrossServerOk = "SVR_CRSS_SVR_OK";
constexpr std::string_view kCrossImageUrl = "SVR_CRSS_IMG_URL";
constexpr std::string_view kCrossLink = "SVR_CRSS_LNK";
constexpr std::string_view kOptionUpdateVersion = "SVR_OPTN_UPDTVERSION";
constexpr std::string_view kOptionUpdateAid = "SVR_OPTN_UPDT_AID";
constexpr std::string_view kOptionUpdateValue = "SVR_OPTN_UPDT_VALUE";

constexpr const char* kDefaultStoreId = "com.zentor.grd_gg";
constexpr const char* kDefaultNotice = "test notify";

std::unique_ptr<VarList> g_instance;

// The index is appended in decimal, so each index has its own entry: "SVR_CRSS_LNK" with 0 becomes
// "SVR_CRSS_LNK0".
std::string indexedKey(std::string_view prefix, int index) {
    return std::string(prefix) + std::to_string(index);
}

std::string storeId(std::string text) {
    // The text is taken by value, so the replacement leaves the caller's string alone: "gameOA7"
    // is stored as "game007".
    ztutils::ReplaceString(text, "OA", "00");
    return text;
}

}  // namespace

VarList* VarList::getInstance() {
    if (!g_instance) {
        g_instance = std::make_unique<VarList>();
    }
    return g_instance.get();
}

void VarList::purgeSharedVarLIst() {
    // Pointers from getInstance() dangle after this, and the handlers in onNoticeImage and onGift
    // go with the object. The next getInstance() starts again from the initial values.
    g_instance.reset();
}

VarList::VarList() {
    setSVR_VAR_Country("");
    setSVR_VAR_Language("");
    setSVR_VAR_Version(kBuildVersion);
    setSVR_VAR_AID(kDefaultStoreId);
    setSVR_VAR_Notify_TxtValue(kDefaultNotice);
    setSVR_VAR_Notify_ImgValue("");
    setSVR_VAR_Notify_Link("");
    setSVR_VAR_Game_Var("");
    setSVR_VAR_GameUpdate_Var("");
    setSVR_Gift_Kind(0);
    setSVR_Gift_Value("");
    setCrossOn(0);
    setCross_Svr_OK(0);
    // Only index 0 of the image addresses and links gets an initial value; other indices have no
    // entry until they are set.
    setCross_ImgUrl("", 0);
    setCross_Link("", 0);
    setSVR_VAR_Option_Update_Version(0);
    setSVR_VAR_Option_Update_AID(kDefaultStoreId);
    setSVR_VAR_Option_Update_VALUE("");
    // Runs last because it reads both versions set above. With 25 and 0 it gives versionOk true
    // and updateAvailable false.
    checkVarList();
}

void VarList::setInitVar() {
    // Needed before the parse methods, which choose their member by these two values. While they
    // are still empty, the choice falls to "en" and "kr".
    setSVR_VAR_Country(getDeviceCountry());
    setSVR_VAR_Language(getDeviceLanguage());
}

void VarList::setText(std::string_view key, const std::string& value) {
    // The length is passed along, so the value's extent does not depend on a terminating zero.
    SetVar(key, value.data(), value.size());
}

void VarList::setSVR_VAR_Country(const std::string& value) {
    setText(kCountry, value);
}
std::string VarList::getSVR_VAR_Country() const {
    return GetVarString(kCountry);
}
void VarList::setSVR_VAR_Language(const std::string& value) {
    setText(kLanguage, value);
}
std::string VarList::getSVR_VAR_Language() const {
    return GetVarString(kLanguage);
}
void VarList::setSVR_VAR_Version(int32_t value) {
    SetVarInt32(kVersion, value);
}
int32_t VarList::getSVR_VAR_Version() const {
    return GetVarInt32(kVersion);
}
void VarList::setSVR_VAR_AID(const std::string& value) {
    setText(kAid, storeId(value));
}
std::string VarList::getSVR_VAR_AID() const {
    return GetVarString(kAid);
}
void VarList::setSVR_VAR_Notify_TxtValue(const std::string& value) {
    setText(kNoticeText, value);
}
std::string VarList::getSVR_VAR_Notify_TxtValue() const {
    return GetVarString(kNoticeText);
}
void VarList::setSVR_VAR_Notify_ImgValue(const std::string& value) {
    setText(kNoticeImage, value);
}
std::string VarList::getSVR_VAR_Notify_ImgValue() const {
    return GetVarString(kNoticeImage);
}
void VarList::setSVR_VAR_Notify_Link(const std::string& value) {
    setText(kNoticeLink, value);
}
std::string VarList::getSVR_VAR_Notify_Link() const {
    return GetVarString(kNoticeLink);
}
void VarList::setSVR_VAR_Game_Var(const std::string& value) {
    setText(kGameVar, value);
}
std::string VarList::getSVR_VAR_Game_Var() const {
    return GetVarString(kGameVar);
}
void VarList::setSVR_VAR_GameUpdate_Var(const std::string& value) {
    setText(kGameUpdateVar, value);
}
std::string VarList::getSVR_VAR_GameUpdate_Var() const {
    return GetVarString(kGameUpdateVar);
}
void VarList::setSVR_Gift_Kind(int32_t value) {
    SetVarInt32(kGiftKind, value);
}
int32_t VarList::getSVR_Gift_Kind() const {
    return GetVarInt32(kGiftKind);
}
void VarList::setSVR_Gift_Value(const std::string& value) {
    setText(kGiftValue, value);
}
std::string VarList::getSVR_Gift_Value() const {
    return GetVarString(kGiftValue);
}
void VarList::setCrossOn(int32_t value) {
    SetVarInt32(kCrossLinkOn, value);
}
bool VarList::getCrossOn() const {
    return GetVarInt32(kCrossLinkOn) == 1;
}
void VarList::setCross_Svr_OK(int32_t value) {
    SetVarInt32(kCrossServerOk, value);
}
bool VarList::getCross_Svr_OK() const {
    return GetVarInt32(kCrossServerOk) == 1;
}

void VarList::setCross_ImgUrl(const std::string& url, int index) {
    setText(indexedKey(kCrossImageUrl, index), url);
}

std::string VarList::getCross_ImgUrl(int index) const {
    return GetVarString(indexedKey(kCrossImageUrl, index));
}

void VarList::setCross_Link(const std::string& link, int index) {
    setText(indexedKey(kCrossLink, index), storeId(link));
}

std::string VarList::getCross_Link(int index) const {
    return GetVarString(indexedKey(kCrossLink, index));
}

void VarList::setSVR_VAR_Option_Update_Version(int32_t value) {
    SetVarInt32(kOptionUpdateVersion, value);
}
int32_t VarList::getSVR_VAR_Option_Update_Version() const {
    return GetVarInt32(kOptionUpdateVersion);
}
void VarList::setSVR_VAR_Option_Update_AID(const std::string& value) {
    setText(kOptionUpdateAid, storeId(value));
}
std::string VarList::getSVR_VAR_Option_Update_AID() const {
    return GetVarString(kOptionUpdateAid);
}
void VarList::setSVR_VAR_Option_Update_VALUE(const std::string& value) {
    setText(kOptionUpdateValue, value);
}
std::string VarList::getSVR_VAR_Option_Update_VALUE() const {
    return GetVarString(kOptionUpdateValue);
}

void VarList::checkVarList() {
    // The server's version is the lowest build it accepts: 25 passes for build 25, while 26 makes
    // versionOk false.
    versionOk = getSVR_VAR_Version() <= kBuildVersion;
    const int32_t offered = getSVR_VAR_Option_Update_Version();
    // An update is optional news, kept apart from versionOk. An offered 0 or 25 means none for
    // build 25; 26 sets the flag.
    updateAvailable = offered != 0 && offered > kBuildVersion;
}

void VarList::checkNotify() {
    noticeTextOn = !getSVR_VAR_Notify_TxtValue().empty();
    const std::string image = getSVR_VAR_Notify_ImgValue();
    // The flag follows the stored address alone, so it can be true although the handler below is
    // not called, because the address gives no usable file name or no handler is set.
    noticeImageOn = !image.empty();
    if (!noticeImageOn) {
        return;
    }
    const std::string fileName = safeDownloadName(image);
    if (!fileName.empty() && onNoticeImage) {
        onNoticeImage(image, fileName);
    }
}

void VarList::checkGift() {
    const int32_t kind = getSVR_Gift_Kind();
    // The kind is not cleared here, so while it stays non-zero each call hands it over again.
    if (kind != 0 && onGift) {
        onGift(kind);
    }
}

std::string VarList::noticeLanguage() const {
    const std::string language = getSVR_VAR_Language();
    for (const char* code : {"ko", "ja"}) {
        // Only the start is compared, without regard to case, so a regional form such as "ko-KR"
        // still gives "ko". Any language but these two, or an empty one, ends at "en".
        if (ztutils::istartsWith(language, code)) {
            return code;
        }
    }
    return "en";
}

std::string VarList::configCountry() const {
    const std::string country = getSVR_VAR_Country();
    for (const char* code : {"kr", "jp", "us"}) {
        if (ztutils::istartsWith(country, code)) {
            return code;
        }
    }
    // Unknown and empty countries use the Korean configuration.
    return "kr";
}

std::string VarList::noticeMember(std::string_view text) const {
    Json::Value notice;
    if (!json::parse(text, notice)) {
        return {};
    }
    return json::stringMember(notice, noticeLanguage().c_str());
}

void VarList::parseNotifyTxt(std::string_view text) {
    // The result is stored even when it is empty, so an unparseable text clears the earlier
    // notice, and the next checkNotify() turns noticeTextOn off.
    setSVR_VAR_Notify_TxtValue(noticeMember(text));
}

void VarList::parseNotifyUrl(std::string_view text) {
    setSVR_VAR_Notify_ImgValue(noticeMember(text));
}

void VarList::parseGameVar() {
    Json::Value config;
    if (!json::parse(getSVR_VAR_Game_Var(), config)) {
        // An unparseable text keeps the earlier link and cross setting, whereas a valid one
        // without this country's object resets both below.
        return;
    }
    const Json::Value* forCountry = json::objectMember(config, configCountry().c_str());
    if (forCountry == nullptr) {
        setSVR_VAR_Notify_Link("");
        setCrossOn(0);
        return;
    }
    setSVR_VAR_Notify_Link(json::stringMember(*forCountry, "notilink"));
    const std::string crossOn = json::stringMember(*forCountry, "crosson", "N");
    // Only the first letter counts, in either case: "Y" and "yes" store 1, while "N", "1" and an
    // empty text store 0. A missing member takes the default "N".
    setCrossOn(!crossOn.empty() && (crossOn[0] == 'Y' || crossOn[0] == 'y') ? 1 : 0);
}

void VarList::parseGameUpdateVar() {
    Json::Value config;
    if (!json::parse(getSVR_VAR_GameUpdate_Var(), config)) {
        return;
    }
    // An empty object stands in for a missing country, so each member below takes its default
    // instead of keeping its earlier value. Both versions then become 25, which checkVarList()
    // reads as an accepted build with no update.
    static const Json::Value kNone(Json::objectValue);
    const Json::Value* found = json::objectMember(config, configCountry().c_str());
    const Json::Value& update = found != nullptr ? *found : kNone;
    setSVR_VAR_Version(json::intMember(update, "version", kBuildVersion));
    setSVR_VAR_AID(json::stringMember(update, "aid", kDefaultStoreId));
    setSVR_VAR_Option_Update_Version(json::intMember(update, "subversion", kBuildVersion));
    setSVR_VAR_Option_Update_AID(json::stringMember(update, "subaid", kDefaultStoreId));
    setSVR_VAR_Option_Update_VALUE(json::stringMember(update, "subdesc"));
}

}  // namespace gridora

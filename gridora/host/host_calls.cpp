#include "gridora/host/host_calls.h"

#include "gridora/util/json_text.h"
#include "gridora/util/ztutils.h"

namespace gridora {

namespace m = host::methods;
using host::HostArg;

namespace {

void callWithText(const host::HostMethod& method, const std::string& text) {
    const std::array<HostArg, 1> args{text};
    host::callVoid(method, args);
}

void callWithKindAndText(const host::HostMethod& method, int32_t kind, const std::string& text) {
    const std::array<HostArg, 2> args{kind, text};
    host::callVoid(method, args);
}

Json::Value failedAnswer() {
    Json::Value answer(Json::objectValue);
    answer["ret_code"] = "50001";
    return answer;
}

}  // namespace

Json::Value ztPlayGameMessage(const Json::Value& command) {
    const std::array<HostArg, 1> args{json::styled(command)};
    std::optional<host::HostResult> result = host::call(m::kZtPlayGameMessage, args);
    if (!result || !std::holds_alternative<std::string>(*result)) {
        return failedAnswer();
    }
    Json::Value answer;
    if (!json::parse(std::get<std::string>(*result), answer)) {
        return failedAnswer();
    }
    return answer;
}

std::string getDeviceCountry() {
    return host::callString(m::kGetCountry);
}
std::string getDeviceLanguage() {
    return host::callString(m::kGetLanguage);
}

void showAd(int32_t kind) {
    const std::array<HostArg, 1> args{kind};
    host::callVoid(m::kShowAd, args);
}

void hideAd() {
    host::callVoid(m::kHideAd);
}

int32_t showMidAd(int32_t kind) {
    const std::array<HostArg, 1> args{kind};
    return host::callInt(m::kShowMidAd, args);
}

void hideMidAd() {
    host::callVoid(m::kHideMidAd);
}
void showFullAd() {
    host::callVoid(m::kShowFullAd);
}

void goUpdate(int32_t store, const std::string& id) {
    callWithKindAndText(m::kGoUpdate, store, id);
}

void goMarketApp(int32_t store, const std::string& id) {
    callWithKindAndText(m::kGoMarketApp, store, id);
}

void gomyapp() {
    goMarketApp(host::kStoreKind, std::string(host::kAppStoreId));
}
void goGoogleZentor() {
    host::callVoid(m::kGoGoogleZentor);
}
void goZentorYouTube() {
    host::callVoid(m::kGoZentorYouTube);
}
void openUrl(const std::string& url) {
    callWithText(m::kOpenUrl, url);
}
void goshare() {
    host::callVoid(m::kGoShare);
}
// Toasts are text-table texts (with a player's name at most): the host shows what it is given,
// so the line-break marks are made line breaks here.
void toast(const std::string& text) {
    callWithText(m::kMakeToast, ztutils::withLineBreaks(text));
}
void toastLong(const std::string& text) {
    callWithText(m::kMakeToastLong, ztutils::withLineBreaks(text));
}

void sendTrackerInfo(const std::string& screen, const std::string& category,
                     const std::string& action, const std::string& label, int64_t value) {
    const std::array<HostArg, 5> args{screen, category, action, label, value};
    host::callVoid(m::kSendTrackerInfo, args);
}

void sendTrackerScreenInfo(const std::string& name) {
    callWithText(m::kSendTrackerScreenInfo, name);
}

bool checkNet() {
    return host::callBool(m::kCheckNet);
}

std::string gdpr_getCountry() {
    return host::callString(m::kGdprGetCountry);
}
void gdpr_openUrl(const std::string& url) {
    callWithText(m::kGdprOpenUrl, url);
}

void cross_goMarketApp(int32_t kind, const std::string& package) {
    callWithKindAndText(m::kCrossGoMarketApp, kind, package);
}

void cross_makeToast(const std::string& text) {
    callWithText(m::kCrossMakeToast, text);
}
std::string cross_getCountry() {
    return host::callString(m::kCrossGetCountry);
}
std::string cross_getLanguage() {
    return host::callString(m::kCrossGetLanguage);
}

void cross_sendAnalytics(const std::string& name, const std::string& json) {
    const std::array<HostArg, 2> args{name, json};
    host::callVoid(m::kCrossSendAnalytics, args);
}

void cross_setSubscribeTopic(const std::string& topic) {
    callWithText(m::kCrossSetSubscribeTopic, topic);
}

void cross_setUnsubscribeTopic(const std::string& topic) {
    callWithText(m::kCrossSetUnsubscribeTopic, topic);
}

}  // namespace gridora

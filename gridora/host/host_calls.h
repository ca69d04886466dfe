#pragma once

#include <json/value.h>

#include <array>
#include <cstdint>
#include <string>

#include "gridora/host/host_bridge.h"

// Every call the library makes into the host shell. Each looks its method up when it is made;
// a host without the method makes the call a no-op with the default result.
namespace gridora {

namespace host {

inline constexpr std::string_view kJniMethodsClass = "com/zentor/util/JniMethods";
inline constexpr std::string_view kActivityClass = "com/zentor/grd_gg/Gridora";
inline constexpr std::string_view kGdprClass = "com/zentor/util/GdprManager";
inline constexpr std::string_view kCrossClass = "com/zentor/util/CrossManager";

// The application's own store identifier and the store kind the host expects.
inline constexpr std::string_view kAppStoreId = "com.zentor.grd_gg";
inline constexpr int32_t kStoreKind = 4;

namespace methods {
inline constexpr HostMethod kZtPlayGameMessage{kActivityClass, "ztPlayGameMessage",
                                               "(Ljava/lang/String;)Ljava/lang/String;"};
inline constexpr HostMethod kGetCountry{kJniMethodsClass, "getCountry", "()Ljava/lang/String;"};
inline constexpr HostMethod kGetLanguage{kJniMethodsClass, "getLanguage", "()Ljava/lang/String;"};
inline constexpr HostMethod kShowAd{kJniMethodsClass, "showAd", "(I)V"};
inline constexpr HostMethod kHideAd{kJniMethodsClass, "hideAd", "()V"};
inline constexpr HostMethod kShowMidAd{kJniMethodsClass, "showMidAd", "(I)I"};
inline constexpr HostMethod kHideMidAd{kJniMethodsClass, "hideMidAd", "()V"};
inline constexpr HostMethod kShowFullAd{kJniMethodsClass, "showFullAd", "()V"};
inline constexpr HostMethod kGoUpdate{kJniMethodsClass, "goUpdate", "(ILjava/lang/String;)V"};
inline constexpr HostMethod kGoMarketApp{kJniMethodsClass, "goMarketApp", "(ILjava/lang/String;)V"};
inline constexpr HostMethod kGoGoogleZentor{kJniMethodsClass, "goGoogleZentor", "()V"};
inline constexpr HostMethod kGoZentorYouTube{kJniMethodsClass, "goZentorYouTube", "()V"};
inline constexpr HostMethod kOpenUrl{kJniMethodsClass, "openUrl", "(Ljava/lang/String;)V"};
inline constexpr HostMethod kGoShare{kJniMethodsClass, "goshare", "()V"};
inline constexpr HostMethod kMakeToast{kJniMethodsClass, "makeToast", "(Ljava/lang/String;)V"};
inline constexpr HostMethod kMakeToastLong{kJniMethodsClass, "makeToastLong",
                                           "(Ljava/lang/String;)V"};
inline constexpr HostMethod kSendTrackerInfo{
    kJniMethodsClass, "sendTrackerInfo",
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;J)V"};
inline constexpr HostMethod kSendTrackerScreenInfo{kJniMethodsClass, "sendTrackerScreenInfo",
                                                   "(Ljava/lang/String;)V"};
inline constexpr HostMethod kCheckNet{kJniMethodsClass, "checkNet", "()Z"};

inline constexpr HostMethod kGdprGetCountry{kGdprClass, "gdpr_getCountry", "()Ljava/lang/String;"};
inline constexpr HostMethod kGdprOpenUrl{kGdprClass, "gdpr_openUrl", "(Ljava/lang/String;)V"};

inline constexpr HostMethod kCrossGoMarketApp{kCrossClass, "cross_goMarketApp",
                                              "(ILjava/lang/String;)V"};
inline constexpr HostMethod kCrossMakeToast{kCrossClass, "cross_makeToast",
                                            "(Ljava/lang/String;)V"};
inline constexpr HostMethod kCrossGetCountry{kCrossClass, "cross_getCountry",
                                             "()Ljava/lang/String;"};
inline constexpr HostMethod kCrossGetLanguage{kCrossClass, "cross_getLanguage",
                                              "()Ljava/lang/String;"};
inline constexpr HostMethod kCrossSendAnalytics{kCrossClass, "cross_sendAnalytics",
                                                "(Ljava/lang/String;Ljava/lang/String;)V"};
inline constexpr HostMethod kCrossSetSubscribeTopic{kCrossClass, "cross_setSubscribeTopic",
                                                    "(Ljava/lang/String;)V"};
inline constexpr HostMethod kCrossSetUnsubscribeTopic{kCrossClass, "cross_setUnsubscribeTopic",
                                                      "(Ljava/lang/String;)V"};

// The whole contract, for hosts that register every method (desktop, tests).
inline constexpr std::array kAll{kZtPlayGameMessage,
                                 kGetCountry,
                                 kGetLanguage,
                                 kShowAd,
                                 kHideAd,
                                 kShowMidAd,
                                 kHideMidAd,
                                 kShowFullAd,
                                 kGoUpdate,
                                 kGoMarketApp,
                                 kGoGoogleZentor,
                                 kGoZentorYouTube,
                                 kOpenUrl,
                                 kGoShare,
                                 kMakeToast,
                                 kMakeToastLong,
                                 kSendTrackerInfo,
                                 kSendTrackerScreenInfo,
                                 kCheckNet,
                                 kGdprGetCountry,
                                 kGdprOpenUrl,
                                 kCrossGoMarketApp,
                                 kCrossMakeToast,
                                 kCrossGetCountry,
                                 kCrossGetLanguage,
                                 kCrossSendAnalytics,
                                 kCrossSetSubscribeTopic,
                                 kCrossSetUnsubscribeTopic};
}  // namespace methods

}  // namespace host

// Game-service channel: one command sent as styled JSON text; the host's immediate answer
// parsed. A missing method or an answer that is not JSON gives {"ret_code":"50001"}.
Json::Value ztPlayGameMessage(const Json::Value& command);

std::string getDeviceCountry();
std::string getDeviceLanguage();

void showAd(int32_t kind);
void hideAd();
int32_t showMidAd(int32_t kind);
void hideMidAd();
void showFullAd();

void goUpdate(int32_t store, const std::string& id);
void goMarketApp(int32_t store, const std::string& id);
// This application's own store page (the review request).
void gomyapp();
void goGoogleZentor();
void goZentorYouTube();
void openUrl(const std::string& url);
void goshare();

// The text with each "|" shown as a line break.
void toast(const std::string& text);
void toastLong(const std::string& text);

void sendTrackerInfo(const std::string& screen, const std::string& category,
                     const std::string& action, const std::string& label, int64_t value);
void sendTrackerScreenInfo(const std::string& name);
bool checkNet();

std::string gdpr_getCountry();
void gdpr_openUrl(const std::string& url);

void cross_goMarketApp(int32_t kind, const std::string& package);
void cross_makeToast(const std::string& text);
std::string cross_getCountry();
std::string cross_getLanguage();
void cross_sendAnalytics(const std::string& name, const std::string& json);
void cross_setSubscribeTopic(const std::string& topic);
void cross_setUnsubscribeTopic(const std::string& topic);

}  // namespace gridora

/*
 * Answers the game's calls to its phone host with what a desktop can do. The constructor stores
 * the services, then registers handlers group by group; those that need a service capture this and
 * read it when called, so the object must stay at one address and outlive the calls. Text
 * arguments go through textArg, which turns an absent or non-text one into empty text. A separate
 * function looks for a network interface in use.
 */
#include "apps/desktop/desktop_host.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include "apps/desktop/web_opener.h"
#include "gridora/host/host_calls.h"
#include "gridora/util/json_text.h"

namespace gridora::desktop {

namespace m = host::methods;
using host::HostArg;
using host::HostResult;

namespace {

// Returns a reference, so the fallback is a static string that outlives the call; otherwise the
// result is valid only as long as args.
const std::string& textArg(std::span<const HostArg> args, std::size_t index) {
    static const std::string empty;
    if (index >= args.size()) {
        return empty;
    }
    const auto* text = std::get_if<std::string>(&args[index]);
    return text != nullptr ? *text : empty;
}

// The immediate answer of a phone whose game service is absent; no later answers follow.
std::string answerWithoutGameService(const std::string& commandText) {
    Json::Value command;
    Json::Value answer(Json::objectValue);
    // Text that does not parse still gets both ret members, only without "command".
    if (json::parse(commandText, command)) {
        answer["command"] = json::stringMember(command, "command");
    }
    answer["ret_code"] = "50001";
    answer["ret_msg"] = "";
    return json::styled(answer);
}

bool isSignIn(const std::string& commandText) {
    Json::Value command;
    return json::parse(commandText, command) &&
           json::stringMember(command, "command") == "googlelogin";
}

}  // namespace

DesktopHost::DesktopHost(DesktopServices services) : services_(std::move(services)) {
    registerLocale();
    registerSilentMethods();
    registerPages();
    registerMessages();
    registerGameService();
}

void DesktopHost::registerLocale() {
    auto language = [this](std::span<const HostArg>) -> HostResult {
        return services_.locale.language;
    };
    auto country = [this](std::span<const HostArg>) -> HostResult {
        return services_.locale.country;
    };
    add(m::kGetLanguage, language);
    add(m::kCrossGetLanguage, language);
    add(m::kGetCountry, country);
    add(m::kGdprGetCountry, country);
    add(m::kCrossGetCountry, country);
    add(m::kCheckNet, [this](std::span<const HostArg>) -> HostResult {
        // Calling an empty std::function throws, so an unset check answers false instead.
        return services_.networkAvailable && services_.networkAvailable();
    });
}

void DesktopHost::registerSilentMethods() {
    auto nothing = [](std::span<const HostArg>) -> HostResult { return std::monostate{}; };
    for (const host::HostMethod& method :
         {m::kShowAd, m::kHideAd, m::kHideMidAd, m::kShowFullAd, m::kSendTrackerInfo,
          m::kSendTrackerScreenInfo, m::kCrossSendAnalytics, m::kCrossSetSubscribeTopic,
          m::kCrossSetUnsubscribeTopic}) {
        add(method, nothing);
    }
    // This one answers a number, so it cannot share the empty handler.
    add(m::kShowMidAd, [](std::span<const HostArg>) -> HostResult { return int32_t{0}; });
}

void DesktopHost::registerPages() {
    auto open = [this](std::span<const HostArg> args) -> HostResult {
        const std::string& url = textArg(args, 0);
        // Other text is dropped silently, and the caller gets the same empty answer whether or not
        // a page opened.
        if (isWebAddress(url) && services_.openWebAddress) {
            services_.openWebAddress(url);
        }
        return std::monostate{};
    };
    add(m::kOpenUrl, open);
    add(m::kGdprOpenUrl, open);

    // A desktop has no application store: the player learns where the page would open.
    auto storePage = [this](std::span<const HostArg> args) -> HostResult {
        // The name is the second argument. Toast is called without testing that it is set, so the
        // services must provide it.
        services_.toast("Store page " + textArg(args, 1) + " opens on the phone.",
                        ToastLength::Short);
        return std::monostate{};
    };
    add(m::kGoUpdate, storePage);
    add(m::kGoMarketApp, storePage);
    add(m::kCrossGoMarketApp, storePage);
    // Takes a pointer to the member, not its text, so one lambda serves both pages and reads the
    // address at call time.
    auto makerPage = [this](const std::string DesktopServices::*page) {
        return [this, page](std::span<const HostArg>) -> HostResult {
            const std::string& url = services_.*page;
            if (isWebAddress(url) && services_.openWebAddress) {
                services_.openWebAddress(url);
            }
            return std::monostate{};
        };
    };
    add(m::kGoGoogleZentor, makerPage(&DesktopServices::storePage));
    add(m::kGoZentorYouTube, makerPage(&DesktopServices::videoPage));

    add(m::kGoShare, [this](std::span<const HostArg>) -> HostResult {
        // The toast says a copy was made, so it waits for the clipboard to report true; in a
        // screenshot run it reports false.
        if (services_.copyToClipboard && services_.copyToClipboard(std::string(kShareText))) {
            services_.toast(std::string(kShareToast), ToastLength::Short);
        }
        return std::monostate{};
    });
}

void DesktopHost::registerMessages() {
    auto toastOf = [this](ToastLength length) {
        return [this, length](std::span<const HostArg> args) -> HostResult {
            services_.toast(textArg(args, 0), length);
            return std::monostate{};
        };
    };
    add(m::kMakeToast, toastOf(ToastLength::Short));
    add(m::kCrossMakeToast, toastOf(ToastLength::Short));
    add(m::kMakeToastLong, toastOf(ToastLength::Long));
}

void DesktopHost::registerGameService() {
    add(m::kZtPlayGameMessage, [this](std::span<const HostArg> args) -> HostResult {
        const std::string& command = textArg(args, 0);
        if (services_.gameService) {
            return services_.gameService(command);
        }
        // Only a sign-in is announced; other commands, and text that does not parse, just get the
        // answer below.
        if (isSignIn(command)) {
            services_.toast(std::string(kNoSignInToast), ToastLength::Short);
        }
        return answerWithoutGameService(command);
    });
}

bool hasNetworkInterface() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return false;
    }
    bool found = false;
    for (const ifaddrs* entry = list; entry != nullptr && !found; entry = entry->ifa_next) {
        const unsigned flags = entry->ifa_flags;
        // The list has an entry per address, of other families too, and ifa_addr may be null; an
        // interface without an IP address does not count.
        const bool inet = entry->ifa_addr != nullptr && (entry->ifa_addr->sa_family == AF_INET ||
                                                         entry->ifa_addr->sa_family == AF_INET6);
        // IFF_UP says the interface is enabled, IFF_RUNNING that it is operational; both are
        // needed. A match ends the loop through found, not a return, so the list is still freed.
        found = inet && (flags & IFF_UP) != 0 && (flags & IFF_RUNNING) != 0 &&
                (flags & IFF_LOOPBACK) == 0;
    }
    freeifaddrs(list);
    return found;
}

}  // namespace gridora::desktop

#pragma once

#include <functional>
#include <string>

#include "apps/desktop/device_locale.h"
#include "gridora/host/host_bridge.h"

// The desktop's side of the host contract: every method the library may look up, registered in
// a method table. What a desktop has no equivalent for does the nearest honest thing:
// advertisements and analytics do nothing, store pages of a game say in a toast that they open on
// the phone, the maker's pages open in the browser, and the game-service entry goes to the
// desktop's game service when there is one, and otherwise answers as a host without a game
// service.
namespace gridora::desktop {

enum class ToastLength { Short, Long };

// The desktop services the host methods use.
struct DesktopServices {
    DeviceLocale locale;
    std::function<void(const std::string& text, ToastLength length)> toast;
    std::function<bool(const std::string& text)> copyToClipboard;
    // Hands a checked web address to the desktop's opener.
    std::function<bool(const std::string& url)> openWebAddress;
    std::function<bool()> networkAvailable;
    // The maker's page in the store and its video channel.
    std::string storePage;
    std::string videoPage;
    // The game-service entry; none answers as a phone without a game service.
    std::function<std::string(const std::string& command)> gameService;
};

// What "goshare" puts on the clipboard, and the toast that tells the player so.
inline constexpr std::string_view kShareText =
    "Play Gridora with me: noughts and crosses and five in a row.";
inline constexpr std::string_view kShareToast = "Share text copied to the clipboard.";
// What a sign-in attempt tells the player while the desktop has no game service.
inline constexpr std::string_view kNoSignInToast = "Sign-in is not available on this computer.";

class DesktopHost : public host::MethodTable {
public:
    explicit DesktopHost(DesktopServices services);

private:
    void registerLocale();
    void registerSilentMethods();
    void registerPages();
    void registerMessages();
    void registerGameService();

    DesktopServices services_;
};

// True when the machine has a network interface that is up, other than loopback.
bool hasNetworkInterface();

}  // namespace gridora::desktop

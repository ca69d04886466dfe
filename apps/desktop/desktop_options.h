#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/gateway/wire/wire.h"
#include "engine2d/base/Geometry.h"
#include "engine2d/render/sdl/SdlWindowRenderer.h"
#include "gridora/util/door_protocol.h"

namespace gridora::desktop {

// One scripted input, at a time in seconds from launch.
struct ScriptedInput {
    enum class Kind { Tap, Back, Background, Foreground };
    float time = 0;
    Kind kind = Kind::Tap;
    engine2d::Vec2 point;  // design points, for taps
};

struct WindowPosition {
    int x = 0;
    int y = 0;
};

// A gateway's address as --service takes it.
using gateway::wire::HostPort;
using gateway::wire::parseHostPort;

inline constexpr std::string_view kDefaultStorePage =
    "https://play.google.com/store/apps/developer?id=Zentor";
inline constexpr std::string_view kDefaultVideoPage = "https://www.youtube.com/@zentorgames";

struct DesktopOptions {
    std::optional<std::string> language;  // replaces the locale's language
    std::optional<std::string> country;   // replaces the locale's country
    std::string assetsFolder;             // the resource root; the built-in one when empty
    std::string writableFolder;           // the settings and save file; the user's when empty
    engine2d::RendererChoice renderer = engine2d::RendererChoice::Auto;
    // The maker's pages: its social-network page (the title's default when not given), its page
    // in the store and its video channel.
    std::optional<std::string> socialPage;
    std::string storePage{kDefaultStorePage};
    std::string videoPage{kDefaultVideoPage};
    // The content server of the more-games list; none (the default) shows no more-games page.
    std::string contentServer;
    std::vector<ScriptedInput> script;  // sorted by time
    float quitAfter = 0;                // seconds; 0 runs until the game ends
    int readyFd = -1;   // "ready\n" is written here once the first frame is presented
    int framesFd = -1;  // a byte is written here for every frame presented

    // The game service: its gateway ("HOST:PORT"); none, the default, plays as a phone without
    // one. The CA file that signed the gateway's certificate, without which the game stays
    // offline. The profile's name (the system user's when empty) and whom to invite.
    std::string serviceAddress;
    std::string serviceCa;
    std::string playerName;
    std::string inviteName;

    // Where the window's top-left corner goes on the screen; centred when not given.
    std::optional<WindowPosition> windowAt;

    // The game-data server ("HOST" or "HOST:PORT"); none by default, then nothing is asked.
    std::string doorHost;
    int doorPort = door::kPort;

    // Screenshots: the first scene run on the software renderer with no display.
    std::optional<std::string> screenshotFolder;
    float seconds = 3;
    std::vector<float> shotTimes;  // one a second when empty
    bool secondsCapped = false;    // --seconds asked for more than kLongestScreenshotRun

    // The game's random generators start from this seed, so that a script plays the same game
    // again; from the clock when absent.
    std::optional<uint32_t> seed;
};

// A screenshot run lasts at most an hour of game time.
inline constexpr float kLongestScreenshotRun = 3600;

extern const char* const kUsage;

// The options of argv[1..]; an empty problem on success, else what is wrong.
std::string parseOptions(const std::vector<std::string>& args, DesktopOptions& options);

// When the screenshot run writes its pictures.
std::vector<float> screenshotTimes(const DesktopOptions& options);
// When the screenshot run ends: after its seconds, or at --quit-after when that comes first.
float screenshotRunEnd(const DesktopOptions& options);

}  // namespace gridora::desktop

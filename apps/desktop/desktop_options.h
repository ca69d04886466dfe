#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine2d/base/Geometry.h"

namespace gridora::desktop {

// One scripted input, at a time in seconds from launch.
struct ScriptedInput {
    enum class Kind { Tap, Back, Background, Foreground };
    float time = 0;
    Kind kind = Kind::Tap;
    engine2d::Vec2 point;  // design points, for taps
};

struct DesktopOptions {
    std::optional<std::string> language;  // replaces the locale's language
    std::optional<std::string> country;   // replaces the locale's country
    std::string assetsFolder;             // the resource root; the built-in one when empty
    std::string writableFolder;           // the settings and save file; the user's when empty
    bool softwareRenderer = false;
    // The first game is for two players on this device rather than against the computer.
    bool twoPlayers = false;
    std::vector<ScriptedInput> script;  // sorted by time
    float quitAfter = 0;                // seconds; 0 runs until the game ends
    int readyFd = -1;  // "ready\n" is written here once the first frame is presented

    // The game service: a Redis server ("HOST:PORT"); none, the default, plays as a phone
    // without one. The profile's name (the system user's when empty) and whom to invite.
    std::string redisAddress;
    std::string playerName;
    std::string inviteName;

    // Screenshots: the first scene run on the software renderer with no display.
    std::optional<std::string> screenshotFolder;
    float seconds = 3;
    std::vector<float> shotTimes;  // one a second when empty
};

extern const char* const kUsage;

// The options of argv[1..]; an empty problem on success, else what is wrong.
std::string parseOptions(const std::vector<std::string>& args, DesktopOptions& options);

// When the screenshot run writes its pictures.
std::vector<float> screenshotTimes(const DesktopOptions& options);

}  // namespace gridora::desktop

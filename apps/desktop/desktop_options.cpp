/*
 * Turns the command line into a filled DesktopOptions, or into one sentence saying what is wrong
 * with it. parseOptions walks the arguments once, pairs each flag with the argument after it and
 * hands both to readValue, which picks the small parser for that flag. Once all flags are read it
 * sorts the scripted inputs by time, and checkScript tests what can only be judged with every
 * option known. That last step also caps the length of a screenshot run, so screenshotTimes and
 * screenshotRunEnd expect options that have already been through parseOptions.
 */
#include "apps/desktop/desktop_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "apps/desktop/web_opener.h"
#include "gridora/app/game_application.h"

namespace gridora::desktop {

// The numbers in this text are typed out, not taken from the constants: 3 and 3600 repeat the
// default of DesktopOptions::seconds and kLongestScreenshotRun, so a change there needs one here
// too.
const char* const kUsage =
    "usage: gridora [options]\n"
    "  --language CODE      device language (default: from LC_ALL, LC_MESSAGES or LANG)\n"
    "  --country CODE       device country (default: from the same locale); \"null\" or \"\"\n"
    "                       play a phone whose country is not known\n"
    "  --renderer gpu|software\n"
    "                       draw with the GPU or with the software renderer (default: the\n"
    "                       GPU, unless its OpenGL runs on the CPU)\n"
    "  --software           the same as --renderer software\n"
    "  --assets DIR         the game's assets folder\n"
    "  --writable DIR       where settings and the save file live\n"
    "  --social-page URL    the maker's social-network page (the title's social button)\n"
    "  --store-page URL     the maker's page in the store (the more-games buttons)\n"
    "  --video-page URL     the maker's video channel (the title's video button)\n"
    "  --content URL        the content server whose more-games list the game fetches at start\n"
    "  --tap T:X,Y          tap the design point X,Y (480 x 800, origin bottom left) at T s\n"
    "  --back T             press the back key at T s\n"
    "  --background T       send the game to the background at T s\n"
    "  --foreground T       bring it back at T s\n"
    "  --quit-after S       end after S seconds\n"
    "  --screenshot DIR     no window: run the game on the software renderer and write PNGs\n"
    "  --seconds N          how long the screenshot run lasts (default 3, at most 3600)\n"
    "  --at T[,T...]        when to take the screenshots (default: every second)\n"
    "  --seed N             start the game's random generators from N, so that the same\n"
    "                       script plays the same game (default: from the clock)\n"
    "  --ready-fd FD        write a line to FD once the first frame is on screen\n"
    "  --frames-fd FD       write a byte to FD for every frame put on screen\n"
    "  --window-at X,Y      put the window's top-left corner at X,Y on the screen\n"
    "  --service HOST:PORT  play online through the game service's gateway at HOST:PORT\n"
    "                       (default: none, the game has no game service)\n"
    "  --service-ca FILE    the PEM file of the authority that signed the gateway's\n"
    "                       certificate; without it the game stays offline\n"
    "  --player NAME        the game-service profile's name (default: the system user)\n"
    "  --invite NAME        whom \"invite friends\" invites (default: the last opponent)\n"
    "  --door HOST[:PORT]   the game-data server's notices, update offers and gifts (port\n"
    "                       33364 when none is given; default: no server)\n";

namespace {

// Succeeds only when the number fills the whole text, so "3x" and "" fail. from_chars also reads
// "inf" and "nan", which isfinite turns away; later comparisons and the sort by time can therefore
// count on ordinary numbers. On failure value may already have been overwritten, as "3x" leaves 3
// in it.
bool parseFloat(std::string_view text, float& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end && std::isfinite(value);
}

bool parseTime(std::string_view text, float& value) {
    return parseFloat(text, value) && value >= 0;
}

// Splits "2.5:240,400" into time 2.5, x 240 and y 400. The comma is looked for after the colon;
// with no colon that search starts at npos and finds nothing. The point may still lie outside the
// design area here, which checkScript reports later.
bool parseTap(std::string_view text, ScriptedInput& input) {
    const auto colon = text.find(':');
    const auto comma = text.find(',', colon);
    if (colon == std::string_view::npos || comma == std::string_view::npos) {
        return false;
    }
    input.kind = ScriptedInput::Kind::Tap;
    return parseTime(text.substr(0, colon), input.time) &&
           parseFloat(text.substr(colon + 1, comma - colon - 1), input.point.x) &&
           parseFloat(text.substr(comma + 1), input.point.y);
}

// Takes one time off the front per round: "1,2.5" gives 1, then 2.5. An empty piece fails, so
// "1,,2" and "1," are both refused. Times are appended, so a second --at adds to the first.
bool parseTimes(std::string_view text, std::vector<float>& times) {
    while (true) {
        const auto comma = text.find(',');
        float time = 0;
        if (!parseTime(text.substr(0, comma), time)) {
            return false;
        }
        times.push_back(time);
        if (comma == std::string_view::npos) {
            return true;
        }
        text.remove_prefix(comma + 1);
    }
}

// Whole decimal numbers only; one too large for an int fails through ec instead of wrapping.
bool parseInt(std::string_view text, int& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end;
}

bool parsePort(std::string_view text, int& port) {
    return parseInt(text, port) && port >= 1 && port <= 65535;
}

// Without a colon the whole text is the host and doorPort is left as it was. "example:4000" gives
// the host "example" and port 4000, while "example:" fails on its empty port. The characters
// refused at the end keep a full web address, with its slashes, from passing as a host name.
bool parseDoor(std::string_view text, DesktopOptions& options) {
    const auto colon = text.rfind(':');
    options.doorHost = std::string(text.substr(0, colon));
    if (colon != std::string_view::npos && !parsePort(text.substr(colon + 1), options.doorPort)) {
        return false;
    }
    return !options.doorHost.empty() &&
           options.doorHost.find_first_of("/?#@ ") == std::string::npos;
}

// Auto cannot be asked for by name; it is what stays in the options when no renderer flag is
// given.
bool parseRenderer(std::string_view text, engine2d::RendererChoice& choice) {
    if (text == "gpu" || text == "software") {
        choice = text == "gpu" ? engine2d::RendererChoice::Gpu : engine2d::RendererChoice::Software;
        return true;
    }
    return false;
}

// Reading into an unsigned type makes "-1" fail, and so does anything above 4294967295. A seed of
// 0 is a real seed, distinct from the absent one that means the clock.
bool parseSeed(std::string_view text, std::optional<uint32_t>& seed) {
    const char* end = text.data() + text.size();
    uint32_t value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    seed = value;
    return !text.empty() && ec == std::errc() && ptr == end;
}

// Negative numbers are refused because -1 in the options stands for a descriptor that was not
// given.
bool parseFd(std::string_view text, int& fd) {
    return parseInt(text, fd) && fd >= 0;
}

// Screens to the left of or above the first one have negative coordinates.
bool parseWindowAt(std::string_view text, std::optional<WindowPosition>& position) {
    const auto comma = text.find(',');
    WindowPosition at;
    if (comma == std::string_view::npos || !parseInt(text.substr(0, comma), at.x) ||
        !parseInt(text.substr(comma + 1), at.y)) {
        return false;
    }
    // Stored only once both numbers are read, so a bad text leaves the position untouched.
    position = at;
    return true;
}

// Reads the value of flag into options; false when the value is not valid for it.
bool readValue(std::string_view flag, const std::string& value, DesktopOptions& options) {
    using Kind = ScriptedInput::Kind;
    // Shared by the inputs that have a time but no point. The input joins the script before its
    // time is read; a bad time makes parseOptions stop with an error.
    auto timed = [&](Kind kind) {
        ScriptedInput input;
        input.kind = kind;
        options.script.push_back(input);
        return parseTime(value, options.script.back().time);
    };
    if (flag == "--language") {
        options.language = value;
    } else if (flag == "--country") {
        // Empty too: a phone without a SIM reports no country.
        options.country = value;
        // Returns here to get past the check for an empty value at the end of the function.
        return true;
    } else if (flag == "--assets") {
        options.assetsFolder = value;
    } else if (flag == "--writable") {
        options.writableFolder = value;
    } else if (flag == "--social-page") {
        options.socialPage = value;
        return isWebAddress(value);
    } else if (flag == "--store-page") {
        options.storePage = value;
        return isWebAddress(value);
    } else if (flag == "--video-page") {
        options.videoPage = value;
        return isWebAddress(value);
    } else if (flag == "--content") {
        options.contentServer = value;
        return isWebAddress(value);
    } else if (flag == "--screenshot") {
        options.screenshotFolder = value;
    } else if (flag == "--tap") {
        options.script.emplace_back();
        return parseTap(value, options.script.back());
    } else if (flag == "--back") {
        return timed(Kind::Back);
    } else if (flag == "--background") {
        return timed(Kind::Background);
    } else if (flag == "--foreground") {
        return timed(Kind::Foreground);
    } else if (flag == "--quit-after") {
        // Zero is refused because quitAfter uses it to mean that no end was asked for.
        return parseTime(value, options.quitAfter) && options.quitAfter > 0;
    } else if (flag == "--seconds") {
        return parseTime(value, options.seconds) && options.seconds > 0;
    } else if (flag == "--at") {
        return parseTimes(value, options.shotTimes);
    } else if (flag == "--seed") {
        return parseSeed(value, options.seed);
    } else if (flag == "--ready-fd") {
        return parseFd(value, options.readyFd);
    } else if (flag == "--frames-fd") {
        return parseFd(value, options.framesFd);
    } else if (flag == "--renderer") {
        return parseRenderer(value, options.renderer);
    } else if (flag == "--service") {
        options.serviceAddress = value;
        // Parsed only to check it; the options keep the address as text.
        return parseHostPort(value).has_value();
    } else if (flag == "--service-ca") {
        options.serviceCa = value;
    } else if (flag == "--window-at") {
        return parseWindowAt(value, options.windowAt);
    } else if (flag == "--player") {
        options.playerName = value;
    } else if (flag == "--invite") {
        options.inviteName = value;
    } else if (flag == "--door") {
        return parseDoor(value, options);
    } else {
        return false;
    }
    // Reached by the flags that store their text as it is, for which the only bad value is an
    // empty one.
    return !value.empty();
}

// The list must match the branches of readValue: a flag missing here is reported as unknown before
// readValue sees it, and one listed here without a branch there always ends as a bad value.
bool takesValue(std::string_view flag) {
    constexpr std::string_view kFlags[] = {
        "--language",   "--country",    "--assets", "--writable", "--social-page", "--store-page",
        "--video-page", "--screenshot", "--tap",    "--back",     "--background",  "--foreground",
        "--quit-after", "--seconds",    "--at",     "--ready-fd", "--frames-fd",   "--renderer",
        "--service",    "--service-ca", "--player", "--invite",   "--content",     "--door",
        "--seed",       "--window-at"};
    return std::ranges::find(kFlags, flag) != std::end(kFlags);
}

// Only known flags count, not everything that starts with a dash, so "-1280,0" can still be the
// value of --window-at.
bool isOption(std::string_view arg) {
    return arg == "--software" || takesValue(arg);
}

// %g drops trailing zeros, so messages show 2.5 and 3 rather than 2.500000 and 3.000000.
std::string timeText(float seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(seconds));
    return text;
}

// What the script asks for that the run cannot do; the run's length capped.
std::string checkScript(DesktopOptions& options) {
    for (const ScriptedInput& input : options.script) {
        const engine2d::Vec2 p = input.point;
        // The edges belong to the area: x may be exactly 0 or 480.
        if (input.kind == ScriptedInput::Kind::Tap &&
            (p.x < 0 || p.x > kDesignWidth || p.y < 0 || p.y > kDesignHeight)) {
            return "--tap at " + timeText(input.time) + " s: " + timeText(p.x) + "," +
                   timeText(p.y) + " is outside the 480 x 800 design area";
        }
    }
    // The run length and picture times checked below matter only to a screenshot run.
    if (!options.screenshotFolder) {
        return {};
    }
    // Noted before the next line lowers seconds, after which the excess could no longer be seen.
    // With --seconds 5000 this becomes true and seconds becomes 3600.
    options.secondsCapped = options.seconds > kLongestScreenshotRun;
    options.seconds = std::min(options.seconds, kLongestScreenshotRun);
    // Taken after the cap, so picture times are held against the run's real end. With --seconds 10
    // and --quit-after 4, --at 4 passes and --at 5 is an error.
    const float end = screenshotRunEnd(options);
    for (const float time : options.shotTimes) {
        if (time > end) {
            return "--at " + timeText(time) + ": the run ends at " + timeText(end) + " s";
        }
    }
    return {};
}

}  // namespace

// Stops at the first problem, leaving options partly filled. When a flag is repeated the later
// value replaces the earlier one, except that scripted inputs and picture times add up.
std::string parseOptions(const std::vector<std::string>& args, DesktopOptions& options) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        if (flag == "--software") {
            options.renderer = engine2d::RendererChoice::Software;
            continue;
        }
        if (!takesValue(flag)) {
            return "unknown option " + flag;
        }
        // The value may have been left out before the next option.
        if (i + 1 >= args.size() || isOption(args[i + 1])) {
            return "missing value after " + flag;
        }
        // The step to the value happens inside the call, so args[i] in the message below is the
        // value, while flag still refers to the option before it.
        if (!readValue(flag, args[++i], options)) {
            return "bad value for " + flag + ": " + args[i];
        }
    }
    // Stable, so inputs given for the same moment keep their order on the command line.
    std::ranges::stable_sort(options.script, {}, &ScriptedInput::time);
    return checkScript(options);
}

std::vector<float> screenshotTimes(const DesktopOptions& options) {
    std::vector<float> times = options.shotTimes;
    if (times.empty()) {
        const float end = screenshotRunEnd(options);
        // Whole seconds before the end, then the end itself: a run of 3 s gives 1, 2, 3, one of
        // 2.5 s gives 1, 2, 2.5, and one of 0.5 s just 0.5.
        for (float t = 1; t < end; t += 1) {
            times.push_back(t);
        }
        times.push_back(end);
    }
    // Times from --at may come in any order, but the screenshot run walks this list with an index
    // that only moves forward, so an early time behind a later one would be written late.
    std::ranges::sort(times);
    return times;
}

float screenshotRunEnd(const DesktopOptions& options) {
    // The test keeps a quitAfter of 0, meaning not given, from winning the minimum and ending the
    // run at once.
    return options.quitAfter > 0 ? std::min(options.seconds, options.quitAfter) : options.seconds;
}

}  // namespace gridora::desktop

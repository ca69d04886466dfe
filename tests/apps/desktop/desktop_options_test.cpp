#include "apps/desktop/desktop_options.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace gridora::desktop {
namespace {

using Kind = ScriptedInput::Kind;

TEST(DesktopOptions, ReadsEveryFlagAndSortsTheScriptByTime) {
    DesktopOptions o;
    ASSERT_EQ(parseOptions({"--language",
                            "ko_KR",
                            "--country",
                            "KR",
                            "--software",
                            "--social-page",
                            "https://s.example/z",
                            "--store-page",
                            "https://store.example/z",
                            "--video-page",
                            "http://video.example/z",
                            "--tap",
                            "2.5:240,400.5",
                            "--back",
                            "1",
                            "--background",
                            "3",
                            "--foreground",
                            "4",
                            "--screenshot",
                            "out",
                            "--seconds",
                            "6",
                            "--at",
                            "0.5,2",
                            "--ready-fd",
                            "7",
                            "--frames-fd",
                            "8",
                            "--writable",
                            "/tmp/w",
                            "--assets",
                            "a/"},
                           o),
              "");
    EXPECT_EQ(o.language, "ko_KR");
    EXPECT_EQ(o.country, "KR");
    EXPECT_EQ(o.renderer, engine2d::RendererChoice::Software);
    EXPECT_EQ(o.socialPage, "https://s.example/z");
    EXPECT_EQ(o.storePage, "https://store.example/z");
    EXPECT_EQ(o.videoPage, "http://video.example/z");
    EXPECT_EQ(o.screenshotFolder, "out");
    EXPECT_EQ(o.seconds, 6);
    EXPECT_EQ(o.shotTimes, (std::vector<float>{0.5f, 2}));
    EXPECT_EQ(o.readyFd, 7);
    EXPECT_EQ(o.framesFd, 8);
    EXPECT_EQ(o.writableFolder, "/tmp/w");
    EXPECT_EQ(o.assetsFolder, "a/");
    ASSERT_EQ(o.script.size(), 4u);
    EXPECT_EQ(o.script[0].kind, Kind::Back);
    EXPECT_EQ(o.script[1].kind, Kind::Tap);
    EXPECT_EQ(o.script[1].time, 2.5f);
    EXPECT_EQ(o.script[1].point.x, 240);
    EXPECT_EQ(o.script[1].point.y, 400.5f);
    EXPECT_EQ(o.script[2].kind, Kind::Background);
    EXPECT_EQ(o.script[3].kind, Kind::Foreground);
}

TEST(DesktopOptions, NamesWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        const char* problem;
    };
    const Case cases[] = {
        {{"--fullscreen"}, "unknown option --fullscreen"},
        // The title chooses the board, the players, the level and the mark now.
        {{"--two-players"}, "unknown option --two-players"},
        {{"--five"}, "unknown option --five"},
        {{"--level", "3"}, "unknown option --level"},
        {{"--mark", "o"}, "unknown option --mark"},
        {{"--video-page", "file:///etc/passwd"}, "bad value for --video-page: file:///etc/passwd"},
        {{"--social-page", "-x"}, "bad value for --social-page: -x"},
        {{"--tap"}, "missing value after --tap"},
        {{"--tap", "1:2"}, "bad value for --tap: 1:2"},
        {{"--tap", "-1:2,3"}, "bad value for --tap: -1:2,3"},
        {{"--tap", "1:x,3"}, "bad value for --tap: 1:x,3"},
        {{"--seconds", "0"}, "bad value for --seconds: 0"},
        {{"--seconds", "nan"}, "bad value for --seconds: nan"},
        {{"--at", "1,,2"}, "bad value for --at: 1,,2"},
        {{"--ready-fd", "-3"}, "bad value for --ready-fd: -3"},
        {{"--frames-fd", "x"}, "bad value for --frames-fd: x"},
        {{"--renderer", "opengl"}, "bad value for --renderer: opengl"},
        {{"--language", ""}, "bad value for --language: "},
        {{"--service", "localhost:"}, "bad value for --service: localhost:"},
        {{"--service", "localhost"}, "bad value for --service: localhost"},
        {{"--service", "::1:443"}, "bad value for --service: ::1:443"},
        {{"--service", "host:99999"}, "bad value for --service: host:99999"},
        {{"--service", "user@host:443"}, "bad value for --service: user@host:443"},
        {{"--service-ca", ""}, "bad value for --service-ca: "},
        {{"--service-ca"}, "missing value after --service-ca"},
        {{"--window-at", "10"}, "bad value for --window-at: 10"},
        {{"--window-at", "10,y"}, "bad value for --window-at: 10,y"},
        {{"--window-at", "1.5,2"}, "bad value for --window-at: 1.5,2"},
        {{"--player", ""}, "bad value for --player: "},
        {{"--content", "ftp://example.com"}, "bad value for --content: ftp://example.com"},
        {{"--content"}, "missing value after --content"},
        {{"--door", "host:0"}, "bad value for --door: host:0"},
        {{"--door", ":33364"}, "bad value for --door: :33364"},
        {{"--door", "host/x"}, "bad value for --door: host/x"},
    };
    for (const Case& c : cases) {
        DesktopOptions o;
        EXPECT_EQ(parseOptions(c.args, o), c.problem);
    }
}

TEST(DesktopOptions, TheRendererIsTheGpusUnlessOneIsNamed) {
    using engine2d::RendererChoice;
    const std::pair<std::vector<std::string>, RendererChoice> cases[] = {
        {{}, RendererChoice::Auto},
        {{"--renderer", "gpu"}, RendererChoice::Gpu},
        {{"--renderer", "software"}, RendererChoice::Software},
        {{"--software"}, RendererChoice::Software},
        {{"--software", "--renderer", "gpu"}, RendererChoice::Gpu},
    };
    for (const auto& [args, choice] : cases) {
        DesktopOptions o;
        ASSERT_EQ(parseOptions(args, o), "");
        EXPECT_EQ(o.renderer, choice);
    }
}

TEST(DesktopOptions, TheGameServiceIsOffUnlessAGatewayIsNamed) {
    DesktopOptions none;
    ASSERT_EQ(parseOptions({}, none), "");
    EXPECT_EQ(none.serviceAddress, "");
    EXPECT_EQ(none.serviceCa, "");
    DesktopOptions o;
    ASSERT_EQ(parseOptions({"--service", "127.0.0.1:7000", "--service-ca", "dev/ca.pem", "--player",
                            "Ann", "--invite", "Bob"},
                           o),
              "");
    EXPECT_EQ(o.serviceAddress, "127.0.0.1:7000");
    EXPECT_EQ(o.serviceCa, "dev/ca.pem");
    EXPECT_EQ(o.playerName, "Ann");
    EXPECT_EQ(o.inviteName, "Bob");
}

TEST(DesktopOptions, AGatewayIsAHostAndAPort) {
    const struct {
        const char* text;
        const char* host;
        int port;
    } cases[] = {
        {"localhost:443", "localhost", 443},
        {"127.0.0.1:1", "127.0.0.1", 1},
        {"[::1]:65535", "::1", 65535},
        {"[::1]", nullptr, 0},
        {"[::1:443", nullptr, 0},
        {"[]:443", nullptr, 0},
        {":443", nullptr, 0},
        {"host:0", nullptr, 0},
        {"host:+1", nullptr, 0},
        {"host/path:443", nullptr, 0},
    };
    for (const auto& c : cases) {
        const std::optional<HostPort> address = parseHostPort(c.text);
        if (c.host == nullptr) {
            EXPECT_FALSE(address) << c.text;
            continue;
        }
        ASSERT_TRUE(address) << c.text;
        EXPECT_EQ(address->host, c.host);
        EXPECT_EQ(address->port, c.port);
    }
}

TEST(DesktopOptions, TheWindowIsCentredUnlessPlacedOnTheScreen) {
    DesktopOptions none;
    ASSERT_EQ(parseOptions({}, none), "");
    EXPECT_FALSE(none.windowAt);
    DesktopOptions o;
    ASSERT_EQ(parseOptions({"--window-at", "-1920,40"}, o), "") << "a screen left of the first";
    ASSERT_TRUE(o.windowAt);
    EXPECT_EQ(o.windowAt->x, -1920);
    EXPECT_EQ(o.windowAt->y, 40);
}

TEST(DesktopOptions, ThePhonesMissingCountriesAndTheContentServer) {
    for (const char* country : {"null", ""}) {
        DesktopOptions o;
        ASSERT_EQ(parseOptions({"--country", country}, o), "");
        ASSERT_TRUE(o.country.has_value());
        EXPECT_EQ(*o.country, country) << "reported to the game as it is";
    }
    DesktopOptions none;
    ASSERT_EQ(parseOptions({}, none), "");
    EXPECT_EQ(none.contentServer, "") << "no more-games page without a content server";
    DesktopOptions o;
    ASSERT_EQ(parseOptions({"--content", "http://127.0.0.1:8080"}, o), "");
    EXPECT_EQ(o.contentServer, "http://127.0.0.1:8080");
}

TEST(DesktopOptions, TheGameDataServerIsNoneUnlessOneIsNamed) {
    const struct {
        std::vector<std::string> args;
        std::string host;
        int port;
    } cases[] = {
        {{}, "", 33364},
        {{"--door", "127.0.0.1"}, "127.0.0.1", 33364},
        {{"--door", "door.example:8080"}, "door.example", 8080},
    };
    for (const auto& c : cases) {
        DesktopOptions o;
        ASSERT_EQ(parseOptions(c.args, o), "");
        EXPECT_EQ(o.doorHost, c.host);
        EXPECT_EQ(o.doorPort, c.port);
    }
}

TEST(DesktopOptions, ScreenshotsDefaultToOneASecondAndTheEnd) {
    DesktopOptions o;
    o.seconds = 3.5f;
    EXPECT_EQ(screenshotTimes(o), (std::vector<float>{1, 2, 3, 3.5f}));
    o.shotTimes = {2, 0.25f};
    EXPECT_EQ(screenshotTimes(o), (std::vector<float>{0.25f, 2}));
}

}  // namespace
}  // namespace gridora::desktop

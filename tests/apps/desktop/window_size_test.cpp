#include "apps/desktop/window_size.h"

#include <gtest/gtest.h>

namespace gridora::desktop {
namespace {

TEST(WindowSize, FillsMostOfTheScreenInTheGamesShape) {
    struct Case {
        const char* screen;
        int usableWidth;
        int usableHeight;
        WindowSize expected;
    };
    const Case cases[] = {
        {"1920 x 1080 with a panel", 1920, 1050, {480, 800}},
        {"2560 x 1440", 2560, 1400, {600, 1000}},
        {"3840 x 2160", 3840, 2120, {1080, 1800}},
        {"a 1366 x 768 laptop", 1366, 740, {377, 629}},
        {"a portrait tablet", 800, 1280, {600, 1000}},
        {"unknown", 0, 0, {480, 800}},
    };
    for (const Case& c : cases) {
        const WindowSize size = windowSizeForScreen({480, 800}, c.usableWidth, c.usableHeight);
        EXPECT_EQ(size, c.expected) << c.screen << ": " << size.width << " x " << size.height;
        EXPECT_LE(size.width, c.usableWidth > 0 ? c.usableWidth : size.width) << c.screen;
        EXPECT_LE(size.height, c.usableHeight > 0 ? c.usableHeight : size.height) << c.screen;
    }
}

}  // namespace
}  // namespace gridora::desktop

#pragma once

namespace gridora::desktop {

struct WindowSize {
    int width = 0;
    int height = 0;

    bool operator==(const WindowSize&) const = default;
};

// The window for a game of size `game` on a screen whose usable area is usableWidth x
// usableHeight: the game's size scaled up in quarter steps as far as 85 % of that area allows
// (larger on large and high-density screens, with room left for the window's frame and the
// desktop's panels), shrunk to fit on a screen too small for it, always in the game's shape.
// The game's own size when the screen's size is unknown (not above 0).
WindowSize windowSizeForScreen(WindowSize game, int usableWidth, int usableHeight);

}  // namespace gridora::desktop

#include "apps/desktop/window_size.h"

#include <algorithm>
#include <cmath>

namespace gridora::desktop {

namespace {

constexpr double kScreenShare = 0.85;
// Quarter steps keep the sides of a 480 x 800 game whole numbers of pixels.
constexpr double kScaleSteps = 4;

}  // namespace

WindowSize windowSizeForScreen(WindowSize game, int usableWidth, int usableHeight) {
    if (usableWidth <= 0 || usableHeight <= 0 || game.width <= 0 || game.height <= 0) {
        return game;
    }
    const double fit = std::min(usableWidth * kScreenShare / game.width,
                                usableHeight * kScreenShare / game.height);
    const double scale = fit >= 1 ? std::floor(fit * kScaleSteps) / kScaleSteps : fit;
    const int height = std::max(1, static_cast<int>(std::floor(game.height * scale)));
    const int width = std::max(
        1, static_cast<int>(std::lround(static_cast<double>(height) * game.width / game.height)));
    return {width, height};
}

}  // namespace gridora::desktop

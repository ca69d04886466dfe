#pragma once

#include <string>

#include "engine2d/media/Image.h"
#include "engine2d/render/sdl/SdlRenderer.h"

struct SDL_Surface;

namespace engine2d {

// SDL's software renderer drawing into a surface in memory: screenshots with no display, no
// window and no video driver.
class SdlOffscreenRenderer : public SdlRenderer {
public:
    SdlOffscreenRenderer(int width, int height);
    ~SdlOffscreenRenderer() override;

    bool isReady() const { return getSdlRenderer() != nullptr; }
    // The last finished frame.
    Image capture() const;
    bool savePng(const std::string& fullPath) const;

private:
    SDL_Surface* surface_ = nullptr;
};

}  // namespace engine2d

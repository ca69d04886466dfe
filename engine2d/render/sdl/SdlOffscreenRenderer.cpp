#include "engine2d/render/sdl/SdlOffscreenRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

namespace engine2d {

SdlOffscreenRenderer::SdlOffscreenRenderer(int width, int height)
    : surface_(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)) {
    if (surface_ != nullptr) {
        attach(SDL_CreateSoftwareRenderer(surface_));
    }
}

SdlOffscreenRenderer::~SdlOffscreenRenderer() {
    detach();
    SDL_FreeSurface(surface_);
}

Image SdlOffscreenRenderer::capture() const {
    Image image;
    if (surface_ == nullptr) {
        return image;
    }
    image.width = surface_->w;
    image.height = surface_->h;
    image.rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
    SDL_ConvertPixels(surface_->w, surface_->h, surface_->format->format, surface_->pixels,
                      surface_->pitch, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), image.width * 4);
    // The output is opaque whatever the blending left in the alpha channel.
    for (size_t i = 3; i < image.rgba.size(); i += 4) {
        image.rgba[i] = 255;
    }
    return image;
}

bool SdlOffscreenRenderer::savePng(const std::string& fullPath) const {
    return capture().savePng(fullPath);
}

}  // namespace engine2d

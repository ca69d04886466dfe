#include "engine2d/render/sdl/SdlWindowRenderer.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace engine2d {

namespace {

bool hasNoDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr &&
           (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

}  // namespace

std::unique_ptr<SdlWindowRenderer> SdlWindowRenderer::create(const std::string& title, int width,
                                                             int height, bool software) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "window: no video (%s)\n", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<SdlWindowRenderer> self(new SdlWindowRenderer());
    self->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     width, height, SDL_WINDOW_RESIZABLE);
    if (self->window_ == nullptr) {
        std::fprintf(stderr, "window: cannot open a window (%s)\n", SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* renderer = nullptr;
    if (!software && !hasNoDisplay()) {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        renderer = SDL_CreateRenderer(self->window_, -1,
                                      SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    }
    if (renderer == nullptr) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer = SDL_CreateRenderer(self->window_, -1, SDL_RENDERER_SOFTWARE);
        self->software_ = true;
    }
    if (renderer == nullptr) {
        std::fprintf(stderr, "window: no renderer (%s)\n", SDL_GetError());
        return nullptr;
    }
    self->attach(renderer);
    return self;
}

SdlWindowRenderer::~SdlWindowRenderer() {
    detach();
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace engine2d

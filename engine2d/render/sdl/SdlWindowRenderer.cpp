#include "engine2d/render/sdl/SdlWindowRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace engine2d {

namespace {

bool hasNoDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr &&
           (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

// Every hardware OpenGL driver on Linux works through one of these devices. Without any, the
// OpenGL found can only run on the CPU, and loading it to read its name would cost about 100 ms
// and 60 MiB before the first frame.
bool hasGpuDevice() {
#ifdef __linux__
    std::error_code error;
    return std::ranges::any_of(
        std::initializer_list<const char*>{"/dev/dri", "/dev/nvidiactl", "/dev/dxg"},
        [&error](const char* path) { return std::filesystem::exists(path, error); });
#else
    return true;
#endif
}

// The GL_RENDERER string of an OpenGL renderer's context; empty for other renderers.
std::string glRendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0 ||
        SDL_GL_GetCurrentContext() == nullptr) {
        return {};
    }
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    auto* getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString != nullptr ? getString(kGlRenderer) : nullptr;
    return name != nullptr ? reinterpret_cast<const char*>(name) : "";
}

std::string rendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer, &info) == 0 ? info.name : "?";
}

// The GPU's renderer and what it is, or null and why it was not taken.
SDL_Renderer* gpuRenderer(SDL_Window* window, RendererChoice choice, std::string& description) {
    if (choice == RendererChoice::Software) {
        description = "asked for";
        return nullptr;
    }
    if (hasNoDisplay()) {
        description = "no display";
        return nullptr;
    }
    if (choice == RendererChoice::Auto && !hasGpuDevice()) {
        description = "no GPU device";
        return nullptr;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer == nullptr) {
        description = std::string("no GPU renderer: ") + SDL_GetError();
        return nullptr;
    }
    const std::string gl = glRendererName(renderer);
    if (choice == RendererChoice::Auto && isSoftwareRasterizer(gl)) {
        SDL_DestroyRenderer(renderer);
        description = "the GPU renderer's OpenGL is " + gl + ", which runs on the CPU";
        return nullptr;
    }
    description = rendererName(renderer) + (gl.empty() ? "" : ": " + gl);
    return renderer;
}

}  // namespace

bool isSoftwareRasterizer(std::string_view glRenderer) {
    std::string lower(glRenderer);
    std::ranges::transform(lower, lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    constexpr std::string_view kNames[] = {"llvmpipe", "softpipe", "swiftshader",
                                           "software rasterizer"};
    return std::ranges::any_of(
        kNames, [&lower](std::string_view name) { return lower.find(name) != std::string::npos; });
}

std::unique_ptr<SdlWindowRenderer> SdlWindowRenderer::create(const std::string& title, int width,
                                                             int height, RendererChoice choice) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "window: no video (%s)\n", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<SdlWindowRenderer> self(new SdlWindowRenderer());
    self->window_ =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                         height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (self->window_ == nullptr) {
        std::fprintf(stderr, "window: cannot open a window (%s)\n", SDL_GetError());
        return nullptr;
    }
    std::string detail;
    SDL_Renderer* renderer = gpuRenderer(self->window_, choice, detail);
    if (renderer != nullptr) {
        self->description_ = "gpu (" + detail + ")";
    } else {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer = SDL_CreateRenderer(self->window_, -1, SDL_RENDERER_SOFTWARE);
        self->software_ = true;
        self->description_ = "software (" + detail + ")";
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

void SdlWindowRenderer::setIcon(const ImageView& image) {
    if (!isUsable(image)) {
        return;
    }
    // SDL copies the pixels; the surface only lends them.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.pixels), image.width,
                                           image.height, 32, image.pitch, SDL_PIXELFORMAT_RGBA32);
    if (surface != nullptr) {
        SDL_SetWindowIcon(window_, surface);
        SDL_FreeSurface(surface);
    }
}

}  // namespace engine2d

#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine2d/render/sdl/SdlRenderer.h"

struct SDL_Window;

namespace engine2d {

// Which renderer a window draws with. Auto takes the GPU's, unless its OpenGL turns out to run
// on the CPU (a software rasterizer costs far more than SDL's own software renderer, with a
// thread per core) or there is no GPU to run it on.
enum class RendererChoice { Auto, Gpu, Software };

// A window and its renderer: hardware-accelerated where the system has it, SDL's software
// renderer otherwise (and always under the dummy and offscreen video drivers). The software path
// shows its surface without a GL texture in between, which would cost milliseconds per frame.
// On high-density screens the window's drawing surface has the screen's own pixels.
class SdlWindowRenderer : public SdlRenderer {
public:
    // Null, with a message on stderr, when no window can be opened.
    static std::unique_ptr<SdlWindowRenderer> create(const std::string& title, int width,
                                                     int height,
                                                     RendererChoice choice = RendererChoice::Auto);
    ~SdlWindowRenderer() override;

    SDL_Window* getWindow() const { return window_; }
    bool isSoftware() const { return software_; }
    // Which renderer runs and why, for the log.
    const std::string& getDescription() const { return description_; }
    // Pictures that cannot be used leave the icon as it is.
    void setIcon(const ImageView& image);

private:
    SdlWindowRenderer() = default;

    SDL_Window* window_ = nullptr;
    bool software_ = false;
    std::string description_;
};

// True for the renderer names of OpenGL implementations that rasterize on the CPU.
bool isSoftwareRasterizer(std::string_view glRenderer);

}  // namespace engine2d

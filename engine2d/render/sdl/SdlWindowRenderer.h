#pragma once

#include <memory>
#include <string>

#include "engine2d/render/sdl/SdlRenderer.h"

struct SDL_Window;

namespace engine2d {

// A window and its renderer: hardware-accelerated where the system has it, SDL's software
// renderer otherwise (and always under the dummy and offscreen video drivers). The software path
// shows its surface without a GL texture in between, which would cost milliseconds per frame.
class SdlWindowRenderer : public SdlRenderer {
public:
    // Null, with a message on stderr, when no window can be opened.
    static std::unique_ptr<SdlWindowRenderer> create(const std::string& title, int width,
                                                     int height, bool software = false);
    ~SdlWindowRenderer() override;

    SDL_Window* getWindow() const { return window_; }
    bool isSoftware() const { return software_; }

private:
    SdlWindowRenderer() = default;

    SDL_Window* window_ = nullptr;
    bool software_ = false;
};

}  // namespace engine2d

#pragma once

#include <cstdint>

#include "engine2d/base/AffineTransform.h"
#include "engine2d/base/Color.h"
#include "engine2d/base/Geometry.h"

namespace engine2d {

// A texture owned by a renderer. 0 is "no texture"; ids are never reused by one renderer.
struct TextureHandle {
    std::uint32_t id = 0;

    explicit operator bool() const { return id != 0; }
    bool operator==(const TextureHandle&) const = default;
};

// Pixels handed to a renderer: 8-bit R, G, B, A per pixel (straight alpha), rows from the top
// of the picture down, `pitch` bytes from one row to the next (at least width × 4).
struct ImageView {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
};

// One quad: the rectangle `local` (in the node's own points, y up) mapped by `transform` into
// design space, showing `source` of `texture` (in texels, origin at the top left of the picture)
// stretched over it, each texel multiplied by `color` (tint and opacity). Without a texture the
// quad is filled with `color`.
struct QuadCommand {
    TextureHandle texture;
    Rect source;
    Rect local;
    AffineTransform transform;
    Color4B color = Color4B::WHITE;

    bool operator==(const QuadCommand&) const = default;
};

// The drawing backend. Coordinates are design points (origin bottom left); the backend stretches
// the design area given to beginFrame over its whole output. A frame is beginFrame, any number of
// drawQuad and balanced pushClip/popClip calls in painter's order, then endFrame.
class Renderer {
public:
    virtual ~Renderer() = default;

    // An empty handle when the pixels are unusable (no pixels, a size below 1, a short pitch).
    virtual TextureHandle createTexture(const ImageView& image) = 0;
    // Unknown or empty handles are ignored.
    virtual void destroyTexture(TextureHandle texture) = 0;

    virtual void beginFrame(const Size& designSize, const Color4B& clearColor) = 0;
    virtual void drawQuad(const QuadCommand& quad) = 0;
    // Limits drawing to `designRect` intersected with the clip already in force.
    virtual void pushClip(const Rect& designRect) = 0;
    virtual void popClip() = 0;
    virtual void endFrame() = 0;
};

// True when the view describes pixels that a renderer can copy.
inline bool isUsable(const ImageView& image) {
    return image.pixels != nullptr && image.width > 0 && image.height > 0 &&
           image.pitch >= image.width * 4;
}

}  // namespace engine2d

#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine2d/render/Renderer.h"

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Texture;

namespace engine2d {

// Drawing on an SDL_Renderer, shared by the window and the offscreen backends. The design area
// is stretched over the whole output. Quads that stay axis-aligned are copied (the fast path of
// the software renderer); rotated or skewed ones go through SDL_RenderGeometry.
//
// A frame's quads are kept and drawn at its end. Where the output keeps its pixels from one
// frame to the next (the software renderer's), only the part that differs from the frame before
// is drawn again: the quads that changed, came or went mark the area, and every quad of the new
// frame is drawn clipped to it. SDL samples a stretched or turned picture differently once it is
// clipped, so such a picture is never cut by the area: the area grows to hold it whole. A frame
// the same as the one before draws and shows nothing.
class SdlRenderer : public Renderer {
public:
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    TextureHandle createTexture(const ImageView& image) override;
    void destroyTexture(TextureHandle texture) override;

    void beginFrame(const Size& designSize, const Color4B& clearColor) override;
    void drawQuad(const QuadCommand& quad) override;
    void pushClip(const Rect& designRect) override;
    void popClip() override;
    void endFrame() override;

    SDL_Renderer* getSdlRenderer() const { return renderer_; }
    // What the last frame drew, in design points: all of it, the part that changed, or nothing.
    const Rect& getRedrawnArea() const { return redrawn_; }
    // The output lost its pixels (a window uncovered): the next frame draws all of it.
    void forgetPicture() { previousValid_ = false; }

protected:
    SdlRenderer() = default;
    // Takes ownership; called once by the backend's constructor. A software renderer's output
    // keeps its pixels between frames.
    void attach(SDL_Renderer* renderer);
    // Destroys the textures and the renderer; the backend calls it before freeing its target.
    void detach();

private:
    struct TextureEntry {
        SDL_Texture* texture;
        int width;
        int height;
        std::vector<std::uint32_t> pixels;  // ARGB, kept by a software renderer for tinting
    };
    struct TintedTexture {
        SDL_Texture* texture;
        std::uint64_t lastFrame;
        std::size_t pixels;
    };
    // A quad of the frame with the clip in force when it came.
    struct Command {
        QuadCommand quad;
        Rect clip;

        bool operator==(const Command&) const = default;
    };

    // The pixels that differ from the frame before; empty when none does.
    SDL_Rect changedPixels() const;
    SDL_Rect pixelBounds(const Command& command) const;
    bool clipsExactly(const QuadCommand& quad) const;
    void drawCommands(const SDL_Rect& area, bool whole);
    void execute(const QuadCommand& quad);
    SDL_Rect clipInPixels(const Rect& designRect) const;
    Rect pixelsToDesign(const SDL_Rect& pixels) const;

    // The texture to copy with `color` applied: a software renderer blends plain textures about
    // ten times faster than tinted or faded ones, so it copies from tinted textures it keeps for
    // the colours in use; an accelerated one tints while it draws.
    SDL_Texture* tinted(std::uint32_t id, TextureEntry& entry, const Color4B& color);
    void forgetTinted(std::uint32_t id);
    void evictTinted();
    void drawQuarterTurn(const QuadCommand& quad, SDL_Texture* texture, const AffineTransform& m);
    AffineTransform designToPixels() const;

    SDL_Renderer* renderer_ = nullptr;
    std::unordered_map<std::uint32_t, TextureEntry> textures_;
    std::uint32_t nextTexture_ = 1;
    Size designSize_;
    int outputWidth_ = 0;
    int outputHeight_ = 0;
    Color4B clearColor_;
    std::vector<Rect> clips_;
    std::vector<Command> commands_;
    std::vector<std::uint32_t> destroyAfterFrame_;
    bool inFrame_ = false;
    // The frame before, as the output still shows it.
    std::vector<Command> previous_;
    Size previousDesignSize_;
    int previousWidth_ = 0;
    int previousHeight_ = 0;
    Color4B previousClearColor_;
    bool previousValid_ = false;
    Rect redrawn_;
    std::vector<std::uint32_t> conversion_;
    bool software_ = false;
    std::unordered_map<std::uint64_t, TintedTexture> tinted_;
    std::size_t tintedPixels_ = 0;
    std::uint64_t frame_ = 0;
};

}  // namespace engine2d

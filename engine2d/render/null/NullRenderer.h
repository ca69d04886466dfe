#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "engine2d/render/Renderer.h"

namespace engine2d {

// Draws nothing but keeps what a real backend would know: live textures and their sizes, and the
// quads and clip rectangles of the last finished frame, so headless tests can look at them.
class NullRenderer : public Renderer {
public:
    struct DrawnQuad {
        QuadCommand quad;
        Rect clip;  // the clip in force, the whole design area when none

        bool operator==(const DrawnQuad&) const = default;
    };

    TextureHandle createTexture(const ImageView& image) override;
    void destroyTexture(TextureHandle texture) override;

    void beginFrame(const Size& designSize, const Color4B& clearColor) override;
    void drawQuad(const QuadCommand& quad) override;
    void pushClip(const Rect& designRect) override;
    void popClip() override;
    void endFrame() override;

    std::size_t liveTextureCount() const { return textures_.size(); }
    // Zero size for an unknown handle.
    Size textureSize(TextureHandle texture) const;

    long long framesDrawn() const { return framesDrawn_; }
    const std::vector<DrawnQuad>& lastFrame() const { return lastFrame_; }

private:
    std::unordered_map<std::uint32_t, Size> textures_;
    std::uint32_t nextTexture_ = 1;
    Size designSize_;
    std::vector<Rect> clips_;
    std::vector<DrawnQuad> currentFrame_;
    std::vector<DrawnQuad> lastFrame_;
    long long framesDrawn_ = 0;
    bool inFrame_ = false;
};

}  // namespace engine2d

#include "engine2d/render/null/NullRenderer.h"

#include <cassert>

namespace engine2d {

TextureHandle NullRenderer::createTexture(const ImageView& image) {
    if (!isUsable(image)) {
        return {};
    }
    const TextureHandle handle{nextTexture_++};
    textures_[handle.id] = Size(static_cast<float>(image.width), static_cast<float>(image.height));
    return handle;
}

void NullRenderer::destroyTexture(TextureHandle texture) {
    textures_.erase(texture.id);
}

Size NullRenderer::textureSize(TextureHandle texture) const {
    const auto it = textures_.find(texture.id);
    return it == textures_.end() ? Size() : it->second;
}

void NullRenderer::beginFrame(const Size& designSize, const Color4B& /*clearColor*/) {
    assert(!inFrame_ && "beginFrame inside a frame");
    inFrame_ = true;
    designSize_ = designSize;
    clips_.clear();
    currentFrame_.clear();
}

void NullRenderer::drawQuad(const QuadCommand& quad) {
    assert(inFrame_ && "drawQuad outside a frame");
    const Rect clip = clips_.empty() ? Rect(Vec2(), designSize_) : clips_.back();
    currentFrame_.push_back({quad, clip});
}

void NullRenderer::pushClip(const Rect& designRect) {
    const Rect outer = clips_.empty() ? Rect(Vec2(), designSize_) : clips_.back();
    clips_.push_back(outer.intersection(designRect));
}

void NullRenderer::popClip() {
    assert(!clips_.empty() && "popClip without pushClip");
    if (!clips_.empty()) {
        clips_.pop_back();
    }
}

void NullRenderer::endFrame() {
    assert(inFrame_ && "endFrame outside a frame");
    assert(clips_.empty() && "clip rectangles left pushed at the end of a frame");
    inFrame_ = false;
    lastFrame_.swap(currentFrame_);
    ++framesDrawn_;
}

}  // namespace engine2d

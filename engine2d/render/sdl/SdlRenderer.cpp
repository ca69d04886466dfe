#include "engine2d/render/sdl/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace engine2d {

namespace {

SDL_FPoint toPoint(const Vec2& p) {
    return SDL_FPoint{p.x, p.y};
}

// Rotations by quarter turns leave sine or cosine a hair off zero.
bool nearZero(float v) {
    return std::fabs(v) < 1e-4f;
}

}  // namespace

SdlRenderer::~SdlRenderer() {
    detach();
}

void SdlRenderer::attach(SDL_Renderer* renderer) {
    renderer_ = renderer;
    if (renderer_ != nullptr) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }
}

void SdlRenderer::detach() {
    for (auto& [id, entry] : textures_) {
        SDL_DestroyTexture(entry.texture);
    }
    textures_.clear();
    if (renderer_ != nullptr) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }
}

TextureHandle SdlRenderer::createTexture(const ImageView& image) {
    if (renderer_ == nullptr || !isUsable(image)) {
        return {};
    }
    // Textures in the output's own format, so that the software renderer blits without
    // converting every frame.
    conversion_.resize(static_cast<size_t>(image.width) * image.height * 4);
    SDL_ConvertPixels(image.width, image.height, SDL_PIXELFORMAT_RGBA32, image.pixels, image.pitch,
                      SDL_PIXELFORMAT_ARGB8888, conversion_.data(), image.width * 4);
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (texture == nullptr) {
        return {};
    }
    SDL_UpdateTexture(texture, nullptr, conversion_.data(), image.width * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    TextureHandle handle{nextTexture_++};
    textures_.emplace(handle.id, TextureEntry{texture, image.width, image.height});
    return handle;
}

void SdlRenderer::destroyTexture(TextureHandle texture) {
    auto it = textures_.find(texture.id);
    if (it != textures_.end()) {
        SDL_DestroyTexture(it->second.texture);
        textures_.erase(it);
    }
}

AffineTransform SdlRenderer::designToPixels() const {
    float sx = designSize_.width > 0 ? static_cast<float>(outputWidth_) / designSize_.width : 1;
    float sy = designSize_.height > 0 ? static_cast<float>(outputHeight_) / designSize_.height : 1;
    return AffineTransform{sx, 0, 0, -sy, 0, static_cast<float>(outputHeight_)};
}

void SdlRenderer::beginFrame(const Size& designSize, const Color4B& clearColor) {
    if (renderer_ == nullptr) {
        return;
    }
    designSize_ = designSize;
    SDL_GetRendererOutputSize(renderer_, &outputWidth_, &outputHeight_);
    clips_.clear();
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    SDL_RenderClear(renderer_);
}

void SdlRenderer::drawQuad(const QuadCommand& quad) {
    if (renderer_ == nullptr ||
        (!clips_.empty() && (clips_.back().size.width <= 0 || clips_.back().size.height <= 0))) {
        return;
    }
    const TextureEntry* entry = nullptr;
    if (quad.texture) {
        auto it = textures_.find(quad.texture.id);
        if (it == textures_.end()) {
            return;
        }
        entry = &it->second;
    }
    const AffineTransform m = designToPixels() * quad.transform;
    const Rect& l = quad.local;
    const Color4B& c = quad.color;
    if (entry != nullptr && nearZero(m.a) && nearZero(m.d)) {
        drawQuarterTurn(quad, *entry, m);
        return;
    }
    if (nearZero(m.b) && nearZero(m.c)) {
        Vec2 p0 = m.apply(l.origin);
        Vec2 p1 = m.apply(Vec2(l.getMaxX(), l.getMaxY()));
        SDL_FRect dst{std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::fabs(p1.x - p0.x),
                      std::fabs(p1.y - p0.y)};
        if (entry == nullptr) {
            SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
            SDL_RenderFillRectF(renderer_, &dst);
            return;
        }
        SDL_Rect src{static_cast<int>(std::lround(quad.source.origin.x)),
                     static_cast<int>(std::lround(quad.source.origin.y)),
                     static_cast<int>(std::lround(quad.source.size.width)),
                     static_cast<int>(std::lround(quad.source.size.height))};
        // Local y runs up and picture rows run down: an unmirrored quad maps y with m.d < 0.
        int flip = (m.a * l.size.width < 0 ? SDL_FLIP_HORIZONTAL : 0) |
                   (m.d * l.size.height > 0 ? SDL_FLIP_VERTICAL : 0);
        SDL_SetTextureColorMod(entry->texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(entry->texture, c.a);
        if (flip == 0) {
            SDL_RenderCopyF(renderer_, entry->texture, &src, &dst);
        } else {
            SDL_RenderCopyExF(renderer_, entry->texture, &src, &dst, 0, nullptr,
                              static_cast<SDL_RendererFlip>(flip));
        }
        return;
    }
    const Vec2 corners[4] = {l.origin, Vec2(l.getMaxX(), l.getMinY()),
                             Vec2(l.getMaxX(), l.getMaxY()), Vec2(l.getMinX(), l.getMaxY())};
    const float fx[4] = {0, 1, 1, 0};
    const float fy[4] = {0, 0, 1, 1};
    SDL_Vertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        vertices[i].position = toPoint(m.apply(corners[i]));
        vertices[i].color = SDL_Color{c.r, c.g, c.b, c.a};
        if (entry != nullptr) {
            const Rect& s = quad.source;
            vertices[i].tex_coord = SDL_FPoint{
                (s.origin.x + fx[i] * s.size.width) / static_cast<float>(entry->width),
                (s.origin.y + (1 - fy[i]) * s.size.height) / static_cast<float>(entry->height)};
        } else {
            vertices[i].tex_coord = SDL_FPoint{0, 0};
        }
    }
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, entry != nullptr ? entry->texture : nullptr, vertices, 4, indices,
                       6);
}

void SdlRenderer::drawQuarterTurn(const QuadCommand& quad, const TextureEntry& entry,
                                  const AffineTransform& m) {
    // SDL's software renderer mirrors some quarter-turned geometry quads, so these are copied
    // with a rotation instead. Local x runs down the screen for a clockwise quarter turn.
    const Rect& l = quad.local;
    Vec2 centre = m.apply(Vec2(l.getMidX(), l.getMidY()));
    float w = std::fabs(m.b * l.size.width);
    float h = std::fabs(m.c * l.size.height);
    SDL_FRect dst{centre.x - w / 2, centre.y - h / 2, w, h};
    bool clockwise = m.b * l.size.width > 0;
    bool mirrored = clockwise ? m.c * l.size.height < 0 : m.c * l.size.height > 0;
    SDL_Rect src{static_cast<int>(std::lround(quad.source.origin.x)),
                 static_cast<int>(std::lround(quad.source.origin.y)),
                 static_cast<int>(std::lround(quad.source.size.width)),
                 static_cast<int>(std::lround(quad.source.size.height))};
    SDL_SetTextureColorMod(entry.texture, quad.color.r, quad.color.g, quad.color.b);
    SDL_SetTextureAlphaMod(entry.texture, quad.color.a);
    SDL_RenderCopyExF(renderer_, entry.texture, &src, &dst, clockwise ? 90.0 : 270.0, nullptr,
                      mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
}

void SdlRenderer::pushClip(const Rect& designRect) {
    const Rect outer = clips_.empty() ? Rect(Vec2(), designSize_) : clips_.back();
    clips_.push_back(outer.intersection(designRect));
    applyClip();
}

void SdlRenderer::popClip() {
    if (!clips_.empty()) {
        clips_.pop_back();
    }
    applyClip();
}

void SdlRenderer::applyClip() {
    if (renderer_ == nullptr) {
        return;
    }
    if (clips_.empty()) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const Rect& r = clips_.back();
    AffineTransform m = designToPixels();
    Vec2 topLeft = m.apply(Vec2(r.getMinX(), r.getMaxY()));
    Vec2 bottomRight = m.apply(Vec2(r.getMaxX(), r.getMinY()));
    int x0 = static_cast<int>(std::lround(topLeft.x));
    int y0 = static_cast<int>(std::lround(topLeft.y));
    SDL_Rect clip{x0, y0, std::max(0, static_cast<int>(std::lround(bottomRight.x)) - x0),
                  std::max(0, static_cast<int>(std::lround(bottomRight.y)) - y0)};
    SDL_RenderSetClipRect(renderer_, &clip);
}

void SdlRenderer::endFrame() {
    if (renderer_ != nullptr) {
        SDL_RenderPresent(renderer_);
    }
}

}  // namespace engine2d

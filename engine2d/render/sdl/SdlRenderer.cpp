#include "engine2d/render/sdl/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace engine2d {

namespace {

SDL_FPoint toPoint(const Vec2& p) {
    return SDL_FPoint{p.x, p.y};
}

// Tinted copies kept by a software renderer: about 16 MB of pixels, then those not drawn in the
// current frame go; any unused for two seconds go anyway.
constexpr std::size_t kTintedPixelBudget = 4 * 1024 * 1024;
constexpr std::uint64_t kTintedFrameLifetime = 120;

std::uint32_t modulate(std::uint32_t argb, const Color4B& c) {
    std::uint32_t a = ((argb >> 24) & 0xff) * c.a / 255;
    std::uint32_t r = ((argb >> 16) & 0xff) * c.r / 255;
    std::uint32_t g = ((argb >> 8) & 0xff) * c.g / 255;
    std::uint32_t b = (argb & 0xff) * c.b / 255;
    return a << 24 | r << 16 | g << 8 | b;
}

SDL_Rect sourceRect(const Rect& r) {
    return SDL_Rect{
        static_cast<int>(std::lround(r.origin.x)), static_cast<int>(std::lround(r.origin.y)),
        static_cast<int>(std::lround(r.size.width)), static_cast<int>(std::lround(r.size.height))};
}

// Rotations by quarter turns leave sine or cosine a hair off zero.
bool nearZero(float v) {
    return std::fabs(v) < 1e-4f;
}

// Pixels a quad may touch beyond its rectangle: rounding and filtering at its edges.
constexpr int kEdgePixels = 2;

bool isEmpty(const SDL_Rect& r) {
    return r.w <= 0 || r.h <= 0;
}

}  // namespace

SdlRenderer::~SdlRenderer() {
    detach();
}

void SdlRenderer::attach(SDL_Renderer* renderer) {
    renderer_ = renderer;
    if (renderer_ != nullptr) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_RendererInfo info;
        software_ =
            SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
}

void SdlRenderer::detach() {
    commands_.clear();
    previous_.clear();
    previousValid_ = false;
    for (auto& [key, entry] : tinted_) {
        SDL_DestroyTexture(entry.texture);
    }
    tinted_.clear();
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
    std::vector<std::uint32_t> argb(static_cast<size_t>(image.width) * image.height);
    SDL_ConvertPixels(image.width, image.height, SDL_PIXELFORMAT_RGBA32, image.pixels, image.pitch,
                      SDL_PIXELFORMAT_ARGB8888, argb.data(), image.width * 4);
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (texture == nullptr) {
        return {};
    }
    SDL_UpdateTexture(texture, nullptr, argb.data(), image.width * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    TextureHandle handle{nextTexture_++};
    if (!software_) {
        argb.clear();
        argb.shrink_to_fit();
    }
    textures_.emplace(handle.id, TextureEntry{texture, image.width, image.height, std::move(argb)});
    return handle;
}

void SdlRenderer::destroyTexture(TextureHandle texture) {
    if (inFrame_) {
        destroyAfterFrame_.push_back(texture.id);  // a quad of this frame may still show it
        return;
    }
    auto it = textures_.find(texture.id);
    if (it != textures_.end()) {
        forgetTinted(texture.id);
        SDL_DestroyTexture(it->second.texture);
        textures_.erase(it);
    }
}

SDL_Texture* SdlRenderer::tinted(std::uint32_t id, TextureEntry& entry, const Color4B& color) {
    if (!software_ || color == Color4B::WHITE) {
        SDL_SetTextureColorMod(entry.texture, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(entry.texture, color.a);
        return entry.texture;
    }
    std::uint64_t key = static_cast<std::uint64_t>(id) << 32 |
                        static_cast<std::uint32_t>(color.r) << 24 | color.g << 16 | color.b << 8 |
                        color.a;
    if (auto it = tinted_.find(key); it != tinted_.end()) {
        it->second.lastFrame = frame_;
        return it->second.texture;
    }
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STATIC, entry.width, entry.height);
    if (texture == nullptr) {
        SDL_SetTextureColorMod(entry.texture, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(entry.texture, color.a);
        return entry.texture;
    }
    conversion_.resize(entry.pixels.size());
    std::transform(entry.pixels.begin(), entry.pixels.end(), conversion_.begin(),
                   [&color](std::uint32_t p) { return modulate(p, color); });
    SDL_UpdateTexture(texture, nullptr, conversion_.data(), entry.width * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    tinted_.emplace(key, TintedTexture{texture, frame_, entry.pixels.size()});
    tintedPixels_ += entry.pixels.size();
    return texture;
}

void SdlRenderer::forgetTinted(std::uint32_t id) {
    std::erase_if(tinted_, [this, id](auto& item) {
        if (item.first >> 32 != id) {
            return false;
        }
        tintedPixels_ -= item.second.pixels;
        SDL_DestroyTexture(item.second.texture);
        return true;
    });
}

void SdlRenderer::evictTinted() {
    bool overBudget = tintedPixels_ > kTintedPixelBudget;
    if (!overBudget && (frame_ + 1) % kTintedFrameLifetime != 0) {
        return;
    }
    std::erase_if(tinted_, [this, overBudget](auto& item) {
        std::uint64_t idle = frame_ - item.second.lastFrame;
        if (overBudget ? idle == 0 : idle < kTintedFrameLifetime) {
            return false;
        }
        tintedPixels_ -= item.second.pixels;
        SDL_DestroyTexture(item.second.texture);
        return true;
    });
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
    clearColor_ = clearColor;
    SDL_GetRendererOutputSize(renderer_, &outputWidth_, &outputHeight_);
    clips_.clear();
    commands_.clear();
    inFrame_ = true;
}

void SdlRenderer::drawQuad(const QuadCommand& quad) {
    if (renderer_ == nullptr) {
        return;
    }
    const Rect clip = clips_.empty() ? Rect(Vec2(), designSize_) : clips_.back();
    if (clip.size.width <= 0 || clip.size.height <= 0 ||
        (quad.texture && textures_.find(quad.texture.id) == textures_.end())) {
        return;
    }
    commands_.push_back({quad, clip});
}

void SdlRenderer::pushClip(const Rect& designRect) {
    const Rect outer = clips_.empty() ? Rect(Vec2(), designSize_) : clips_.back();
    clips_.push_back(outer.intersection(designRect));
}

void SdlRenderer::popClip() {
    if (!clips_.empty()) {
        clips_.pop_back();
    }
}

void SdlRenderer::endFrame() {
    if (renderer_ == nullptr) {
        return;
    }
    inFrame_ = false;
    const bool keptPicture = software_ && previousValid_ && designSize_ == previousDesignSize_ &&
                             outputWidth_ == previousWidth_ && outputHeight_ == previousHeight_ &&
                             clearColor_ == previousClearColor_;
    const SDL_Rect area =
        keptPicture ? changedPixels() : SDL_Rect{0, 0, outputWidth_, outputHeight_};
    redrawn_ = isEmpty(area) ? Rect() : pixelsToDesign(area);
    if (!isEmpty(area)) {
        drawCommands(area, !keptPicture);
        SDL_RenderPresent(renderer_);
        evictTinted();
        ++frame_;
    }
    previous_.swap(commands_);
    previousDesignSize_ = designSize_;
    previousWidth_ = outputWidth_;
    previousHeight_ = outputHeight_;
    previousClearColor_ = clearColor_;
    previousValid_ = true;
    const std::vector<std::uint32_t> released = std::move(destroyAfterFrame_);
    destroyAfterFrame_.clear();
    for (std::uint32_t id : released) {
        destroyTexture(TextureHandle{id});
    }
}

// Outside the quads that differ, both frames are the same quads drawn in the same order.
SDL_Rect SdlRenderer::changedPixels() const {
    const std::size_t shorter = std::min(previous_.size(), commands_.size());
    std::size_t same = 0;
    while (same < shorter && previous_[same] == commands_[same]) {
        ++same;
    }
    std::size_t sameAtEnd = 0;
    while (sameAtEnd < shorter - same && previous_[previous_.size() - 1 - sameAtEnd] ==
                                             commands_[commands_.size() - 1 - sameAtEnd]) {
        ++sameAtEnd;
    }
    SDL_Rect area{};
    const auto add = [&area](const SDL_Rect& pixels) {
        if (isEmpty(area)) {
            area = pixels;
        } else if (!isEmpty(pixels)) {
            SDL_UnionRect(&area, &pixels, &area);
        }
    };
    for (std::size_t i = same; i + sameAtEnd < previous_.size(); ++i) {
        add(pixelBounds(previous_[i]));
    }
    for (std::size_t i = same; i + sameAtEnd < commands_.size(); ++i) {
        add(pixelBounds(commands_[i]));
    }
    for (bool grown = !isEmpty(area); grown;) {
        grown = false;
        for (const Command& command : commands_) {
            const SDL_Rect bounds = pixelBounds(command);
            SDL_Rect both;
            if (!clipsExactly(command.quad) && SDL_IntersectRect(&bounds, &area, &both) &&
                !SDL_RectEquals(&both, &bounds)) {
                SDL_UnionRect(&area, &bounds, &area);
                grown = true;
            }
        }
    }
    return area;
}

SDL_Rect SdlRenderer::pixelBounds(const Command& command) const {
    const Rect drawn = command.quad.transform.apply(command.quad.local).intersection(command.clip);
    if (drawn.size.width <= 0 || drawn.size.height <= 0) {
        return {};
    }
    const Rect pixels = designToPixels().apply(drawn);
    const int x0 = std::max(0, static_cast<int>(std::floor(pixels.getMinX())) - kEdgePixels);
    const int y0 = std::max(0, static_cast<int>(std::floor(pixels.getMinY())) - kEdgePixels);
    const int x1 =
        std::min(outputWidth_, static_cast<int>(std::ceil(pixels.getMaxX())) + kEdgePixels);
    const int y1 =
        std::min(outputHeight_, static_cast<int>(std::ceil(pixels.getMaxY())) + kEdgePixels);
    return x1 > x0 && y1 > y0 ? SDL_Rect{x0, y0, x1 - x0, y1 - y0} : SDL_Rect{};
}

// Fills and pictures copied at their own size, upright and unmirrored, come out the same
// pixels however they are clipped.
bool SdlRenderer::clipsExactly(const QuadCommand& quad) const {
    const AffineTransform m = designToPixels() * quad.transform;
    if (!nearZero(m.b) || !nearZero(m.c)) {
        return false;
    }
    if (!quad.texture) {
        return true;
    }
    const float width = m.a * quad.local.size.width;
    const float height = -m.d * quad.local.size.height;
    return std::fabs(width - quad.source.size.width) < 0.01f &&
           std::fabs(height - quad.source.size.height) < 0.01f;
}

Rect SdlRenderer::pixelsToDesign(const SDL_Rect& pixels) const {
    const Vec2 topLeft = designToPixels().inverse().apply(
        Vec2(static_cast<float>(pixels.x), static_cast<float>(pixels.y)));
    const Vec2 bottomRight = designToPixels().inverse().apply(
        Vec2(static_cast<float>(pixels.x + pixels.w), static_cast<float>(pixels.y + pixels.h)));
    return Rect(topLeft.x, bottomRight.y, bottomRight.x - topLeft.x, topLeft.y - bottomRight.y);
}

void SdlRenderer::drawCommands(const SDL_Rect& area, bool whole) {
    SDL_SetRenderDrawColor(renderer_, clearColor_.r, clearColor_.g, clearColor_.b, clearColor_.a);
    if (whole) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_RenderClear(renderer_);
    } else {
        SDL_RenderSetClipRect(renderer_, &area);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(renderer_, &area);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }
    SDL_Rect current{};
    for (const Command& command : commands_) {
        const SDL_Rect wanted = clipInPixels(command.clip);
        SDL_Rect clip;
        // An empty clip rectangle would switch SDL's clipping off altogether.
        if (!SDL_IntersectRect(&wanted, &area, &clip) || isEmpty(clip)) {
            continue;
        }
        if (!SDL_RectEquals(&clip, &current)) {
            SDL_RenderSetClipRect(renderer_, &clip);
            current = clip;
        }
        execute(command.quad);
    }
}

void SdlRenderer::execute(const QuadCommand& quad) {
    TextureEntry* entry = nullptr;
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
        drawQuarterTurn(quad, tinted(quad.texture.id, *entry, c), m);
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
        SDL_Rect src = sourceRect(quad.source);
        // Local y runs up and picture rows run down: an unmirrored quad maps y with m.d < 0.
        int flip = (m.a * l.size.width < 0 ? SDL_FLIP_HORIZONTAL : 0) |
                   (m.d * l.size.height > 0 ? SDL_FLIP_VERTICAL : 0);
        SDL_Texture* texture = tinted(quad.texture.id, *entry, c);
        if (flip == 0) {
            SDL_RenderCopyF(renderer_, texture, &src, &dst);
        } else {
            SDL_RenderCopyExF(renderer_, texture, &src, &dst, 0, nullptr,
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
    if (entry != nullptr) {  // the vertex colours tint
        SDL_SetTextureColorMod(entry->texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(entry->texture, 255);
    }
    SDL_RenderGeometry(renderer_, entry != nullptr ? entry->texture : nullptr, vertices, 4, indices,
                       6);
}

void SdlRenderer::drawQuarterTurn(const QuadCommand& quad, SDL_Texture* texture,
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
    SDL_Rect src = sourceRect(quad.source);
    SDL_RenderCopyExF(renderer_, texture, &src, &dst, clockwise ? 90.0 : 270.0, nullptr,
                      mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
}

SDL_Rect SdlRenderer::clipInPixels(const Rect& r) const {
    const AffineTransform m = designToPixels();
    const Vec2 topLeft = m.apply(Vec2(r.getMinX(), r.getMaxY()));
    const Vec2 bottomRight = m.apply(Vec2(r.getMaxX(), r.getMinY()));
    const int x0 = static_cast<int>(std::lround(topLeft.x));
    const int y0 = static_cast<int>(std::lround(topLeft.y));
    return SDL_Rect{x0, y0, std::max(0, static_cast<int>(std::lround(bottomRight.x)) - x0),
                    std::max(0, static_cast<int>(std::lround(bottomRight.y)) - y0)};
}

}  // namespace engine2d

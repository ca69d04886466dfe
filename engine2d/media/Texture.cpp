#include "engine2d/media/Texture.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine2d/platform/FileUtils.h"
#include "engine2d/scene/Director.h"

namespace engine2d {

namespace {

struct Released {
    Renderer* renderer;
    TextureHandle handle;
};

// Never destroyed: textures still held by static caches are released during exit.
std::vector<Released>& releasedTextures() {
    static auto* released = new std::vector<Released>();
    return *released;
}

std::unique_ptr<TextureCache>& cacheSlot() {
    static std::unique_ptr<TextureCache> cache;
    return cache;
}

}  // namespace

Texture* Texture::createWithImage(Image image) {
    bool usable = !image.empty();
    return autoreleased(new Texture(std::move(image)), usable);
}

Texture::Texture(Image image) : image_(std::move(image)) {
    float scale = Director::getInstance()->getContentScaleFactor();
    contentSize_ = Size(static_cast<float>(image_.width), static_cast<float>(image_.height)) *
                   (scale > 0 ? 1.0f / scale : 1.0f);
}

Texture::~Texture() {
    // The renderer may be gone already; it is only compared, never called, from here.
    if (handle_) {
        releasedTextures().push_back({renderer_, handle_});
    }
}

TextureHandle Texture::handleFor(Renderer& renderer) {
    if (renderer_ != &renderer) {
        if (handle_) {
            releasedTextures().push_back({renderer_, handle_});
        }
        renderer_ = &renderer;
        handle_ = renderer.createTexture(
            ImageView{image_.rgba.data(), image_.width, image_.height, image_.width * 4});
    }
    return handle_;
}

void Texture::collectReleased(Renderer& renderer) {
    auto& released = releasedTextures();
    if (released.empty()) {
        return;
    }
    std::erase_if(released, [&renderer](const Released& r) {
        if (r.renderer != &renderer) {
            return false;
        }
        renderer.destroyTexture(r.handle);
        return true;
    });
}

TextureCache* TextureCache::getInstance() {
    auto& slot = cacheSlot();
    if (!slot) {
        slot = std::make_unique<TextureCache>();
    }
    return slot.get();
}

void TextureCache::destroyInstance() {
    cacheSlot().reset();
}

Texture* TextureCache::addImage(const std::string& filename) {
    std::string path = FileUtils::getInstance()->fullPathForFilename(filename);
    if (path.empty()) {
        return nullptr;
    }
    if (auto it = textures_.find(path); it != textures_.end()) {
        return it->second.get();
    }
    ++decodes_;
    Texture* texture = Texture::createWithImage(Image::load(path));
    if (texture != nullptr) {
        textures_.emplace(path, texture);
    }
    return texture;
}

Texture* TextureCache::getTextureForKey(const std::string& filename) const {
    auto it = textures_.find(FileUtils::getInstance()->fullPathForFilename(filename));
    return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeTextureForKey(const std::string& filename) {
    textures_.erase(FileUtils::getInstance()->fullPathForFilename(filename));
}

void TextureCache::removeAllTextures() {
    textures_.clear();
}

}  // namespace engine2d

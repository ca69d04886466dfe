/*
 * Keeps pictures as pixels or as a file to read later, turns them into renderer textures on first
 * drawing, and shares them by path. A renderer texture that is no longer wanted goes into a static
 * queue with the renderer that made it, since a Texture may be destroyed after that renderer.
 * collectReleased() then empties the queue for one renderer at a time.
 */
#include "engine2d/media/Texture.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine2d/platform/FileUtils.h"

namespace engine2d {

namespace {

struct Released {
    // Compared for identity in collectReleased(), not followed.
    Renderer* renderer;
    TextureHandle handle;
};

// Never destroyed: textures still held by static caches are released during exit.
std::vector<Released>& releasedTextures() {
    static auto* released = new std::vector<Released>();
    return *released;
}

float g_contentScaleFactor = 1;

std::unique_ptr<TextureCache>& cacheSlot() {
    static std::unique_ptr<TextureCache> cache;
    return cache;
}

}  // namespace

Texture* Texture::createWithImage(Image image) {
    const bool usable = !image.empty();
    // Taken before image is moved from in the call below.
    const int width = image.width;
    const int height = image.height;
    return autoreleased(new Texture(std::move(image), {}, width, height), usable);
}

Texture* Texture::createWithFile(std::string fullPath, int width, int height) {
    const bool usable = !fullPath.empty() && width > 0 && height > 0;
    return autoreleased(new Texture({}, std::move(fullPath), width, height), usable);
}

void Texture::setContentScaleFactor(float factor) {
    if (factor > 0) {
        g_contentScaleFactor = factor;
    }
}

float Texture::getContentScaleFactor() {
    return g_contentScaleFactor;
}

// decoded_ tests the member path_, as path has been moved from by then, which relies on path_
// being declared before decoded_. The size in points is fixed here: 200 pixels at a factor of 2
// give 100, whatever factor is set later.
Texture::Texture(Image image, std::string path, int width, int height)
    : image_(std::move(image)),
      path_(std::move(path)),
      decoded_(path_.empty()),
      width_(width),
      height_(height),
      contentSize_(Size(static_cast<float>(width_), static_cast<float>(height_)) *
                   (1.0f / g_contentScaleFactor)) {}

const Image& Texture::getImage() const {
    // A failed load leaves image_ empty, so the next call reads the file again.
    if (!path_.empty() && image_.empty()) {
        image_ = Image::load(path_);
        decoded_ = true;
    }
    return image_;
}

Texture::~Texture() {
    // The renderer may be gone already; it is only compared, never called, from here.
    if (handle_) {
        releasedTextures().push_back({renderer_, handle_});
    }
}

TextureHandle Texture::handleFor(Renderer& renderer) {
    // Entered once per change of renderer, so a failed creation is not retried while the same
    // renderer asks.
    if (renderer_ != &renderer) {
        if (handle_) {
            releasedTextures().push_back({renderer_, handle_});
        }
        renderer_ = &renderer;
        const Image& image = getImage();
        handle_ = image.empty() ? TextureHandle{}
                                : renderer.createTexture(ImageView{image.rgba.data(), image.width,
                                                                   image.height, image.width * 4});
        // Pixels handed in have no file to come back from, so they stay.
        if (handle_ && !path_.empty()) {
            image_ = Image{};  // the renderer's copy is the one drawn; the file has the pixels
        }
    }
    return handle_;
}

void Texture::collectReleased(Renderer& renderer) {
    auto& released = releasedTextures();
    if (released.empty()) {
        return;
    }
    // Entries of other renderers wait until those collect them.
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
    int width = 0;
    int height = 0;
    // A PNG whose size can be read is decoded later; anything else is decoded now.
    Texture* texture = Image::readPngSize(path, width, height)
                           ? Texture::createWithFile(path, width, height)
                           : Texture::createWithImage(Image::load(path));
    // A null is not stored, so a file that failed is tried again on the next request.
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

void TextureCache::removeUnusedTextures() {
    // The count of 1 is the cache's own reference.
    std::erase_if(textures_,
                  [](const auto& entry) { return entry.second->getReferenceCount() == 1; });
}

void TextureCache::removeAllTextures() {
    textures_.clear();
}

}  // namespace engine2d

#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "engine2d/base/Geometry.h"
#include "engine2d/base/RefPtr.h"
#include "engine2d/media/Image.h"
#include "engine2d/render/Renderer.h"

namespace engine2d {

// A picture that nodes draw. It keeps its pixels and makes its renderer texture on first use, so
// pictures can be loaded before a renderer exists (and headless, with none at all). A texture
// belongs to the first renderer that draws it: before that renderer is replaced or destroyed,
// release the nodes that show pictures and destroy the TextureCache.
class Texture : public Ref {
public:
    static Texture* createWithImage(Image image);
    // A picture file of a known size, decoded when first drawn or read: a scene can be built
    // without decoding the pictures it shows only later. A file that then fails to decode
    // draws nothing.
    static Texture* createWithFile(std::string fullPath, int width, int height);
    ~Texture() override;

    // Pixels of art per point of the textures made from now on, 1 until set. The director's
    // content scale factor is this value; values not above 0 are ignored.
    static void setContentScaleFactor(float factor);
    static float getContentScaleFactor();

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    // In points: pixels divided by the content scale factor at creation.
    const Size& getContentSize() const { return contentSize_; }
    // The pixels, decoded now if they were not yet (or again, once a renderer holds them).
    const Image& getImage() const;
    bool isDecoded() const { return decoded_; }

    // The texture on `renderer`, made when first asked for.
    TextureHandle handleFor(Renderer& renderer);

    // Frees the renderer textures of released Textures that were made on `renderer`; drawing
    // nodes call it, so that a texture is freed by the renderer that made it.
    static void collectReleased(Renderer& renderer);

private:
    Texture(Image image, std::string path, int width, int height);

    // Mutable: decoding on first use does not change what the texture shows.
    mutable Image image_;
    // The picture's file, empty for pixels handed in. Its pixels are let go once a renderer has
    // its own copy, and read again should another renderer ask.
    std::string path_;
    mutable bool decoded_ = false;
    int width_;
    int height_;
    Size contentSize_;
    Renderer* renderer_ = nullptr;
    TextureHandle handle_;
};

// Textures by resolved file path: a picture is decoded once however many nodes show it.
class TextureCache {
public:
    static TextureCache* getInstance();
    static void destroyInstance();

    // The texture of a resource name (through FileUtils) or a full path; null when the file is
    // missing or not a picture.
    Texture* addImage(const std::string& filename);
    Texture* getTextureForKey(const std::string& filename) const;
    void removeTextureForKey(const std::string& filename);
    void removeAllTextures();
    // Forgets the textures that nothing but the cache holds, such as the pictures of a scene
    // that has gone.
    void removeUnusedTextures();

    // Picture files read so far (each is decoded at most once), for tests and benchmarks.
    int getDecodeCount() const { return decodes_; }

private:
    std::unordered_map<std::string, RefPtr<Texture>> textures_;
    int decodes_ = 0;
};

}  // namespace engine2d

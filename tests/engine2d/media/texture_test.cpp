#include "engine2d/media/Texture.h"

#include <gtest/gtest.h>

#include <string>

#include "engine2d/base/AutoreleasePool.h"
#include "engine2d/base/RefPtr.h"
#include "engine2d/platform/FileUtils.h"
#include "engine2d/render/null/NullRenderer.h"
#include "engine2d/testing/TempFolder.h"

namespace engine2d {
namespace {

using testing::TempFolder;

class TextureCacheTest : public ::testing::Test {
protected:
    TextureCacheTest() { FileUtils::getInstance()->setDefaultResourceRootPath(dir.withSlash()); }
    ~TextureCacheTest() override {
        TextureCache::destroyInstance();
        FileUtils::destroyInstance();
    }

    void writePng(const std::string& name, int width, int height, uint32_t rgba) const {
        Image image;
        image.width = width;
        image.height = height;
        for (int i = 0; i < width * height; ++i) {
            image.rgba.insert(image.rgba.end(),
                              {static_cast<uint8_t>(rgba >> 24), static_cast<uint8_t>(rgba >> 16),
                               static_cast<uint8_t>(rgba >> 8), static_cast<uint8_t>(rgba)});
        }
        ASSERT_TRUE(image.savePng(dir.withSlash() + name));
    }

    TempFolder dir;
    NullRenderer renderer;
};

TEST_F(TextureCacheTest, APngIsDecodedWhenFirstDrawnWithItsSizeKnownBefore) {
    writePng("board.png", 30, 20, 0x336699ff);
    Texture* texture = TextureCache::getInstance()->addImage("board.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(texture->isDecoded());
    EXPECT_EQ(texture->getPixelsWide(), 30);
    EXPECT_EQ(texture->getPixelsHigh(), 20);
    EXPECT_EQ(texture->getContentSize(), Size(30, 20));
    EXPECT_EQ(TextureCache::getInstance()->addImage("board.png"), texture);
    EXPECT_EQ(TextureCache::getInstance()->getDecodeCount(), 1);

    const TextureHandle handle = texture->handleFor(renderer);
    EXPECT_TRUE(texture->isDecoded());
    EXPECT_EQ(renderer.textureSize(handle), Size(30, 20));
    EXPECT_EQ(texture->getImage().pixel(29, 19), 0x336699ffU);
}

TEST_F(TextureCacheTest, ASecondRendererGetsThePicturesPixelsReadAgain) {
    writePng("board.png", 30, 20, 0x336699ff);
    Texture* texture = TextureCache::getInstance()->addImage("board.png");
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(texture->handleFor(renderer));
    NullRenderer second;
    const TextureHandle handle = texture->handleFor(second);
    ASSERT_TRUE(handle);
    EXPECT_EQ(second.textureSize(handle), Size(30, 20));
    EXPECT_EQ(texture->getImage().pixel(0, 0), 0x336699ffU);
}

TEST_F(TextureCacheTest, ForgettingUnusedTexturesKeepsTheOnesStillHeld) {
    writePng("kept.png", 4, 4, 0x000000ff);
    writePng("gone.png", 4, 4, 0xffffffff);
    TextureCache& cache = *TextureCache::getInstance();
    const RefPtr<Texture> kept = cache.addImage("kept.png");
    ASSERT_NE(cache.addImage("gone.png"), nullptr);
    AutoreleasePool::current().clear();  // the end of the frame
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.getTextureForKey("kept.png"), kept.get());
    EXPECT_EQ(cache.getTextureForKey("gone.png"), nullptr);
    EXPECT_NE(cache.addImage("gone.png"), nullptr) << "read again when asked for again";
    EXPECT_EQ(cache.getDecodeCount(), 3);
}

TEST_F(TextureCacheTest, DamagedOrForeignFilesGiveNoPictureOrDrawNothing) {
    const std::string pngStart("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    struct Case {
        const char* name;
        std::string bytes;
        bool texture;  // a texture of the header's size that draws nothing
    };
    const Case cases[] = {
        {"text.png", "not a picture at all", false},
        {"short.png", pngStart.substr(0, 12), false},
        {"zero.png", pngStart + std::string("\0\0\0\0\0\0\0\x05", 8), false},
        {"body.png", pngStart + std::string("\0\0\0\x05\0\0\0\x06", 8) + "garbage", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write(c.name, c.bytes);
        Texture* texture = TextureCache::getInstance()->addImage(c.name);
        ASSERT_EQ(texture != nullptr, c.texture);
        if (texture != nullptr) {
            EXPECT_EQ(texture->getContentSize(), Size(5, 6));
            EXPECT_FALSE(texture->handleFor(renderer));
            EXPECT_TRUE(texture->getImage().empty());
            EXPECT_EQ(renderer.liveTextureCount(), 0u);
        }
    }
}

}  // namespace
}  // namespace engine2d

#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>

#include "engine2d/media/Image.h"
#include "engine2d/media/Texture.h"
#include "engine2d/platform/FileUtils.h"
#include "engine2d/render/null/NullRenderer.h"
#include "engine2d/scene/Scene.h"
#include "engine2d/scene/SpriteFrameCache.h"
#include "engine2d/testing/Driver.h"
#include "engine2d/testing/TempFolder.h"

namespace engine2d::testing_support {

// A white picture of `width` x `height` made in memory, never on disk.
inline Texture* memoryTexture(int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0xff);
    return Texture::createWithImage(std::move(image));
}

// A headless director with a resource root in a fresh folder where tests put their pictures.
class SceneFixture : public ::testing::Test {
protected:
    SceneFixture() {
        FileUtils::getInstance()->setDefaultResourceRootPath(dir.withSlash());
        scene = Scene::create();
        driver.runWithScene(scene);
    }
    ~SceneFixture() override {
        SpriteFrameCache::destroyInstance();
        TextureCache::destroyInstance();
        FileUtils::destroyInstance();
    }

    // A picture of one colour (0xRRGGBBAA) under the resource root.
    void writePicture(const std::string& name, int width, int height, uint32_t rgba) {
        Image image;
        image.width = width;
        image.height = height;
        for (int i = 0; i < width * height; ++i) {
            image.rgba.insert(image.rgba.end(),
                              {static_cast<uint8_t>(rgba >> 24), static_cast<uint8_t>(rgba >> 16),
                               static_cast<uint8_t>(rgba >> 8), static_cast<uint8_t>(rgba)});
        }
        dir.write(name, "");
        ASSERT_TRUE(image.savePng(dir.withSlash() + name));
    }

    const std::vector<NullRenderer::DrawnQuad>& drawn() {
        driver.frame();
        return driver.renderer().lastFrame();
    }

    testing::TempFolder dir;
    engine2d::testing::Driver driver;
    Scene* scene = nullptr;
};

}  // namespace engine2d::testing_support

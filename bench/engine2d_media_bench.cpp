#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "engine2d/media/Image.h"
#include "engine2d/media/Texture.h"
#include "engine2d/platform/FileUtils.h"
#include "engine2d/render/sdl/SdlOffscreenRenderer.h"
#include "engine2d/render/sdl/SdlWindowRenderer.h"
#include "engine2d/scene/Director.h"
#include "engine2d/scene/Label.h"
#include "engine2d/scene/Scene.h"
#include "engine2d/scene/Sprite.h"
#include "engine2d/testing/TempFolder.h"

namespace {

using namespace engine2d;

// Pictures in a fresh folder that is the resource root while a benchmark runs.
class Pictures {
public:
    Pictures() {
        for (int i = 0; i < 4; ++i) {
            Image image;
            image.width = image.height = 32;
            for (int p = 0; p < 32 * 32; ++p) {
                auto a = static_cast<uint8_t>(p % 32 < 4 ? 0 : 255);  // some transparent texels
                image.rgba.insert(image.rgba.end(), {static_cast<uint8_t>(60 * i), 200, 120, a});
            }
            image.savePng(root_.withSlash() + "stone" + std::to_string(i) + ".png");
        }
        FileUtils::getInstance()->setDefaultResourceRootPath(root_.withSlash());
    }
    ~Pictures() {
        TextureCache::destroyInstance();
        FileUtils::destroyInstance();
    }

private:
    engine2d::testing::TempFolder root_;
};

// 300 textured 32 x 32 sprites with mixed opacity and tint, and 10 labels, in 480 x 800.
Scene* busyScene() {
    Scene* scene = Scene::create();
    for (int i = 0; i < 300; ++i) {
        Sprite* s = Sprite::create("stone" + std::to_string(i % 4) + ".png");
        s->setPosition(static_cast<float>(16 + (i * 37) % 448),
                       static_cast<float>(16 + (i * 53) % 768));
        s->setOpacity(static_cast<uint8_t>(i % 3 == 0 ? 255 : 90 + i % 160));
        if (i % 2 == 0) {
            s->setColor(Color3B(255, static_cast<uint8_t>(i % 256), 128));
        }
        scene->addChild(s);
    }
    for (int i = 0; i < 10; ++i) {
        Label* l = Label::createWithSystemFont("Label number " + std::to_string(i), "", 20);
        l->setPosition(240, static_cast<float>(40 + 75 * i));
        scene->addChild(l);
    }
    return scene;
}

void runFrames(benchmark::State& state, std::unique_ptr<Renderer> renderer) {
    Pictures pictures;
    Director* director = Director::getInstance();
    director->setRenderer(std::move(renderer));
    director->runWithScene(busyScene());
    director->mainLoop(1.0f / 60);  // textures made on the first frame
    for (auto _ : state) {
        director->mainLoop(1.0f / 60);
    }
    Director::destroyInstance();
}

void BM_SoftwareFrameOffscreen(benchmark::State& state) {
    runFrames(state, std::make_unique<SdlOffscreenRenderer>(480, 800));
}
BENCHMARK(BM_SoftwareFrameOffscreen)->Unit(benchmark::kMillisecond);

// The window backend under the video driver of the environment (dummy unless set otherwise).
void BM_SoftwareFrameWindow(benchmark::State& state) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    auto window = SdlWindowRenderer::create("bench", 480, 800, RendererChoice::Software);
    if (!window) {
        state.SkipWithError("no window");
        return;
    }
    runFrames(state, std::move(window));
}
BENCHMARK(BM_SoftwareFrameWindow)->Unit(benchmark::kMillisecond);

// 200 sprites of one picture from an empty cache: one decode, then lookups.
void BM_SpritesSharingAPicture(benchmark::State& state) {
    Pictures pictures;
    Director* director = Director::getInstance();
    int decodes = 0;
    for (auto _ : state) {
        TextureCache::getInstance()->removeAllTextures();
        int before = TextureCache::getInstance()->getDecodeCount();
        for (int i = 0; i < 200; ++i) {
            benchmark::DoNotOptimize(Sprite::create("stone0.png"));
        }
        decodes = TextureCache::getInstance()->getDecodeCount() - before;
        director->mainLoop(0);  // drains the autorelease pool
    }
    state.counters["decodes"] = decodes;
    Director::destroyInstance();
}
BENCHMARK(BM_SpritesSharingAPicture)->Unit(benchmark::kMicrosecond);

// The terms panel's column: a wrapped system-font label of a paragraph, 438 wide at size 20.
void BM_WrappedParagraphLabel(benchmark::State& state) {
    Director* director = Director::getInstance();
    const std::string paragraph =
        "Article 3 (Effect and amendment of the terms) The company may amend these terms within "
        "the limits of the applicable laws, and announces the amended terms with their effective "
        "date in the game seven days before they take effect.";
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            Label::createWithSystemFont(paragraph, "", 20, Size(state.range(0), 0)));
        director->mainLoop(0);
    }
    Director::destroyInstance();
}
BENCHMARK(BM_WrappedParagraphLabel)->Arg(438)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

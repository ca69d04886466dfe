#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <utility>

#include "engine2d/media/Image.h"
#include "engine2d/media/Texture.h"
#include "engine2d/platform/FileUtils.h"
#include "engine2d/render/sdl/SdlOffscreenRenderer.h"
#include "engine2d/render/sdl/SdlWindowRenderer.h"
#include "engine2d/scene/Director.h"
#include "engine2d/scene/Scene.h"
#include "engine2d/scene/ScrollView.h"
#include "engine2d/scene/Sprite.h"
#include "engine2d/testing/Driver.h"
#include "engine2d/testing/TempFolder.h"

namespace engine2d {
namespace {

constexpr uint32_t kRed = 0xff0000ff, kGreen = 0x00ff00ff, kBlue = 0x0000ffff, kWhite = 0xffffffff;
constexpr uint32_t kBlack = 0x000000ff;

// A 2 x 2 picture: red, green on the top row; blue, white below.
Image quadrants() {
    Image image;
    image.width = 2;
    image.height = 2;
    image.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    return image;
}

class SdlOffscreenRendererTest : public ::testing::Test {
protected:
    // 40 x 40 pixels showing a 20 x 20 design area: one design point is 2 x 2 pixels.
    SdlOffscreenRendererTest() : renderer(40, 40) {}

    TextureHandle upload(const Image& image) {
        return renderer.createTexture(
            ImageView{image.rgba.data(), image.width, image.height, image.width * 4});
    }
    QuadCommand picture(TextureHandle texture, const Rect& local) {
        QuadCommand q;
        q.texture = texture;
        q.source = Rect(0, 0, 2, 2);
        q.local = local;
        return q;
    }
    Image frame(const std::function<void()>& draw) {
        renderer.beginFrame(Size(20, 20), Color4B::BLACK);
        draw();
        renderer.endFrame();
        return renderer.capture();
    }

    SdlOffscreenRenderer renderer;
};

// A frame drawn after another redraws only what changed; the picture must be the one a renderer
// that drew nothing before shows.
struct Scene2 {
    Vec2 pictureAt{2, 2};
    Color4B veil{0, 0, 255, 128};
    bool withMark = true;
    bool markOnTop = false;
    float turn = 30;
    Rect window{10, 10, 6, 6};
};

void drawScene2(SdlRenderer& renderer, TextureHandle picture, const Scene2& s) {
    renderer.beginFrame(Size(20, 20), Color4B(10, 20, 30, 255));
    QuadCommand shown;
    shown.texture = picture;
    shown.source = Rect(0, 0, 2, 2);
    shown.local = Rect(s.pictureAt, Size(6, 6));
    QuadCommand veil;
    veil.local = Rect(4, 4, 8, 8);
    veil.color = s.veil;
    QuadCommand mark;
    mark.local = Rect(5, 1, 3, 3);
    mark.color = Color4B(255, 255, 0, 255);
    const auto drawMark = [&] {
        if (s.withMark) {
            renderer.drawQuad(mark);
        }
    };
    if (!s.markOnTop) {
        drawMark();
    }
    renderer.drawQuad(shown);
    renderer.drawQuad(veil);
    if (s.markOnTop) {
        drawMark();
    }
    QuadCommand tilted = shown;
    tilted.local = Rect(-2, -2, 4, 4);
    tilted.transform = AffineTransform::translation(15, 5) * AffineTransform::rotation(s.turn);
    renderer.drawQuad(tilted);
    renderer.pushClip(s.window);
    QuadCommand behindWindow = shown;
    behindWindow.local = Rect(8, 8, 12, 12);
    renderer.drawQuad(behindWindow);
    renderer.popClip();
    renderer.endFrame();
}

TEST(SdlRendererPartialFrames, RedrawOnlyWhatChangedAndShowTheSamePicture) {
    const std::pair<const char*, std::function<void(Scene2&)>> changes[] = {
        {"a picture moved", [](Scene2& s) { s.pictureAt = Vec2(3, 2); }},
        {"a colour", [](Scene2& s) { s.veil = Color4B(255, 0, 0, 200); }},
        {"a quad gone", [](Scene2& s) { s.withMark = false; }},
        {"the drawing order", [](Scene2& s) { s.markOnTop = true; }},
        {"a rotation", [](Scene2& s) { s.turn = 75; }},
        {"a clip", [](Scene2& s) { s.window = Rect(12, 12, 6, 6); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        SdlOffscreenRenderer partial(40, 40);
        SdlOffscreenRenderer whole(40, 40);
        const Image picture = quadrants();
        const ImageView view{picture.rgba.data(), 2, 2, 8};
        const TextureHandle onPartial = partial.createTexture(view);
        const TextureHandle onWhole = whole.createTexture(view);
        Scene2 scene;
        drawScene2(partial, onPartial, scene);
        drawScene2(partial, onPartial, scene);
        EXPECT_EQ(partial.getRedrawnArea(), Rect()) << "the same frame again draws nothing";
        change(scene);
        drawScene2(partial, onPartial, scene);
        drawScene2(whole, onWhole, scene);
        const Rect& redrawn = partial.getRedrawnArea();
        EXPECT_GT(redrawn.size.width * redrawn.size.height, 0);
        EXPECT_LT(redrawn.size.width * redrawn.size.height, 20 * 20);
        EXPECT_EQ(whole.getRedrawnArea(), Rect(0, 0, 20, 20));
        const Image a = partial.capture();
        const Image b = whole.capture();
        ASSERT_EQ(a.rgba.size(), b.rgba.size());
        int differing = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                differing += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0);
    }
}

TEST(SdlRendererPartialFrames, AForgottenPictureIsDrawnWhole) {
    SdlOffscreenRenderer renderer(40, 40);
    const Image picture = quadrants();
    const TextureHandle texture = renderer.createTexture(ImageView{picture.rgba.data(), 2, 2, 8});
    drawScene2(renderer, texture, {});
    renderer.forgetPicture();
    drawScene2(renderer, texture, {});
    EXPECT_EQ(renderer.getRedrawnArea(), Rect(0, 0, 20, 20));
}

TEST_F(SdlOffscreenRendererTest, StretchesThePictureWithItsTopRowUpAndYUp) {
    ASSERT_TRUE(renderer.isReady());
    TextureHandle tex = upload(quadrants());
    // The lower-left quarter of the design area holds the whole picture.
    Image shot = frame([&] { renderer.drawQuad(picture(tex, Rect(0, 0, 10, 10))); });
    EXPECT_EQ(shot.pixel(5, 25), kRed);  // top left of the picture, y down in pixels
    EXPECT_EQ(shot.pixel(15, 25), kGreen);
    EXPECT_EQ(shot.pixel(5, 35), kBlue);
    EXPECT_EQ(shot.pixel(15, 35), kWhite);
    EXPECT_EQ(shot.pixel(30, 5), kBlack);  // the cleared rest
}

TEST_F(SdlOffscreenRendererTest, TintsFadesFillsMirrorsAndRotates) {
    TextureHandle tex = upload(quadrants());
    Image shot = frame([&] {
        QuadCommand tinted = picture(tex, Rect(0, 0, 10, 10));
        tinted.color = Color4B(255, 0, 0, 255);  // white * red = red
        renderer.drawQuad(tinted);

        QuadCommand fill;  // no texture: a half-transparent blue fill over black
        fill.local = Rect(10, 0, 10, 10);
        fill.color = Color4B(0, 0, 255, 128);
        renderer.drawQuad(fill);

        QuadCommand mirrored = picture(tex, Rect(0, 0, 10, 10));
        mirrored.transform = AffineTransform::translation(10, 10) *
                             AffineTransform::translation(10, 0) * AffineTransform::scaling(-1, 1);
        renderer.drawQuad(mirrored);

        QuadCommand turned = picture(tex, Rect(-5, -5, 10, 10));
        turned.transform = AffineTransform::translation(5, 15) * AffineTransform::rotation(90);
        renderer.drawQuad(turned);

        Image big;  // a larger picture for the triangle path
        big.width = big.height = 8;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                big.rgba.insert(big.rgba.end(), {255, 255, 255, 255});
            }
        }
        QuadCommand tilted = picture(upload(big), Rect(-2, -2, 4, 4));
        tilted.source = Rect(0, 0, 8, 8);
        tilted.transform = AffineTransform::translation(15, 15) * AffineTransform::rotation(30);
        renderer.drawQuad(tilted);
    });
    EXPECT_EQ(shot.pixel(15, 35), kRed);        // the white quadrant tinted
    EXPECT_EQ(shot.pixel(5, 35), 0x000000ffu);  // blue * red = black
    uint32_t halfBlue = shot.pixel(30, 30);
    EXPECT_NEAR(static_cast<int>((halfBlue >> 8) & 0xff), 128, 2);
    EXPECT_EQ(shot.pixel(25, 5), kGreen);  // mirrored: green now on the left
    EXPECT_EQ(shot.pixel(35, 5), kRed);
    // Turned a quarter clockwise: the red top-left quadrant is now at the top right.
    EXPECT_EQ(shot.pixel(15, 5), kRed);
    EXPECT_EQ(shot.pixel(5, 15), kWhite);
    EXPECT_EQ(shot.pixel(5, 5), kBlue);
    EXPECT_EQ(shot.pixel(30, 10), kWhite);  // the centre of the tilted square
}

TEST_F(SdlOffscreenRendererTest, TintsStayRightAcrossManyColoursAndFrames) {
    // Enough colours of a large picture to pass the tinted copies' budget several times.
    Image big;
    big.width = big.height = 1024;
    big.rgba.assign(1024 * 1024 * 4, 255);
    TextureHandle tex = upload(big);
    for (int i = 0; i < 12; ++i) {
        auto level = static_cast<uint8_t>(20 * i);
        Image shot = frame([&] {
            QuadCommand q = picture(tex, Rect(0, 0, 20, 20));
            q.source = Rect(0, 0, 1024, 1024);
            q.color = Color4B(level, 255, 255, 255);
            renderer.drawQuad(q);
        });
        EXPECT_EQ(shot.pixel(20, 20) >> 24, level);
    }
    renderer.destroyTexture(tex);
}

TEST_F(SdlOffscreenRendererTest, ClipsToTheIntersectionOfNestedRectangles) {
    Image shot = frame([&] {
        QuadCommand fill;
        fill.local = Rect(0, 0, 20, 20);
        fill.color = Color4B(0, 255, 0, 255);
        renderer.pushClip(Rect(0, 0, 10, 20));
        renderer.pushClip(Rect(5, 5, 20, 10));
        renderer.drawQuad(fill);
        renderer.popClip();
        renderer.pushClip(Rect(15, 0, 5, 5));  // outside the outer clip: nothing
        renderer.drawQuad(fill);
        renderer.popClip();
        renderer.popClip();
    });
    EXPECT_EQ(shot.pixel(15, 20), kGreen);
    EXPECT_EQ(shot.pixel(5, 20), kBlack);
    EXPECT_EQ(shot.pixel(25, 20), kBlack);
    EXPECT_EQ(shot.pixel(35, 35), kBlack);
}

TEST_F(SdlOffscreenRendererTest, UnusableOrUnknownTexturesAreRefusedOrIgnored) {
    EXPECT_FALSE(renderer.createTexture(ImageView{}));
    Image image = quadrants();
    EXPECT_FALSE(renderer.createTexture(ImageView{image.rgba.data(), 2, 2, 4}));  // short pitch
    TextureHandle tex = upload(image);
    renderer.destroyTexture(tex);
    renderer.destroyTexture(tex);
    Image shot = frame([&] { renderer.drawQuad(picture(tex, Rect(0, 0, 20, 20))); });
    EXPECT_EQ(shot.pixel(20, 20), kBlack);
}

TEST_F(SdlOffscreenRendererTest, SavesTheFrameAsAPng) {
    testing::TempFolder dir;
    TextureHandle tex = upload(quadrants());
    frame([&] { renderer.drawQuad(picture(tex, Rect(0, 0, 20, 20))); });
    ASSERT_TRUE(renderer.savePng(dir.withSlash() + "shot.png"));
    Image back = Image::load(dir.withSlash() + "shot.png");
    ASSERT_EQ(back.width, 40);
    EXPECT_EQ(back.pixel(5, 5), kRed);
    EXPECT_EQ(back.pixel(35, 35), kWhite);
}

// The scene graph drawn by the software backend: design space stretched over the pixels, y up.
TEST(SdlOffscreenScene, SpritesLabelsAndScrollViewsLandWhereTheDesignPutsThem) {
    testing::TempFolder dir;
    FileUtils::getInstance()->setDefaultResourceRootPath(dir.withSlash());
    Image green;
    green.width = green.height = 10;
    for (int i = 0; i < 100; ++i) {
        green.rgba.insert(green.rgba.end(), {0, 255, 0, 255});
    }
    ASSERT_TRUE(green.savePng(dir.withSlash() + "green.png"));
    {
        engine2d::testing::Driver driver;
        auto offscreen = std::make_unique<SdlOffscreenRenderer>(48, 80);  // a tenth of 480 x 800
        SdlOffscreenRenderer* renderer = offscreen.get();
        driver.director().setRenderer(std::move(offscreen));
        Scene* scene = Scene::create();
        Sprite* sprite = Sprite::create("green.png");
        sprite->setScale(10);
        sprite->setPosition(100, 700);  // covers 50..150 x 650..750
        scene->addChild(sprite);
        ScrollView* view = ScrollView::create(Size(200, 100));
        view->setPosition(200, 0);
        Sprite* inside = Sprite::create("green.png");
        inside->setScale(50);  // far larger than the view: clipped to it
        view->addChild(inside);
        scene->addChild(view);
        driver.runWithScene(scene);
        driver.frame();
        Image shot = renderer->capture();
        EXPECT_EQ(shot.pixel(10, 10), kGreen);  // design (100, 700)
        EXPECT_EQ(shot.pixel(2, 2), kBlack);
        EXPECT_EQ(shot.pixel(30, 75), kGreen);  // design (300, 50), in the view
        EXPECT_EQ(shot.pixel(30, 60), kBlack);  // design (300, 200), above the view
        EXPECT_EQ(shot.pixel(45, 75), kBlack);  // design (450, 50), right of the view
    }
    TextureCache::destroyInstance();
    FileUtils::destroyInstance();
}

TEST(SdlWindowRenderer, OpensASoftwareWindowUnderTheDummyDriver) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto window = SdlWindowRenderer::create("test", 48, 80);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isSoftware());
    window->beginFrame(Size(480, 800), Color4B::BLACK);
    QuadCommand fill;
    fill.local = Rect(0, 0, 480, 800);
    fill.color = Color4B::WHITE;
    window->drawQuad(fill);
    window->endFrame();
}

TEST(SdlWindowRenderer, EveryChoiceTakesTheSoftwareRendererWithoutADisplayAndSaysWhy) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    const std::pair<RendererChoice, const char*> cases[] = {
        {RendererChoice::Auto, "software (no display)"},
        {RendererChoice::Gpu, "software (no display)"},
        {RendererChoice::Software, "software (asked for)"},
    };
    for (const auto& [choice, description] : cases) {
        auto window = SdlWindowRenderer::create("test", 48, 80, choice);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isSoftware());
        EXPECT_EQ(window->getDescription(), description);
    }
}

TEST(SdlWindowRenderer, KnowsTheOpenGLsThatRunOnTheCpu) {
    const std::pair<const char*, bool> names[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Google SwiftShader", true},
        {"SwiftShader Device (Subzero)", true},
        {"Software Rasterizer", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"virgl (AMD Radeon Graphics)", false},
        {"", false},
    };
    for (const auto& [name, software] : names) {
        EXPECT_EQ(isSoftwareRasterizer(name), software) << name;
    }
}

}  // namespace
}  // namespace engine2d

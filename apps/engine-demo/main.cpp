// engine2d's example: a scene with sprites, a nine-slice panel, system-font labels in several
// scripts, a bitmap-font counter, a frame animation, a particle effect, a cropped time bar and a
// scroll view. It draws offscreen and saves screenshots at given times, or shows a window.
//
//   engine-demo --out DIR [--at 0.5,2]   screenshots DIR/engine-demo-0.50s.png ...
//   engine-demo --window                 a window until it is closed
#include <SDL.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine2d/action/ActionInterval.h"
#include "engine2d/action/Animation.h"
#include "engine2d/media/Image.h"
#include "engine2d/media/TextRenderer.h"
#include "engine2d/platform/FileUtils.h"
#include "engine2d/render/sdl/SdlOffscreenRenderer.h"
#include "engine2d/render/sdl/SdlWindowRenderer.h"
#include "engine2d/scene/Director.h"
#include "engine2d/scene/Label.h"
#include "engine2d/scene/Layer.h"
#include "engine2d/scene/ParticleSystem.h"
#include "engine2d/scene/Scale9Sprite.h"
#include "engine2d/scene/Scene.h"
#include "engine2d/scene/ScrollView.h"
#include "engine2d/scene/Sprite.h"
#include "engine2d/scene/SpriteFrame.h"
#include "engine2d/time/Clock.h"

using namespace engine2d;

namespace {

// --- pictures drawn by the demo itself, written as files so that they load like assets --------

Image canvas(int w, int h) {
    Image image;
    image.width = w;
    image.height = h;
    image.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    return image;
}

void put(Image& image, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    uint8_t* p = image.rgba.data() + (static_cast<size_t>(y) * image.width + x) * 4;
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}

// A disc with a soft edge, lighter towards the top left.
Image stone(int size, uint8_t r, uint8_t g, uint8_t b) {
    Image image = canvas(size, size);
    float c = (size - 1) / 2.0f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float d = std::hypot(x - c, y - c);
            float edge = std::clamp(c - d + 0.5f, 0.0f, 1.0f);
            float light = 1.0f - 0.35f * std::hypot(x - c * 0.6f, y - c * 0.6f) / size;
            put(image, x, y, static_cast<uint8_t>(r * light), static_cast<uint8_t>(g * light),
                static_cast<uint8_t>(b * light), static_cast<uint8_t>(edge * 255));
        }
    }
    return image;
}

// A cross drawn up to `progress` of its strokes: the frames of a placing animation.
Image cross(int size, float progress) {
    Image image = canvas(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float t1 = static_cast<float>(x) / size;
            bool first = std::abs(x - y) < size / 8 && t1 <= progress * 2;
            bool second = std::abs(x + y - size) < size / 8 && t1 <= progress * 2 - 1;
            if (first || second) {
                put(image, x, y, 230, 70, 60, 255);
            }
        }
    }
    return image;
}

// A rounded panel with a border: the nine-slice source, 48 x 48 with 21-pixel caps.
Image panel() {
    Image image = canvas(48, 48);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            float dx = std::max({14.0f - x, 0.0f, x - 33.0f});
            float dy = std::max({14.0f - y, 0.0f, y - 33.0f});
            float d = std::hypot(dx, dy);
            if (d < 14) {
                bool border = d > 11;
                put(image, x, y, border ? 90 : 245, border ? 70 : 236, border ? 40 : 214, 255);
            }
        }
    }
    return image;
}

Image bar(int w, int h) {
    Image image = canvas(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            put(image, x, y, static_cast<uint8_t>(80 + 150 * x / w), 200, 90, 255);
        }
    }
    return image;
}

// A bitmap font of digits and signs, drawn with the system font: page picture and .fnt text.
void writeNumberFont(const std::string& folder) {
    const std::string glyphs = "0123456789+,.";
    TextStyle style;
    style.fontSize = 30;
    std::vector<Image> images;
    int width = 0, height = 0;
    for (char c : glyphs) {
        images.push_back(TextRenderer::shared().render(std::string(1, c), style));
        width += images.back().width + 2;
        height = std::max(height, images.back().height);
    }
    Image page = canvas(width, height);
    std::ostringstream fnt;
    fnt << "info face=\"demo\" size=30\ncommon lineHeight=" << height << " base=" << height
        << " scaleW=" << width << " scaleH=" << height << " pages=1\npage id=0 file=\"num.png\"\n";
    int x = 0;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Image& g = images[i];
        for (int y = 0; y < g.height; ++y) {
            for (int gx = 0; gx < g.width; ++gx) {
                uint32_t p = g.pixel(gx, y);
                // Gold digits with a dark outline look like game numbers.
                put(page, x + gx, y, 255, 214, 90, static_cast<uint8_t>(p & 0xff));
            }
        }
        fnt << "char id=" << static_cast<int>(glyphs[i]) << " x=" << x << " y=0 width=" << g.width
            << " height=" << g.height << " xoffset=0 yoffset=0 xadvance=" << g.width - 2
            << " page=0\n";
        x += g.width + 2;
    }
    page.savePng(folder + "num.png");
    FileUtils::writeStringToFile(fnt.str(), folder + "num.fnt");
}

void writeAssets(const std::string& root) {
    std::filesystem::create_directories(root + "fonts");
    std::filesystem::create_directories(root + "raw");
    stone(64, 40, 40, 48).savePng(root + "stone_black.png");
    stone(64, 245, 245, 240).savePng(root + "stone_white.png");
    stone(16, 255, 255, 255).savePng(root + "raw/spark.png");
    for (int i = 0; i < 4; ++i) {
        cross(64, std::min(1.0f, (i + 1) / 3.0f))
            .savePng(root + "x_00" + std::to_string(i) + ".png");
    }
    panel().savePng(root + "popup.png");
    bar(146, 14).savePng(root + "time_gauge.png");
    writeNumberFont(root + "fonts/");
    FileUtils::writeStringToFile(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>maxParticles</key><integer>60</integer>
  <key>duration</key><real>-1</real>
  <key>particleLifespan</key><real>0.9</real><key>particleLifespanVariance</key><real>0.3</real>
  <key>angle</key><real>90</real><key>angleVariance</key><real>60</real>
  <key>speed</key><real>120</real><key>speedVariance</key><real>40</real>
  <key>gravityx</key><real>0</real><key>gravityy</key><real>-150</real>
  <key>startParticleSize</key><real>18</real><key>finishParticleSize</key><real>4</real>
  <key>startColorRed</key><real>1</real><key>startColorGreen</key><real>0.85</real>
  <key>startColorBlue</key><real>0.3</real><key>startColorAlpha</key><real>1</real>
  <key>finishColorRed</key><real>1</real><key>finishColorGreen</key><real>0.3</real>
  <key>finishColorBlue</key><real>0.1</real><key>finishColorAlpha</key><real>0</real>
  <key>textureFileName</key><string>spark.png</string>
</dict></plist>)",
                                 root + "raw/sparks.plist");
}

// --- the scene -----------------------------------------------------------------------------------

Label* label(const std::string& text, float size, const Color3B& color) {
    Label* l = Label::createWithSystemFont(text, "", size);
    l->setColor(color);
    return l;
}

Scene* buildScene() {
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(34, 94, 82, 255), 480, 800));

    Label* title = label("engine2d", 34, Color3B::WHITE);
    title->setPosition(240, 760);
    scene->addChild(title);

    // A nine-slice panel with greetings in the scripts the game speaks.
    Scale9Sprite* box = Scale9Sprite::create("popup.png", Rect(21, 21, 6, 6));
    box->setPreferredSize(Size(440, 300));
    box->setPosition(240, 560);
    scene->addChild(box);
    const char* lines[] = {
        "Play again",
        "\xEB\x8B\xA4\xEC\x8B\x9C \xED\x95\x98\xEA\xB8\xB0",
        "\xE3\x82\x82\xE3\x81\x86\xE4\xB8\x80\xE5\xBA\xA6\xE9\x81\x8A\xE3\x81\xB6",
        "\xE5\x86\x8D\xE7\x8E\xA9\xE4\xB8\x80\xE6\xAC\xA1",
        "\xE0\xB9\x80\xE0\xB8\xA5\xE0\xB9\x88\xE0\xB8\x99\xE0\xB8\xAD\xE0\xB8\xB5\xE0\xB8\x81"
        "\xE0\xB8\x84\xE0\xB8\xA3\xE0\xB8\xB1\xE0\xB9\x89\xE0\xB8\x87",
        "\xE0\xA4\xAB\xE0\xA4\xBF\xE0\xA4\xB0 \xE0\xA4\xB8\xE0\xA5\x87 \xE0\xA4\x96\xE0\xA5\x87"
        "\xE0\xA4\xB2\xE0\xA5\x87\xE0\xA4\x82",
        "\xD0\xA1\xD1\x8B\xD0\xB3\xD1\x80\xD0\xB0\xD1\x82\xD1\x8C \xD1\x81\xD0\xBD\xD0\xBE\xD0\xB2"
        "\xD0\xB0",
    };
    for (int i = 0; i < 7; ++i) {
        Label* l = label(lines[i], 24, Color3B(60, 40, 20));
        int row = (i + 1) / 2;
        float x = i == 0 ? 220.0f : (i % 2 == 1 ? 115.0f : 325.0f);
        l->setPosition(x, 255 - 50 * static_cast<float>(row));
        box->addChild(l);
    }
    Label* wrapped = Label::createWithSystemFont(
        "Labels wrap at a width, break at new lines\nand align within their box.", "", 18,
        Size(400, 0), TextHAlignment::Center);
    wrapped->setColor(Color3B(120, 80, 40));
    wrapped->setPosition(220, 40);
    box->addChild(wrapped);

    // Stones: tints, opacity, a turn and a mirror.
    for (int i = 0; i < 6; ++i) {
        Sprite* s = Sprite::create(i % 2 == 0 ? "stone_black.png" : "stone_white.png");
        s->setPosition(60 + 72 * i, 360);
        if (i == 1) {
            s->setColor(Color3B(255, 150, 150));
        }
        if (i == 3) {
            s->setOpacity(120);
        }
        if (i == 4) {
            s->setScale(0.7f, 1.2f);
            s->setRotation(30);
        }
        scene->addChild(s);
    }

    // A placing animation on a loop and a pulsing stone.
    std::vector<SpriteFrame*> frames;
    frames.reserve(4);
    for (int i = 0; i < 4; ++i) {
        frames.push_back(SpriteFrame::create("x_00" + std::to_string(i) + ".png"));
    }
    Sprite* mark = Sprite::createWithSpriteFrame(frames[0]);
    mark->setPosition(80, 250);
    mark->runAction(RepeatForever::create(
        Sequence::create(Animate::create(Animation::createWithSpriteFrames(frames, 0.15f)),
                         DelayTime::create(0.4f))));
    scene->addChild(mark);
    Sprite* pulse = Sprite::create("stone_white.png");
    pulse->setPosition(170, 250);
    pulse->runAction(RepeatForever::create(
        Sequence::create(ScaleTo::create(0.5f, 1.15f), ScaleTo::create(0.5f, 1.0f))));
    scene->addChild(pulse);

    // Sparks, a bitmap-font counter and a time bar that shrinks.
    ParticleSystem* sparks = ParticleSystem::create("raw/sparks.plist");
    sparks->setPosition(300, 230);
    scene->addChild(sparks);
    Label* points = Label::createWithBMFont("fonts/num.fnt", "+0");
    points->setScale(1.3f);
    points->setPosition(410, 260);
    scene->addChild(points);
    Sprite* gauge = Sprite::create("time_gauge.png");
    gauge->setAnchorPoint(Vec2(0, 0.5f));
    gauge->setPosition(167, 180);
    scene->addChild(gauge);
    auto elapsed = std::make_shared<float>(0.0f);
    scene->schedule(
        [points, gauge, elapsed](float dt) {
            *elapsed += dt;
            std::string digits = std::to_string(static_cast<int>(*elapsed * 250));
            for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
                digits.insert(static_cast<size_t>(at), ",");
            }
            points->setString("+" + digits);
            float left = 1.0f - std::fmod(*elapsed, 5.0f) / 5.0f;
            gauge->setTextureRect(Rect(0, 0, 146 * left, 14));
        },
        0.1f, "tick");

    // A scroll view of lines, started at the top, with its bar.
    ScrollView* list = ScrollView::create(Size(440, 120));
    list->setPosition(20, 30);
    list->setBounceEnabled(true);
    float y = 0;
    for (int i = 20; i >= 1; --i) {
        Label* line =
            label("Line " + std::to_string(i) + " of the scroll view", 20, Color3B::WHITE);
        line->setAnchorPoint(Vec2(0.5f, 0));
        line->setPosition(220, y);
        y += line->getContentSize().height;
        list->addChild(line);
    }
    list->setInnerContainerSize(Size(440, y));
    list->jumpToTop();
    scene->addChild(list);
    return scene;
}

std::vector<float> parseTimes(const std::string& text) {
    std::vector<float> times;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        times.push_back(std::strtof(item.c_str(), nullptr));
    }
    return times;
}

int runOffscreen(const std::string& out, const std::vector<float>& times) {
    auto renderer = std::make_unique<SdlOffscreenRenderer>(480, 800);
    SdlOffscreenRenderer* offscreen = renderer.get();
    Director* director = Director::getInstance();
    director->setRenderer(std::move(renderer));
    director->runWithScene(buildScene());
    std::filesystem::create_directories(out);
    float now = 0;
    for (float at : times) {
        while (now + 1e-4f < at) {
            float dt = std::min(1.0f / 60, at - now);
            director->mainLoop(dt);
            now += dt;
        }
        char name[64];
        std::snprintf(name, sizeof name, "engine-demo-%.2fs.png", at);
        std::string path = out + "/" + name;
        if (!offscreen->savePng(path)) {
            std::fprintf(stderr, "engine-demo: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}

int runWindow() {
    auto window = SdlWindowRenderer::create("engine2d demo", 480, 800);
    if (!window) {
        return 1;
    }
    Director* director = Director::getInstance();
    director->setClock(std::make_unique<RealClock>());
    director->setRenderer(std::move(window));
    director->runWithScene(buildScene());
    while (true) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) {
                return 0;
            }
            if (event.type == SDL_WINDOWEVENT &&
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                director->setFrameSize(static_cast<float>(event.window.data1),
                                       static_cast<float>(event.window.data2));
            }
            if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP ||
                (event.type == SDL_MOUSEMOTION && (event.motion.state & SDL_BUTTON_LMASK))) {
                auto code = event.type == SDL_MOUSEBUTTONDOWN ? EventTouch::EventCode::BEGAN
                            : event.type == SDL_MOUSEBUTTONUP ? EventTouch::EventCode::ENDED
                                                              : EventTouch::EventCode::MOVED;
                director->handleTouch(
                    code, 0,
                    Vec2(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
            }
        }
        director->mainLoop();
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string out;
    std::vector<float> times = {0.5f, 2.0f};
    bool window = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (arg == "--at" && i + 1 < argc) {
            times = parseTimes(argv[++i]);
        } else if (arg == "--window") {
            window = true;
        } else {
            std::fprintf(stderr, "usage: engine-demo --out DIR [--at SECONDS,...] | --window\n");
            return 2;
        }
    }
    if (out.empty() && !window) {
        std::fprintf(stderr, "usage: engine-demo --out DIR [--at SECONDS,...] | --window\n");
        return 2;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "engine-demo-XXXXXX").string();
    std::string assets = std::string(::mkdtemp(pattern.data())) + "/";
    writeAssets(assets);
    FileUtils::getInstance()->setDefaultResourceRootPath(assets);
    int result = window ? runWindow() : runOffscreen(out, times);
    Director::destroyInstance();
    std::filesystem::remove_all(assets);
    return result;
}

#include "apps/desktop/desktop_runner.h"

#include <SDL.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "apps/desktop/desktop_host.h"
#include "apps/desktop/game_service/desktop_channel.h"
#include "apps/desktop/script_player.h"
#include "apps/desktop/toast_overlay.h"
#include "apps/desktop/web_opener.h"
#include "engine2d/media/NullAudioEngine.h"
#include "engine2d/media/SdlAudioEngine.h"
#include "engine2d/platform/FileUtils.h"
#include "engine2d/render/sdl/SdlOffscreenRenderer.h"
#include "engine2d/render/sdl/SdlWindowRenderer.h"
#include "engine2d/scene/Director.h"
#include "engine2d/time/Clock.h"
#include "gridora/app/game_application.h"
#include "gridora/host/native_entry.h"
#include "gridora/play/play3_scene.h"

namespace gridora::desktop {

const char* const kNoDisplayMessage =
    "gridora: no display to open a window on (is DISPLAY or WAYLAND_DISPLAY set?).\n"
    "To look at the game without one, run it with --screenshot DIR (and --seconds N,\n"
    "--tap T:X,Y as needed): it plays on the software renderer and writes PNGs into DIR.\n";

namespace {

using engine2d::Director;

constexpr int kWidth = static_cast<int>(kDesignWidth);
constexpr int kHeight = static_cast<int>(kDesignHeight);
constexpr const char* kOpener = "xdg-open";

void setUpFolders(const DesktopOptions& options) {
    engine2d::FileUtils* files = engine2d::FileUtils::getInstance();
    files->setAppName("gridora");
    files->setDefaultResourceRootPath(options.assetsFolder.empty() ? GRIDORA_ASSETS_DIR
                                                                   : options.assetsFolder);
    if (!options.writableFolder.empty()) {
        files->setWritablePath(options.writableFolder);
    }
}

DeviceLocale deviceLocale(const DesktopOptions& options) {
    DeviceLocale locale = localeFromEnvironment();
    locale.language = options.language.value_or(locale.language);
    locale.country = options.country.value_or(locale.country);
    return locale;
}

// The host and the toasts it draws; both live until the process ends.
void installHost(const DesktopOptions& options) {
    auto* overlay = ToastOverlay::create();
    Director::getInstance()->setNotificationNode(overlay);

    DesktopServices services;
    services.locale = deviceLocale(options);
    services.toast = [overlay](const std::string& text, ToastLength length) {
        overlay->show(text, length);
    };
    services.copyToClipboard = [](const std::string& text) {
        return SDL_SetClipboardText(text.c_str()) == 0;
    };
    services.openWebAddress = [](const std::string& url) { return openWebAddress(kOpener, url); };
    services.networkAvailable = hasNetworkInterface;
    services.gameService = makeGameServiceChannel(
        options, [overlay](const std::string& text) { overlay->show(text, ToastLength::Long); });
    host::installBackend(std::make_shared<DesktopHost>(std::move(services)));
}

void applySurfaceAttributes() {
    const SurfaceAttributes attributes = GameApplication::surfaceAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attributes.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attributes.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attributes.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attributes.alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attributes.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attributes.stencil);
}

void reportReady(int fd) {
    if (fd >= 0) {
        const char line[] = "ready\n";
        [[maybe_unused]] const ssize_t written = write(fd, line, sizeof line - 1);
        close(fd);
    }
}

// The window's events as the game's input and life cycle.
class WindowInput {
public:
    explicit WindowInput(GameApplication& app) : app_(app) {}

    void handle(const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT:
                // Closing the window ends the game as the phone's shell ends it.
                host::nativeGoEnd();
                break;
            case SDL_WINDOWEVENT:
                handleWindow(event.window);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                handleButton(event.button);
                break;
            case SDL_MOUSEMOTION:
                if (fingerDown_) {
                    touch(engine2d::EventTouch::EventCode::MOVED, event.motion.x, event.motion.y);
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                handleKey(event.key);
                break;
            default:
                break;
        }
    }

private:
    void handleWindow(const SDL_WindowEvent& window) {
        switch (window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                Director::getInstance()->setFrameSize(static_cast<float>(window.data1),
                                                      static_cast<float>(window.data2));
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                if (!background_) {
                    background_ = true;
                    enterBackground(app_);
                }
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
                if (background_) {
                    background_ = false;
                    enterForeground(app_);
                }
                break;
            default:
                break;
        }
    }

    void handleButton(const SDL_MouseButtonEvent& button) {
        if (button.button != SDL_BUTTON_LEFT) {
            return;
        }
        fingerDown_ = button.state == SDL_PRESSED;
        touch(fingerDown_ ? engine2d::EventTouch::EventCode::BEGAN
                          : engine2d::EventTouch::EventCode::ENDED,
              button.x, button.y);
    }

    static void touch(engine2d::EventTouch::EventCode code, int x, int y) {
        Director::getInstance()->handleTouch(
            code, 0, engine2d::Vec2(static_cast<float>(x), static_cast<float>(y)));
    }

    static void handleKey(const SDL_KeyboardEvent& key) {
        const SDL_Keycode code = key.keysym.sym;
        if (key.repeat == 0 &&
            (code == SDLK_ESCAPE || code == SDLK_BACKSPACE || code == SDLK_AC_BACK)) {
            Director::getInstance()->handleKey(engine2d::KeyCode::BACK, key.state == SDL_PRESSED);
        }
    }

    GameApplication& app_;
    bool fingerDown_ = false;
    bool background_ = false;
};

std::unique_ptr<engine2d::Renderer> openWindow(bool software, std::string_view title, int width,
                                               int height) {
    applySurfaceAttributes();
    return engine2d::SdlWindowRenderer::create(std::string(title), width, height, software);
}

// SDL falls back to a video driver without a screen when it finds no display; a window there
// is one nobody sees, unless that driver was asked for by name.
bool hasDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool screenless = driver == nullptr || std::strcmp(driver, "dummy") == 0 ||
                            std::strcmp(driver, "offscreen") == 0;
    return !screenless || std::getenv("SDL_VIDEODRIVER") != nullptr;
}

int runWindow(const DesktopOptions& options) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0 || !hasDisplay()) {
        SDL_Quit();
        std::fputs(kNoDisplayMessage, stderr);
        return 1;
    }
    installHost(options);
    // The sound device waits for the first frame: finding it may take longer than the whole
    // start-up, and nothing plays before the first frame anyway.
    auto ownedAudio =
        std::make_unique<engine2d::SdlAudioEngine>(engine2d::SdlAudioEngine::Device::OpenLater);
    engine2d::SdlAudioEngine* audio = ownedAudio.get();
    engine2d::AudioEngine::setInstance(std::move(ownedAudio));
    const bool software = options.softwareRenderer;
    std::unique_ptr<GameApplication> app =
        createGameApplication([software](std::string_view title, int width, int height) {
            return openWindow(software, title, width, height);
        });
    if (!app->applicationDidFinishLaunching()) {
        std::fputs(kNoDisplayMessage, stderr);
        return 1;
    }
    Director* director = Director::getInstance();
    WindowInput input(*app);
    ScriptPlayer script(options.script);
    const Uint64 start = SDL_GetTicks64();
    bool presented = false;
    while (!director->hasEnded()) {
        const Uint64 frameStart = SDL_GetTicks64();
        SDL_Event event;
        // In the background the loop is stopped: wait for the window to come back.
        if (!director->isAnimating() && SDL_WaitEventTimeout(&event, 100) == 1) {
            input.handle(event);
        }
        while (SDL_PollEvent(&event) == 1) {
            input.handle(event);
        }
        const float elapsed = static_cast<float>(SDL_GetTicks64() - start) / 1000.0f;
        script.playUntil(elapsed, *app);
        if (options.quitAfter > 0 && elapsed >= options.quitAfter) {
            host::nativeGoEnd();
        }
        director->mainLoop();
        if (!presented && director->getTotalFrames() > 0) {
            presented = true;
            reportReady(options.readyFd);
            audio->openDevice();
        }
        const auto frameMs = static_cast<Uint64>(director->getAnimationInterval() * 1000);
        const Uint64 spent = SDL_GetTicks64() - frameStart;
        if (director->isAnimating() && spent < frameMs) {
            SDL_Delay(static_cast<Uint32>(frameMs - spent));
        }
    }
    app.reset();
    host::installBackend(nullptr);
    Director::destroyInstance();
    SDL_Quit();
    return 0;
}

int runScreenshots(const DesktopOptions& options) {
    const std::string& folder = *options.screenshotFolder;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    auto renderer = std::make_unique<engine2d::SdlOffscreenRenderer>(kWidth, kHeight);
    if (!renderer->isReady()) {
        std::fprintf(stderr, "gridora: the software renderer could not start (%s)\n",
                     SDL_GetError());
        return 1;
    }
    engine2d::SdlOffscreenRenderer* offscreen = renderer.get();
    // Pictures only: the run is silent.
    engine2d::AudioEngine::setInstance(std::make_unique<engine2d::NullAudioEngine>());
    Director* director = Director::getInstance();
    director->setRenderer(std::move(renderer));
    director->setFrameSize(kDesignWidth, kDesignHeight);
    installHost(options);
    std::unique_ptr<GameApplication> app = createGameApplication();
    app->applicationDidFinishLaunching();

    ScriptPlayer script(options.script);
    const std::vector<float> shots = screenshotTimes(options);
    std::size_t nextShot = 0;
    const auto frames = static_cast<long>(std::ceil(options.seconds / kFrameInterval));
    int status = 0;
    for (long frame = 1; frame <= frames && !director->hasEnded(); ++frame) {
        const auto now = static_cast<float>(static_cast<double>(frame) * kFrameInterval);
        script.playUntil(now, *app);
        director->mainLoop(static_cast<float>(kFrameInterval));
        for (; nextShot < shots.size() && shots[nextShot] <= now + 1e-4f; ++nextShot) {
            char name[32];
            std::snprintf(name, sizeof name, "shot-%07.2fs.png", shots[nextShot]);
            const std::string path = folder + "/" + name;
            if (offscreen->savePng(path)) {
                std::printf("%s\n", path.c_str());
            } else {
                std::fprintf(stderr, "gridora: cannot write %s\n", path.c_str());
                status = 1;
            }
        }
    }
    director->end();
    director->mainLoop(0);
    app.reset();
    host::installBackend(nullptr);
    Director::destroyInstance();
    return status;
}

}  // namespace

int runDesktop(const DesktopOptions& options) {
    setUpFolders(options);
    // What the title's choice would set.
    Play3Scene::m_gamemode = options.twoPlayers ? 1 : 0;
    return options.screenshotFolder ? runScreenshots(options) : runWindow(options);
}

}  // namespace gridora::desktop

#include "apps/desktop/desktop_runner.h"

#include <SDL.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "apps/desktop/desktop_host.h"
#include "apps/desktop/folder_lock.h"
#include "apps/desktop/game_service/desktop_channel.h"
#include "apps/desktop/keyboard_play.h"
#include "apps/desktop/match_search_overlay.h"
#include "apps/desktop/script_player.h"
#include "apps/desktop/toast_overlay.h"
#include "apps/desktop/web_opener.h"
#include "apps/desktop/window_size.h"
#include "engine2d/media/Image.h"
#include "engine2d/media/NullAudioEngine.h"
#include "engine2d/media/SdlAudioEngine.h"
#include "engine2d/platform/FileUtils.h"
#include "engine2d/platform/QuietStderr.h"
#include "engine2d/render/sdl/SdlOffscreenRenderer.h"
#include "engine2d/render/sdl/SdlWindowRenderer.h"
#include "engine2d/scene/Director.h"
#include "engine2d/time/Clock.h"
#include "gridora/app/app_manager.h"
#include "gridora/app/game_application.h"
#include "gridora/host/host_calls.h"
#include "gridora/host/native_entry.h"
#include "gridora/menus/title_scene.h"
#include "gridora/play/computer_worker.h"
#include "gridora/promo/more_manager.h"
#include "gridora/util/ztutils.h"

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
// The window's icon: the rounded square with the marks at the top of the maker's logo.
constexpr const char* kIconPicture = "logo/logo_m.png";
constexpr SDL_Rect kIconInPicture{110, 10, 100, 100};
// Smaller than this the board's cells are too small to hit.
constexpr int kMinimumWidth = kWidth / 2;
constexpr int kMinimumHeight = kHeight / 2;

// A file every assets folder has.
constexpr const char* kAssetsMark = "raw/SoundEffects.plist";

std::string assetsFolder(const DesktopOptions& options) {
    return options.assetsFolder.empty() ? GRIDORA_ASSETS_DIR : options.assetsFolder;
}

bool hasGameAssets(const std::string& folder) {
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::path(folder) / kAssetsMark, error);
}

void setUpFolders(const DesktopOptions& options) {
    engine2d::FileUtils* files = engine2d::FileUtils::getInstance();
    files->setAppName("gridora");
    files->setDefaultResourceRootPath(assetsFolder(options));
    if (!options.writableFolder.empty()) {
        files->setWritablePath(options.writableFolder);
    }
}

DeviceLocale deviceLocale(const DesktopOptions& options) {
    DeviceLocale locale = localeFromEnvironment();
    if (options.language) {
        locale.language = phoneLanguageCode(*options.language);
    }
    locale.country = options.country.value_or(locale.country);
    return locale;
}

// What the host draws over every scene: the toasts over the match-search panel.
void installOverlays(ToastOverlay* toasts, MatchSearchOverlay* search) {
    engine2d::Node* overlays = engine2d::Node::create();
    overlays->addChild(search);
    overlays->addChild(toasts);
    Director::getInstance()->setNotificationNode(overlays);
}

// The host and what it draws; they live until the process ends.
void installHost(const DesktopOptions& options) {
    auto* overlay = ToastOverlay::create();
    // Through the host's channel as the library's own commands go, so the library hears the
    // answer that ends the wait.
    auto* search = MatchSearchOverlay::create([] {
        Json::Value leave(Json::objectValue);
        leave["command"] = "leavematch";
        ztPlayGameMessage(leave);
    });
    installOverlays(overlay, search);

    DesktopServices services;
    services.locale = deviceLocale(options);
    services.toast = [overlay](const std::string& text, ToastLength length) {
        overlay->show(text, length);
    };
    if (options.screenshotFolder) {
        services.copyToClipboard = [](const std::string& text) {
            std::fprintf(stderr,
                         "gridora: no clipboard in a screenshot run; share would copy: %s\n",
                         text.c_str());
            return false;
        };
    } else {
        services.copyToClipboard = [](const std::string& text) {
            return SDL_SetClipboardText(text.c_str()) == 0;
        };
    }
    services.openWebAddress = [](const std::string& url) { return openWebAddress(kOpener, url); };
    services.networkAvailable = hasNetworkInterface;
    services.storePage = options.storePage;
    services.videoPage = options.videoPage;
    GameServiceTraffic traffic;
    traffic.sent = [search](const std::string& command, const std::string& answer) {
        search->commandSent(command, answer);
    };
    traffic.answered = [search](const std::string& answer) { search->answerArrived(answer); };
    services.gameService = makeGameServiceChannel(
        options, [overlay](const std::string& text) { overlay->show(text, ToastLength::Long); },
        std::move(traffic));
    host::installBackend(std::make_shared<DesktopHost>(std::move(services)));
}

// As a phone's host does at start: the more-games list is fetched from the content server.
void requestMoreGames(const DesktopOptions& options) {
    if (!options.contentServer.empty()) {
        host::nativeMoreSet({"AOS_PACKAGE", "png",
                             options.contentServer + std::string(MoreManager::kListPath), "", ""});
    }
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
    WindowInput(GameApplication& app, engine2d::SdlWindowRenderer& window)
        : app_(app), window_(window) {}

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
            case SDL_WINDOWEVENT_EXPOSED:
                // What the window showed is gone: the next frame draws all of it again.
                window_.forgetPicture();
                Director::getInstance()->markDrawnStateChanged();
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

    void handleKey(const SDL_KeyboardEvent& key) {
        const SDL_Keycode code = key.keysym.sym;
        if (key.repeat == 0 &&
            (code == SDLK_ESCAPE || code == SDLK_BACKSPACE || code == SDLK_AC_BACK)) {
            Director::getInstance()->handleKey(engine2d::KeyCode::BACK, key.state == SDL_PRESSED);
        } else if (const std::optional<PlayKey> playKey = playKeyOf(code)) {
            if (key.state == SDL_PRESSED) {
                keyboard_.keyDown(*playKey, key.repeat != 0);
            } else {
                keyboard_.keyUp(*playKey);
            }
        }
    }

    GameApplication& app_;
    engine2d::SdlWindowRenderer& window_;
    KeyboardPlay keyboard_;
    bool fingerDown_ = false;
    bool background_ = false;
};

// A window of the game's shape that fits the screen, at the place asked for (else centred), and
// which renderer it draws with in the log. The software renderer's window is no larger than the
// game: the CPU draws every pixel, and at 1080 x 1800 a running move clock costs it 62 % of a
// core instead of 2 %.
std::unique_ptr<engine2d::Renderer> openWindow(engine2d::RendererChoice choice,
                                               std::optional<WindowPosition> at,
                                               std::string_view title, int width, int height) {
    applySurfaceAttributes();
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        usable = SDL_Rect{};
    }
    const WindowSize size = windowSizeForScreen({width, height}, usable.w, usable.h);
    auto window = [&] {
        const engine2d::QuietStderr quiet;  // the GL drivers' chatter
        return engine2d::SdlWindowRenderer::create(std::string(title), size.width, size.height,
                                                   choice);
    }();
    if (window) {
        const bool shrunk = window->isSoftware() && size.height > height;
        if (shrunk) {
            SDL_SetWindowSize(window->getWindow(), width, height);
        }
        if (at) {
            SDL_SetWindowPosition(window->getWindow(), at->x, at->y);
        } else if (shrunk) {
            SDL_SetWindowPosition(window->getWindow(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED);
        }
        SDL_SetWindowMinimumSize(window->getWindow(), kMinimumWidth, kMinimumHeight);
        std::fprintf(stderr, "gridora: renderer: %s\n", window->getDescription().c_str());
    }
    return window;
}

void setGameIcon(engine2d::SdlWindowRenderer& window) {
    const engine2d::Image logo = engine2d::Image::load(
        engine2d::FileUtils::getInstance()->fullPathForFilename(kIconPicture));
    const SDL_Rect& r = kIconInPicture;
    if (logo.width < r.x + r.w || logo.height < r.y + r.h) {
        return;
    }
    const int pitch = logo.width * 4;
    window.setIcon(
        {logo.rgba.data() + static_cast<std::size_t>(r.y) * pitch + r.x * 4, r.w, r.h, pitch});
}

// The window as the director sees it: its size and the design area letterboxed in it, frames
// drawn only when something changed, and work from other threads waking the loop.
void setUpWindowFrames(engine2d::SdlWindowRenderer& window) {
    Director* director = Director::getInstance();
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window.getWindow(), &width, &height);
    director->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    director->setDesignResolutionSize(kDesignWidth, kDesignHeight,
                                      engine2d::ResolutionPolicy::SHOW_ALL);
    director->setDrawOnlyWhenChanged(true);
    const Uint32 wakeUp = SDL_RegisterEvents(1);
    director->setMainThreadWakeUp([wakeUp] {
        SDL_Event event{};
        event.type = wakeUp;
        SDL_PushEvent(&event);
    });
}

void reportFrame(int fd) {
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t written = write(fd, "f", 1);
    }
}

double secondsNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Sleeps until the next frame has work: not before `nextFrame`, and past it until input
// arrives, a timer is due or the script's next input (its times count from `launch`). Input
// that arrives meanwhile is handled at once.
void waitForWork(double nextFrame, double launch, const ScriptPlayer& script,
                 const DesktopOptions& options, WindowInput& input) {
    const Director* director = Director::getInstance();
    const double quitAt = launch + (options.quitAfter > 0 ? options.quitAfter : HUGE_VAL);
    while (true) {
        const double now = secondsNow();
        const double due =
            std::min({now + director->getIdleTime(), launch + script.nextTime(), quitAt});
        const double wakeAt = std::max(nextFrame, due);
        if (wakeAt <= now) {
            return;
        }
        const double waitMs = std::ceil((wakeAt - now) * 1000);
        SDL_Event event;
        const int got = waitMs < INT_MAX ? SDL_WaitEventTimeout(&event, static_cast<int>(waitMs))
                                         : SDL_WaitEvent(&event);
        if (got == 0) {
            return;  // the time has come (or waiting failed: then a frame is run anyway)
        }
        input.handle(event);
    }
}

// SDL falls back to a video driver without a screen when it finds no display; a window there
// is one nobody sees, unless that driver was asked for by name.
bool hasDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool screenless = driver == nullptr || std::strcmp(driver, "dummy") == 0 ||
                            std::strcmp(driver, "offscreen") == 0;
    return !screenless || std::getenv("SDL_VIDEODRIVER") != nullptr;
}

// SDL's video start-up; the display servers' client libraries it tries complain on stderr.
bool startVideo() {
    const engine2d::QuietStderr quiet;
    return SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
}

int runWindow(const DesktopOptions& options) {
    if (!startVideo() || !hasDisplay()) {
        SDL_Quit();
        std::fputs(kNoDisplayMessage, stderr);
        return 1;
    }
    if (options.framesFd >= 0) {
        // A reader that goes away must not end the game.
        signal(SIGPIPE, SIG_IGN);
    }
    installHost(options);
    // The sound device waits for the first frame: finding it may take longer than the whole
    // start-up, and nothing plays before the first frame anyway.
    auto ownedAudio =
        std::make_unique<engine2d::SdlAudioEngine>(engine2d::SdlAudioEngine::Device::OpenLater);
    engine2d::SdlAudioEngine* audio = ownedAudio.get();
    engine2d::AudioEngine::setInstance(std::move(ownedAudio));
    const engine2d::RendererChoice choice = options.renderer;
    const std::optional<WindowPosition> at = options.windowAt;
    std::unique_ptr<GameApplication> app =
        createGameApplication([choice, at](std::string_view title, int width, int height) {
            return openWindow(choice, at, title, width, height);
        });
    if (!app->applicationDidFinishLaunching()) {
        std::fputs(kNoDisplayMessage, stderr);
        return 1;
    }
    requestMoreGames(options);
    Director* director = Director::getInstance();
    auto* window = dynamic_cast<engine2d::SdlWindowRenderer*>(director->getRenderer());
    setUpWindowFrames(*window);
    WindowInput input(*app, *window);
    ScriptPlayer script(options.script);
    const double launch = secondsNow();
    const double interval = director->getAnimationInterval();
    double nextFrame = 0;
    while (!director->hasEnded()) {
        // While frames follow each other they keep to a grid of intervals, so that waits
        // rounded to milliseconds do not change the frame rate.
        const double frameStart = secondsNow();
        nextFrame = (frameStart < nextFrame + interval ? nextFrame : frameStart) + interval;
        SDL_Event event;
        while (SDL_PollEvent(&event) == 1) {
            input.handle(event);
        }
        const auto elapsed = static_cast<float>(secondsNow() - launch);
        script.playUntil(elapsed, *app);
        if (options.quitAfter > 0 && elapsed >= options.quitAfter) {
            host::nativeGoEnd();
        }
        const std::uint64_t drawn = director->getDrawnFrames();
        director->mainLoop();
        if (director->getDrawnFrames() != drawn) {
            if (drawn == 0) {
                reportReady(options.readyFd);
                audio->openDevice();
                setGameIcon(*window);
            }
            reportFrame(options.framesFd);
        }
        if (!director->hasEnded()) {
            waitForWork(nextFrame, launch, script, options, input);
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
    // Pictures only: the run is silent. The computer thinks on the run's clock, so that a script
    // plays the same game each time (with --seed).
    engine2d::AudioEngine::setInstance(std::make_unique<engine2d::NullAudioEngine>());
    ComputerWorker::setPauseOnSceneClock(true);
    if (options.secondsCapped) {
        std::fprintf(stderr, "gridora: a screenshot run lasts at most %g s; this one ends there\n",
                     static_cast<double>(kLongestScreenshotRun));
    }
    Director* director = Director::getInstance();
    director->setRenderer(std::move(renderer));
    director->setFrameSize(kDesignWidth, kDesignHeight);
    installHost(options);
    std::unique_ptr<GameApplication> app = createGameApplication();
    app->applicationDidFinishLaunching();
    requestMoreGames(options);

    ScriptPlayer script(options.script);
    const std::vector<float> shots = screenshotTimes(options);
    std::size_t nextShot = 0;
    const auto frames = static_cast<long>(std::ceil(screenshotRunEnd(options) / kFrameInterval));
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
    ComputerWorker::setPauseOnSceneClock(false);
    return status;
}

}  // namespace

int runDesktop(const DesktopOptions& options) {
    if (const std::string folder = assetsFolder(options); !hasGameAssets(folder)) {
        std::fprintf(stderr, "gridora: %s has no game assets (no %s); %s\n", folder.c_str(),
                     kAssetsMark, "give --assets the game's assets folder");
        return 2;
    }
    ztutils::fixStartSeed(options.seed);
    setUpFolders(options);
    const std::string writable = engine2d::FileUtils::getInstance()->getWritablePath();
    const FolderLock writableLock(writable);
    if (writableLock.inUse()) {
        std::fprintf(stderr, "gridora: %s is in use by another game; %s\n", writable.c_str(),
                     "end that one, or give this one a folder of its own with --writable DIR");
        return 1;
    }
    if (options.socialPage) {
        TitleScene::setSocialPageAddress(*options.socialPage);
    }
    if (!options.doorHost.empty()) {
        AppManager::setDoorServer(options.doorHost, options.doorPort);
    }
    return options.screenshotFolder ? runScreenshots(options) : runWindow(options);
}

}  // namespace gridora::desktop

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace engine2d {
class Renderer;
class Scene;
}  // namespace engine2d

namespace gridora {

// Music was paused by a background transition and not yet resumed (NativeSetSoundResume).
extern bool g_pauseApp;
// Launch has finished.
extern bool g_bAppInitEnd;

// Bits per channel of the drawing surface the host creates.
struct SurfaceAttributes {
    int red = 8;
    int green = 8;
    int blue = 8;
    int alpha = 8;
    int depth = 24;
    int stencil = 8;
};

// One art size class: its design size and the folder of its pictures.
struct ArtSizeClass {
    float width;
    float height;
    std::string_view folder;
};

inline constexpr float kDesignWidth = 480;
inline constexpr float kDesignHeight = 800;
inline constexpr double kFrameInterval = 1.0 / 60;
inline constexpr std::string_view kWindowTitle = "Gridora";

// The size class for a frame h pixels high; every class of this game is 480 x 800 in
// "gfx/game/small".
const ArtSizeClass& artSizeClassForFrameHeight(float h);
// The art folder for a device language (compared without regard to case, by prefix).
std::string_view artFolderForLanguage(std::string_view language);

// The single application object: launch, the background and foreground transitions, and the
// life-cycle entry points of the host, from the init hook to process end.
class GameApplication {
public:
    // Makes the drawing surface (the engine's view) when the engine has none; null when no
    // surface can be made.
    using ViewFactory = std::function<std::unique_ptr<engine2d::Renderer>(std::string_view title,
                                                                          int width, int height)>;

    explicit GameApplication(ViewFactory createView = {});
    ~GameApplication();
    GameApplication(const GameApplication&) = delete;
    GameApplication& operator=(const GameApplication&) = delete;

    static SurfaceAttributes surfaceAttributes() { return {}; }

    // The launch steps; false only when the engine has no view and none can be made.
    bool applicationDidFinishLaunching();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();

private:
    void createViewIfMissing();
    static void addArtFolders();
    static void pauseMainLayer();
    static void resumeMainLayer();
    // Runs fn on the engine's thread: at once when called there, else at the next frame.
    void onEngineThread(std::function<void()> fn) const;
    void connectNativeEntries();
    static void disconnectNativeEntries();

    ViewFactory createView_;
    std::thread::id engineThread_;
    bool launched_ = false;
};

// The library's application-init hook: one debug line to the platform log, then the application
// object.
std::unique_ptr<GameApplication> createGameApplication(
    GameApplication::ViewFactory createView = {});

}  // namespace gridora

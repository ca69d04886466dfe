#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine2d/base/Color.h"
#include "engine2d/base/Geometry.h"
#include "engine2d/base/RefPtr.h"
#include "engine2d/input/Event.h"

namespace engine2d {

class ActionManager;
class Clock;
class EventDispatcher;
class Node;
class Renderer;
class Scene;
class Scheduler;

// How the design area meets the frame. EXACT_FIT stretches it over the whole frame in both
// directions (no borders, no cropping); SHOW_ALL scales it evenly to the largest size that fits
// and centres it, the rest of the frame in the clear colour.
enum class ResolutionPolicy { EXACT_FIT, SHOW_ALL };

// Runs the scenes and the frame loop. The host calls mainLoop() once per frame; the director
// never blocks or owns a loop. Scene changes are deferred to the end of the frame's update, so a
// button may replace its own scene.
//
// The director knows when what it draws has changed: nodes on screen report every change of
// their drawn state (geometry, visibility, opacity, colour, pictures, text, children, order),
// and so does anything else that alters the picture. A host that draws only changed frames asks
// getIdleTime() how long it may wait for input before the next frame has work to do.
class Director {
public:
    // The process-wide director, created on first use.
    static Director* getInstance();
    // Ends the scenes and frees the director and everything it owns; the next getInstance()
    // starts afresh. Nodes must not outlive it.
    static void destroyInstance();

    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_.get(); }

    // Without a renderer frames are run but not drawn.
    void setRenderer(std::unique_ptr<Renderer> renderer);
    Renderer* getRenderer() const { return renderer_.get(); }
    void setClock(std::unique_ptr<Clock> clock);
    Clock* getClock() const { return clock_.get(); }

    // Scenes.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return runningScene_.get(); }
    // Ends the running scene at the next frame and stops the loop for good.
    void end();
    bool hasEnded() const { return ended_; }

    // A paused director draws but runs no timers and no actions (the application is in the
    // background). Paused time is not counted when it resumes.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    // A stopped loop does nothing at all until started again.
    void stopAnimation() { animating_ = false; }
    void startAnimation();
    bool isAnimating() const { return animating_; }
    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double getAnimationInterval() const { return animationInterval_; }

    // One frame with the time since the previous one read from the clock.
    void mainLoop();
    // One frame of `dt` seconds: main-thread work queued by other threads, actions, updates and
    // timers, a pending scene change, drawing, and the autorelease pool.
    void mainLoop(float dt);
    float getDeltaTime() const { return deltaTime_; }
    std::uint64_t getTotalFrames() const { return totalFrames_; }
    // Frames handed to the renderer.
    std::uint64_t getDrawnFrames() const { return drawnFrames_; }

    // Off by default: every frame is drawn. On, a frame is drawn only when the drawn state has
    // changed since the last one drawn.
    void setDrawOnlyWhenChanged(bool only) { drawOnlyWhenChanged_ = only; }
    // The next frame looks different from the last one drawn.
    void markDrawnStateChanged() { drawnStateChanged_ = true; }
    bool isDrawnStateChanged() const { return drawnStateChanged_; }
    // Seconds a host may wait before the next frame has anything to do: 0 when it has work now
    // (a change to draw, running actions, per-frame updates, work from other threads, a scene
    // change or the end), the time to the next timer otherwise, and infinity when only input can
    // bring work (nothing scheduled, or the director paused or its loop stopped).
    double getIdleTime() const;
    // Draws the running scene and the notification node as one frame on `renderer`, changed or
    // not; mainLoop() draws with the director's renderer.
    void drawScene(Renderer& renderer);

    // Any thread: `fn` runs on the main thread at the start of the next frame.
    void runOnMainThread(std::function<void()> fn);
    // Called on the queuing thread each time work is queued, so that a host waiting for input
    // can wake its loop.
    void setMainThreadWakeUp(std::function<void()> wakeUp);

    // Screen. The frame is the output in pixels (y down); everything else is in design points.
    // Touches outside the design area (in SHOW_ALL's borders) map outside the design area.
    void setFrameSize(float width, float height);
    Size getFrameSize() const { return frameSize_; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getWinSize() const { return designSize_; }
    Size getVisibleSize() const { return designSize_; }
    Vec2 getVisibleOrigin() const { return {}; }
    // Pixels of art per design point, for the pictures loaded from now on (Texture's content
    // scale factor); 1 for a new director.
    void setContentScaleFactor(float factor);
    float getContentScaleFactor() const;
    Vec2 convertFrameToDesign(const Vec2& framePoint) const;
    // The frame pixel that convertFrameToDesign takes to designPoint.
    Vec2 convertDesignToFrame(const Vec2& designPoint) const;

    // Input from the host, in frame pixels.
    void handleTouch(EventTouch::EventCode code, int id, const Vec2& framePoint);
    void handleKey(KeyCode key, bool pressed);

    // Drawn above the scene and kept across scene changes (toasts); its listeners hear input
    // before the scene's.
    void setNotificationNode(Node* node);
    Node* getNotificationNode() const { return notificationNode_.get(); }

    void setClearColor(const Color4B& color);

    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

private:
    Director();
    ~Director();

    // The frame in design points, and where the design area sits in it.
    struct FrameLayout {
        Size area;
        Vec2 designOrigin;
    };

    void setNextScene();
    void exitNode(Node* node);
    void drawFrame();
    FrameLayout frameLayout() const;
    void purge();

    // Created first and destroyed last: scenes release nodes into them.
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> eventDispatcher_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<Clock> clock_;

    RefPtr<Scene> runningScene_;
    RefPtr<Scene> nextScene_;
    RefPtr<Node> notificationNode_;

    Size frameSize_{480, 800};
    Size designSize_{480, 800};
    ResolutionPolicy policy_ = ResolutionPolicy::EXACT_FIT;
    Color4B clearColor_ = Color4B::BLACK;
    double animationInterval_ = 1.0 / 60;
    double lastTime_ = 0;
    float deltaTime_ = 0;
    std::uint64_t totalFrames_ = 0;
    std::uint64_t drawnFrames_ = 0;
    bool drawOnlyWhenChanged_ = false;
    // A scene has gone: once its nodes are released, its pictures leave the texture cache.
    bool forgetUnusedPictures_ = false;
    bool drawnStateChanged_ = true;
    bool paused_ = false;
    bool animating_ = true;
    bool endRequested_ = false;
    bool ended_ = false;
};

}  // namespace engine2d

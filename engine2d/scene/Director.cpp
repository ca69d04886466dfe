#include "engine2d/scene/Director.h"

#include <algorithm>
#include <cassert>
#include <limits>

#include "engine2d/action/ActionManager.h"
#include "engine2d/base/AutoreleasePool.h"
#include "engine2d/input/EventDispatcher.h"
#include "engine2d/media/Texture.h"
#include "engine2d/platform/HttpClient.h"
#include "engine2d/render/Renderer.h"
#include "engine2d/scene/Scene.h"
#include "engine2d/scene/Transition.h"
#include "engine2d/time/Clock.h"
#include "engine2d/time/Scheduler.h"

namespace engine2d {

namespace {

Director* instance = nullptr;

}  // namespace

Director* Director::getInstance() {
    if (instance == nullptr) {
        instance = new Director();
    }
    return instance;
}

void Director::destroyInstance() {
    delete instance;
    instance = nullptr;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actionManager_(std::make_unique<ActionManager>()),
      eventDispatcher_(std::make_unique<EventDispatcher>()),
      clock_(std::make_unique<RealClock>()) {
    lastTime_ = clock_->now();
    HttpClient::setSharedDispatcher([scheduler = scheduler_.get()](std::function<void()> fn) {
        scheduler->runOnMainThread(std::move(fn));
    });
}

Director::~Director() {
    // The shared client delivers through this director's queue: it ends first, so that no
    // answer is posted to a queue that has gone.
    HttpClient::destroyInstance();
    purge();
    AutoreleasePool::current().clear();
    actionManager_->removeAllActions();
    scheduler_->unscheduleAll();
    eventDispatcher_->removeAllEventListeners();
    AutoreleasePool::current().clear();
    HttpClient::setSharedDispatcher(nullptr);
    // The next director, and pictures loaded while there is none, start again from 1.
    Texture::setContentScaleFactor(1);
}

void Director::setRenderer(std::unique_ptr<Renderer> renderer) {
    renderer_ = std::move(renderer);
    markDrawnStateChanged();
}

void Director::setClock(std::unique_ptr<Clock> clock) {
    clock_ = std::move(clock);
    lastTime_ = clock_->now();
}

void Director::runWithScene(Scene* scene) {
    assert(!runningScene_ && "runWithScene with a scene already running");
    replaceScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (scene == nullptr || ended_ || endRequested_) {
        return;
    }
    nextScene_ = scene;
}

void Director::end() {
    endRequested_ = true;
}

void Director::pause() {
    paused_ = true;
}

void Director::resume() {
    if (paused_) {
        paused_ = false;
        lastTime_ = clock_->now();
    }
}

void Director::startAnimation() {
    animating_ = true;
    lastTime_ = clock_->now();
}

void Director::mainLoop() {
    const double now = clock_->now();
    const double dt = now > lastTime_ ? now - lastTime_ : 0.0;
    lastTime_ = now;
    mainLoop(static_cast<float>(dt));
}

void Director::mainLoop(float dt) {
    if (ended_ || !animating_) {
        return;
    }
    if (endRequested_) {
        purge();
        ended_ = true;
        AutoreleasePool::current().clear();
        return;
    }
    // A host's clock glitch (negative or not a number) must not run time backwards.
    if (!(dt > 0)) {
        dt = 0;
    }
    if (forgetUnusedPictures_) {
        forgetUnusedPictures_ = false;
        TextureCache::getInstance()->removeUnusedTextures();
    }
    scheduler_->drainMainThreadQueue();
    deltaTime_ = paused_ ? 0.0f : dt;
    if (!paused_) {
        actionManager_->update(dt);
        scheduler_->update(dt);
    }
    if (nextScene_) {
        setNextScene();
    }
    if (!drawOnlyWhenChanged_ || drawnStateChanged_) {
        drawFrame();
    }
    ++totalFrames_;
    AutoreleasePool::current().clear();
}

void Director::exitNode(Node* node) {
    node->onExitTransitionDidStart();
    node->onExit();
    node->cleanup();
}

void Director::setNextScene() {
    const RefPtr<Scene> next = std::move(nextScene_);
    const RefPtr<Scene> previous = runningScene_;
    auto* nextTransition = dynamic_cast<TransitionScene*>(next.get());
    auto* runningTransition = dynamic_cast<TransitionScene*>(previous.get());
    // A scene that a transition is about to replace stays running until the transition ends.
    // A running transition, though, always ends here: at its natural end, or cut short by a
    // change of scene, which then finishes it at once.
    if (previous && previous != next && (nextTransition == nullptr || runningTransition)) {
        exitNode(previous.get());
        forgetUnusedPictures_ = true;
        if (runningTransition != nullptr) {
            Scene* incoming = runningTransition->getInScene();
            const bool kept = incoming == next.get() || (nextTransition != nullptr &&
                                                         nextTransition->getOutScene() == incoming);
            if (!kept && incoming->isRunning()) {
                exitNode(incoming);
            }
        }
    }
    runningScene_ = next;
    markDrawnStateChanged();
    eventDispatcher_->setSceneRoot(next.get());
    if (!next->isRunning()) {
        next->onEnter();
        next->onEnterTransitionDidFinish();
    }
}

void Director::drawFrame() {
    if (!renderer_) {
        return;
    }
    // Cleared first: what changes while the scene draws shows in the next frame.
    drawnStateChanged_ = false;
    drawScene(*renderer_);
    ++drawnFrames_;
}

void Director::drawScene(Renderer& renderer) {
    const FrameLayout layout = frameLayout();
    renderer.beginFrame(layout.area, clearColor_);
    // Whatever reaches beyond the design area (a scene sliding in) stays out of the borders.
    const bool bordered = layout.area != designSize_;
    if (bordered) {
        renderer.pushClip(Rect(layout.designOrigin, designSize_));
    }
    const AffineTransform designToFrame =
        AffineTransform::translation(layout.designOrigin.x, layout.designOrigin.y);
    if (runningScene_) {
        runningScene_->visit(renderer, designToFrame);
    }
    if (notificationNode_) {
        notificationNode_->visit(renderer, designToFrame);
    }
    if (bordered) {
        renderer.popClip();
    }
    renderer.endFrame();
}

Director::FrameLayout Director::frameLayout() const {
    if (policy_ == ResolutionPolicy::EXACT_FIT) {
        return {designSize_, Vec2()};
    }
    const float scale =
        std::min(frameSize_.width / designSize_.width, frameSize_.height / designSize_.height);
    const Size area(frameSize_.width / scale, frameSize_.height / scale);
    return {area,
            Vec2((area.width - designSize_.width) / 2, (area.height - designSize_.height) / 2)};
}

double Director::getIdleTime() const {
    constexpr double kForever = std::numeric_limits<double>::infinity();
    if (ended_ || !animating_) {
        return kForever;
    }
    if (endRequested_ || nextScene_ || drawnStateChanged_ || scheduler_->hasMainThreadWork()) {
        return 0;
    }
    if (paused_) {
        return kForever;
    }
    if (actionManager_->hasRunningActions()) {
        return 0;
    }
    return scheduler_->getTimeToNextCall();
}

void Director::purge() {
    nextScene_ = nullptr;
    if (runningScene_) {
        const RefPtr<Scene> scene = std::move(runningScene_);
        exitNode(scene.get());
        if (auto* transition = dynamic_cast<TransitionScene*>(scene.get())) {
            if (transition->getInScene()->isRunning()) {
                exitNode(transition->getInScene());
            }
        }
    }
    eventDispatcher_->setSceneRoot(nullptr);
    setNotificationNode(nullptr);
}

void Director::runOnMainThread(std::function<void()> fn) {
    scheduler_->runOnMainThread(std::move(fn));
}

void Director::setMainThreadWakeUp(std::function<void()> wakeUp) {
    scheduler_->setWakeUp(std::move(wakeUp));
}

void Director::setFrameSize(float width, float height) {
    if (width > 0 && height > 0 && Size(width, height) != frameSize_) {
        frameSize_ = Size(width, height);
        markDrawnStateChanged();
    }
}

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width > 0 && height > 0) {
        designSize_ = Size(width, height);
        policy_ = policy;
        markDrawnStateChanged();
    }
}

void Director::setClearColor(const Color4B& color) {
    if (color != clearColor_) {
        clearColor_ = color;
        markDrawnStateChanged();
    }
}

void Director::setContentScaleFactor(float factor) {
    Texture::setContentScaleFactor(factor);
}

float Director::getContentScaleFactor() const {
    return Texture::getContentScaleFactor();
}

Vec2 Director::convertFrameToDesign(const Vec2& framePoint) const {
    const FrameLayout layout = frameLayout();
    const Vec2 inFrame(framePoint.x * layout.area.width / frameSize_.width,
                       (frameSize_.height - framePoint.y) * layout.area.height / frameSize_.height);
    return inFrame - layout.designOrigin;
}

Vec2 Director::convertDesignToFrame(const Vec2& designPoint) const {
    const FrameLayout layout = frameLayout();
    const Vec2 inFrame = designPoint + layout.designOrigin;
    return {inFrame.x * frameSize_.width / layout.area.width,
            frameSize_.height - inFrame.y * frameSize_.height / layout.area.height};
}

void Director::handleTouch(EventTouch::EventCode code, int id, const Vec2& framePoint) {
    eventDispatcher_->dispatchTouch(code, id, convertFrameToDesign(framePoint));
}

void Director::handleKey(KeyCode key, bool pressed) {
    eventDispatcher_->dispatchKey(key, pressed);
}

void Director::setNotificationNode(Node* node) {
    if (notificationNode_ == node) {
        return;
    }
    const RefPtr<Node> previous = std::move(notificationNode_);
    notificationNode_ = node;
    eventDispatcher_->setOverlayRoot(node);
    if (previous && previous->isRunning()) {
        exitNode(previous.get());
    }
    if (notificationNode_) {
        notificationNode_->onEnter();
        notificationNode_->onEnterTransitionDidFinish();
    }
}

}  // namespace engine2d

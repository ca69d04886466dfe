#pragma once

#include "engine2d/base/Color.h"
#include "engine2d/base/RefPtr.h"
#include "engine2d/scene/Scene.h"

namespace engine2d {

// A scene that shows the change from the running scene to `inScene` over `duration` seconds and
// then hands over to it. Input is off meanwhile. Callbacks: the leaving scene gets
// onExitTransitionDidStart and the incoming one onEnter when it starts; when it ends the leaving
// scene gets onExit and the incoming one onEnterTransitionDidFinish. A transition to the running
// scene itself cannot be made (create() gives null); one started during another finishes that
// one at once and continues from its incoming scene.
class TransitionScene : public Scene {
public:
    Scene* getInScene() const { return inScene_.get(); }
    Scene* getOutScene() const { return outScene_.get(); }
    float getDuration() const { return duration_; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

protected:
    TransitionScene() = default;
    bool initWithDuration(float duration, Scene* inScene);
    // Hands over to the incoming scene at the end of this frame.
    void finish();
    // Run when the transition enters: start the animation that ends with finish().
    virtual void startAnimation() = 0;

    RefPtr<Scene> inScene_;
    RefPtr<Scene> outScene_;
    float duration_ = 0;
    bool inSceneOnTop_ = true;
};

// Fades the leaving scene out to a colour over the first half and the incoming scene in from it
// over the second.
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* scene,
                                  const Color3B& color = Color3B::BLACK);

protected:
    TransitionFade() = default;
    void startAnimation() override;

private:
    Color3B color_;
};

// The incoming scene slides in from the right edge over the leaving one.
class TransitionSlideInR : public TransitionScene {
public:
    static TransitionSlideInR* create(float duration, Scene* scene);

protected:
    TransitionSlideInR() = default;
    void startAnimation() override;
};

}  // namespace engine2d

#include "engine2d/scene/Transition.h"

#include "engine2d/action/ActionInstant.h"
#include "engine2d/action/ActionInterval.h"
#include "engine2d/input/EventDispatcher.h"
#include "engine2d/scene/Director.h"
#include "engine2d/scene/Layer.h"

namespace engine2d {

bool TransitionScene::initWithDuration(float duration, Scene* inScene) {
    if (inScene == nullptr || !Scene::init()) {
        return false;
    }
    Director* director = Director::getInstance();
    inScene_ = inScene;
    outScene_ = director->getRunningScene();
    // Started during another transition, it takes over from that one's incoming scene.
    if (auto* running = dynamic_cast<TransitionScene*>(outScene_.get())) {
        outScene_ = running->getInScene();
    }
    if (!outScene_) {
        outScene_ = Scene::create();
    }
    if (inScene_ == outScene_) {
        return false;
    }
    duration_ = duration > 0 ? duration : 0;
    return true;
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    getEventDispatcher()->setEnabled(false);
    outScene_->onExitTransitionDidStart();
    inScene_->onEnter();
    startAnimation();
}

void TransitionScene::onExit() {
    Scene::onExit();
    getEventDispatcher()->setEnabled(true);
    if (outScene_->isRunning()) {
        outScene_->onExit();
    }
    if (inScene_->isRunning()) {
        inScene_->onEnterTransitionDidFinish();
    }
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    outScene_->cleanup();
}

void TransitionScene::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    Scene* first = inSceneOnTop_ ? outScene_.get() : inScene_.get();
    Scene* second = inSceneOnTop_ ? inScene_.get() : outScene_.get();
    first->visit(renderer, parentToWorld);
    second->visit(renderer, parentToWorld);
    Scene::visit(renderer, parentToWorld);
}

void TransitionScene::finish() {
    inScene_->setVisible(true);
    inScene_->setPosition(Vec2());
    outScene_->setVisible(false);
    Director::getInstance()->replaceScene(inScene_.get());
}

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    auto* transition = new TransitionFade();
    transition->color_ = color;
    return autoreleased(transition, transition->initWithDuration(duration, scene));
}

void TransitionFade::startAnimation() {
    inScene_->setVisible(false);
    auto* veil = LayerColor::create(Color4B(color_, 0));
    addChild(veil);
    const float half = duration_ / 2;
    veil->runAction(Sequence::create(FadeIn::create(half), CallFunc::create([this] {
                                         outScene_->setVisible(false);
                                         inScene_->setVisible(true);
                                     }),
                                     FadeOut::create(half),
                                     CallFunc::create([this] { finish(); })));
}

TransitionSlideInR* TransitionSlideInR::create(float duration, Scene* scene) {
    auto* transition = new TransitionSlideInR();
    return autoreleased(transition, transition->initWithDuration(duration, scene));
}

void TransitionSlideInR::startAnimation() {
    inScene_->setPosition(Vec2(Director::getInstance()->getWinSize().width, 0));
    inScene_->runAction(MoveTo::create(duration_, Vec2()));
    // The hand-over runs on the transition itself, so it dies with the transition.
    runAction(
        Sequence::create(DelayTime::create(duration_), CallFunc::create([this] { finish(); })));
}

}  // namespace engine2d

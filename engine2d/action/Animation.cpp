#include "engine2d/action/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine2d/scene/SpriteBase.h"
#include "engine2d/scene/SpriteFrame.h"

namespace engine2d {

Animation* Animation::create() {
    return autoreleased(new Animation(), true);
}

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames,
                                             float delayPerUnit, unsigned int loops) {
    auto* animation = new Animation();
    for (SpriteFrame* frame : frames) {
        animation->addSpriteFrame(frame);
    }
    animation->setDelayPerUnit(delayPerUnit);
    animation->setLoops(loops);
    return autoreleased(animation, true);
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (frame != nullptr) {
        frames_.emplace_back(frame);
    }
}

float Animation::getDuration() const {
    return delayPerUnit_ * static_cast<float>(frames_.size()) * static_cast<float>(loops_);
}

Animate* Animate::create(Animation* animation) {
    if (animation == nullptr) {
        return nullptr;
    }
    return autoreleased(new Animate(animation), true);
}

Animate::Animate(Animation* animation)
    : ActionInterval(animation->getDuration()), animation_(animation) {}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    sprite_ = dynamic_cast<SpriteBase*>(target);
    originalFrame_ = sprite_ != nullptr ? sprite_->getSpriteFrame() : nullptr;
    shownAny_ = false;
}

void Animate::stop() {
    if (sprite_ != nullptr && animation_->getRestoreOriginalFrame()) {
        sprite_->setSpriteFrame(originalFrame_.get());
    }
    sprite_ = nullptr;
    originalFrame_ = nullptr;
    ActionInterval::stop();
}

void Animate::update(float t) {
    const auto& frames = animation_->getFrames();
    if (sprite_ == nullptr || frames.empty() || animation_->getLoops() == 0) {
        return;
    }
    const std::size_t count = frames.size();
    std::size_t index = count - 1;
    if (t < 1.0f) {
        // Position within the current loop, in frames.
        const float loops = static_cast<float>(animation_->getLoops());
        const float within = std::fmod(t * loops, 1.0f);
        index = std::min(count - 1, static_cast<std::size_t>(within * static_cast<float>(count)));
    }
    if (!shownAny_ || index != shownIndex_) {
        shownAny_ = true;
        shownIndex_ = index;
        sprite_->setSpriteFrame(frames[index].get());
    }
}

}  // namespace engine2d

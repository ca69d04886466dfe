#include "engine2d/action/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "engine2d/scene/Node.h"

namespace engine2d {

namespace {

std::vector<RefPtr<FiniteTimeAction>> keepNonNull(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<RefPtr<FiniteTimeAction>> kept;
    for (FiniteTimeAction* action : actions) {
        if (action != nullptr) {
            kept.emplace_back(action);
        }
    }
    return kept;
}

float lerp(float from, float to, float t) {
    return from + (to - from) * t;
}

std::uint8_t lerpByte(std::uint8_t from, std::uint8_t to, float t) {
    return static_cast<std::uint8_t>(std::lround(lerp(from, to, t)));
}

}  // namespace

// --- Sequence ---------------------------------------------------------------------------------

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto kept = keepNonNull(actions);
    float duration = 0;
    for (const auto& action : kept) {
        duration += action->getDuration();
    }
    return autoreleased(new Sequence(std::move(kept), duration), true);
}

Sequence::Sequence(std::vector<RefPtr<FiniteTimeAction>> actions, float duration)
    : ActionInterval(duration), actions_(std::move(actions)) {
    float end = 0;
    for (const auto& action : actions_) {
        end += action->getDuration();
        ends_.push_back(end);
    }
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::stop() {
    if (current_ < actions_.size() && currentStarted_) {
        currentStarted_ = false;
        actions_[current_]->stop();
    }
    ActionInterval::stop();
}

void Sequence::update(float t) {
    const float now = t * duration_;
    while (current_ < actions_.size() && target_ != nullptr) {
        const RefPtr<FiniteTimeAction> action = actions_[current_];
        if (!currentStarted_) {
            action->startWithTarget(target_);
            currentStarted_ = true;
        }
        const float start = current_ == 0 ? 0.0f : ends_[current_ - 1];
        const float end = ends_[current_];
        if (now < end && t < 1.0f) {
            action->update((now - start) / (end - start));
            return;
        }
        action->update(1.0f);
        // The action may have stopped this sequence from inside (a callback removing the node).
        if (target_ == nullptr || !currentStarted_) {
            return;
        }
        currentStarted_ = false;
        ++current_;
        action->stop();
    }
}

// --- Spawn ------------------------------------------------------------------------------------

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    auto kept = keepNonNull(actions);
    float duration = 0;
    for (const auto& action : kept) {
        duration = std::max(duration, action->getDuration());
    }
    return autoreleased(new Spawn(std::move(kept), duration), true);
}

Spawn::Spawn(std::vector<RefPtr<FiniteTimeAction>> actions, float duration)
    : ActionInterval(duration), actions_(std::move(actions)), finished_(actions_.size(), false) {}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    std::fill(finished_.begin(), finished_.end(), false);
    for (const auto& action : actions_) {
        action->startWithTarget(target);
    }
}

void Spawn::stop() {
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (!finished_[i]) {
            finished_[i] = true;
            actions_[i]->stop();
        }
    }
    ActionInterval::stop();
}

void Spawn::update(float t) {
    const float now = t * duration_;
    for (std::size_t i = 0; i < actions_.size() && target_ != nullptr; ++i) {
        if (finished_[i]) {
            continue;
        }
        const float length = actions_[i]->getDuration();
        const float local = (length > 0 && t < 1.0f) ? std::min(1.0f, now / length) : 1.0f;
        const RefPtr<FiniteTimeAction> action = actions_[i];
        action->update(local);
        if (local >= 1.0f && target_ != nullptr && !finished_[i]) {
            finished_[i] = true;
            action->stop();
        }
    }
}

// --- Repeat -----------------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    if (action == nullptr) {
        return nullptr;
    }
    return autoreleased(new Repeat(action, times), true);
}

Repeat::Repeat(FiniteTimeAction* action, unsigned int times)
    : ActionInterval(action->getDuration() * static_cast<float>(times)),
      inner_(action),
      times_(times) {}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    if (times_ > 0) {
        inner_->startWithTarget(target);
    }
}

void Repeat::stop() {
    if (completed_ < times_ && inner_->getTarget() != nullptr) {
        inner_->stop();
    }
    ActionInterval::stop();
}

void Repeat::update(float t) {
    const float length = inner_->getDuration();
    const float now = t * duration_;
    while (completed_ < times_ && target_ != nullptr) {
        const float loopStart = length * static_cast<float>(completed_);
        if (now < loopStart + length && t < 1.0f) {
            inner_->update((now - loopStart) / length);
            return;
        }
        inner_->update(1.0f);
        if (target_ == nullptr) {
            return;
        }
        inner_->stop();
        ++completed_;
        if (completed_ < times_) {
            inner_->startWithTarget(target_);
        }
    }
}

// --- RepeatForever ----------------------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (action == nullptr) {
        return nullptr;
    }
    return autoreleased(new RepeatForever(action), true);
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    if (inner_->getTarget() != nullptr) {
        inner_->stop();
    }
    Action::stop();
}

void RepeatForever::step(float dt) {
    inner_->step(dt);
    while (target_ != nullptr && inner_->isDone()) {
        const float overshoot = inner_->getOvershoot();
        inner_->stop();
        inner_->startWithTarget(target_);
        // A round of no length runs once per frame rather than forever.
        if (overshoot <= 0 || inner_->getDuration() <= 0) {
            return;
        }
        inner_->step(overshoot);
    }
}

void RepeatForever::update(float /*t*/) {}

// --- simple interval actions ------------------------------------------------------------------

DelayTime* DelayTime::create(float duration) {
    return autoreleased(new DelayTime(duration), true);
}

void DelayTime::update(float /*t*/) {}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    return autoreleased(new MoveTo(duration, position), true);
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void MoveTo::update(float t) {
    if (target_ != nullptr) {
        target_->setPosition(Vec2(lerp(start_.x, end_.x, t), lerp(start_.y, end_.y, t)));
    }
}

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    return autoreleased(new MoveBy(duration, delta), true);
}

void MoveBy::startWithTarget(Node* target) {
    MoveTo::startWithTarget(target);
    end_ = start_ + delta_;
}

FadeTo* FadeTo::create(float duration, std::uint8_t opacity) {
    return autoreleased(new FadeTo(duration, opacity), true);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (target_ != nullptr) {
        target_->setOpacity(lerpByte(from_, to_, t));
    }
}

FadeIn* FadeIn::create(float duration) {
    return autoreleased(new FadeIn(duration), true);
}

FadeOut* FadeOut::create(float duration) {
    return autoreleased(new FadeOut(duration), true);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return autoreleased(new ScaleTo(duration, scaleX, scaleY), true);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (target_ != nullptr) {
        target_->setScale(lerp(startX_, endX_, t), lerp(startY_, endY_, t));
    }
}

RotateBy* RotateBy::create(float duration, float deltaAngle) {
    return autoreleased(new RotateBy(duration, deltaAngle), true);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (target_ != nullptr) {
        target_->setRotation(start_ + delta_ * t);
    }
}

Blink* Blink::create(float duration, unsigned int times) {
    return autoreleased(new Blink(duration, times), true);
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    originalVisible_ = target->isVisible();
}

void Blink::stop() {
    if (target_ != nullptr) {
        target_->setVisible(originalVisible_);
    }
    ActionInterval::stop();
}

void Blink::update(float t) {
    if (target_ == nullptr || times_ == 0) {
        return;
    }
    if (t >= 1.0f) {
        target_->setVisible(originalVisible_);
        return;
    }
    const float slice = 1.0f / static_cast<float>(times_);
    const float within = std::fmod(t, slice);
    target_->setVisible(within >= slice / 2);
}

TintTo* TintTo::create(float duration, const Color3B& color) {
    return autoreleased(new TintTo(duration, color), true);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintTo::update(float t) {
    if (target_ != nullptr) {
        target_->setColor(Color3B(lerpByte(from_.r, to_.r, t), lerpByte(from_.g, to_.g, t),
                                  lerpByte(from_.b, to_.b, t)));
    }
}

}  // namespace engine2d

#include "engine2d/action/Action.h"

#include <algorithm>

namespace engine2d {

namespace {

// Frame times are floats; without a little slack an action could end a frame late on rounding.
constexpr double kSlack = 1e-6;

}  // namespace

void Action::startWithTarget(Node* target) {
    originalTarget_ = target;
    target_ = target;
}

void Action::stop() {
    target_ = nullptr;
}

ActionInterval::ActionInterval(float duration) {
    duration_ = std::max(0.0f, duration);
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    finished_ = false;
}

void ActionInterval::step(float dt) {
    elapsed_ += std::max(0.0f, dt);
    finished_ = elapsed_ + kSlack >= duration_;
    update(finished_ ? 1.0f : static_cast<float>(elapsed_ / duration_));
}

bool ActionInterval::isDone() const {
    return finished_;
}

float ActionInterval::getOvershoot() const {
    return static_cast<float>(std::max(0.0, elapsed_ - duration_));
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float /*dt*/) {
    done_ = true;
    update(1.0f);
}

}  // namespace engine2d

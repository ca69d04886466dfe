#pragma once

#include "engine2d/base/Ref.h"

namespace engine2d {

class Node;

// Something that changes a node over time. The action manager starts it on its target, steps it
// once per frame with the frame's dt and stops it when it is done or removed.
class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    virtual void startWithTarget(Node* target);
    // Leaves the target as the action last set it; the action no longer refers to it.
    virtual void stop();
    virtual void step(float dt) = 0;
    // `t` runs from 0 (start) to 1 (end).
    virtual void update(float t) = 0;
    virtual bool isDone() const = 0;

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Action() = default;

    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;

private:
    int tag_ = INVALID_TAG;
};

// An action with a known length in seconds (0 for instants).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }

protected:
    float duration_ = 0;
};

// An action that takes its duration: step() turns elapsed time into update(t). A frame longer
// than what is left finishes it; the time beyond its end is reported by getOvershoot().
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;

    float getElapsed() const { return static_cast<float>(elapsed_); }
    float getOvershoot() const;

protected:
    explicit ActionInterval(float duration);

    // Kept in double: a float sum of sixty 1/60 s frames falls short of one second.
    double elapsed_ = 0;
    bool finished_ = false;
};

// An action that happens at once, on its first step.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }

private:
    bool done_ = false;
};

}  // namespace engine2d

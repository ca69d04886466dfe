#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine2d/base/Geometry.h"
#include "engine2d/render/null/NullRenderer.h"
#include "engine2d/time/Clock.h"

namespace engine2d {

class Director;
class Node;
class Scene;

namespace testing {

// Runs the engine with no display for tests: a fresh director on the null renderer and a virtual
// clock, frames of 1/60 s on demand, and input in design coordinates. One driver at a time; every
// engine object a test keeps must be released before the driver goes.
class Driver {
public:
    static constexpr float FRAME = 1.0f / 60.0f;

    explicit Driver(const Size& designSize = Size(480, 800));
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    Director& director() const { return *director_; }
    NullRenderer& renderer() const { return *renderer_; }
    VirtualClock& clock() const { return *clock_; }

    // Runs the scene and the frame that brings it on screen.
    void runWithScene(Scene* scene);
    // The scene in place of the running one, or run when none is; its frames are the caller's.
    void show(Scene* scene);
    // From now on the director draws only changed frames, and after each frame it skips the
    // driver draws the scene anyway: a picture that differs from the last one drawn is a change
    // the director was not told of, counted by staleFrames().
    void checkSkippedFrames();
    int staleFrames() const { return staleFrames_; }
    // Frames of 1/60 s until `seconds` have passed; the last frame takes what is left.
    void advance(float seconds);
    void frame(float dt = FRAME);

    // Input in design coordinates, handled at once (no frame passes). One finger.
    void press(float x, float y);
    void move(float x, float y);
    void release(float x, float y);
    void release();
    void tap(float x, float y);
    void backKey();

    // Searches the running scene depth first, in drawing order.
    Node* find(const std::function<bool(const Node&)>& predicate) const;
    std::vector<Node*> findAll(const std::function<bool(const Node&)>& predicate) const;
    Node* findByName(const std::string& name) const;
    Node* findByTag(int tag) const;
    // In the running scene, itself and every ancestor visible, displayed opacity above zero.
    static bool isVisibleOnScreen(const Node* node);
    // The subtree as text for golden comparisons, a line per node in drawing order, indented by
    // depth: its name (or "-"), "#tag" when it has one, the position, and "hidden" and
    // "opacity N" where they differ from the defaults. The running scene when `root` is null.
    std::string describe(const Node* root = nullptr) const;

private:
    Director* director_;
    NullRenderer* renderer_;
    VirtualClock* clock_;
    Vec2 lastTouch_;
    bool touching_ = false;
    bool checkingSkippedFrames_ = false;
    int staleFrames_ = 0;
};

}  // namespace testing
}  // namespace engine2d

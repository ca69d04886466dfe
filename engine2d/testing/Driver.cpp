#include "engine2d/testing/Driver.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine2d/input/EventDispatcher.h"
#include "engine2d/render/null/NullRenderer.h"
#include "engine2d/scene/Director.h"
#include "engine2d/scene/Node.h"
#include "engine2d/scene/Scene.h"
#include "engine2d/time/Clock.h"

namespace engine2d::testing {

namespace {

constexpr int kFinger = 0;

void collect(Node* node, const std::function<bool(const Node&)>& predicate,
             std::vector<Node*>& found, bool firstOnly) {
    if (predicate(*node)) {
        found.push_back(node);
        if (firstOnly) {
            return;
        }
    }
    for (const auto& child : node->getChildren()) {
        if (firstOnly && !found.empty()) {
            return;
        }
        collect(child.get(), predicate, found, firstOnly);
    }
}

void describeInto(const Node& node, int depth, std::string& out) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += node.getName().empty() ? "-" : node.getName();
    if (node.getTag() != Node::INVALID_TAG) {
        out += " #" + std::to_string(node.getTag());
    }
    char position[64];
    std::snprintf(position, sizeof position, " (%g, %g)", node.getPositionX(), node.getPositionY());
    out += position;
    if (!node.isVisible()) {
        out += " hidden";
    }
    if (node.getOpacity() != 255) {
        out += " opacity " + std::to_string(node.getOpacity());
    }
    out += '\n';
    for (const auto& child : node.getChildren()) {
        describeInto(*child, depth + 1, out);
    }
}

}  // namespace

Driver::Driver(const Size& designSize) {
    Director::destroyInstance();
    director_ = Director::getInstance();
    auto renderer = std::make_unique<NullRenderer>();
    renderer_ = renderer.get();
    director_->setRenderer(std::move(renderer));
    auto clock = std::make_unique<VirtualClock>();
    clock_ = clock.get();
    director_->setClock(std::move(clock));
    director_->setFrameSize(designSize.width, designSize.height);
    director_->setDesignResolutionSize(designSize.width, designSize.height,
                                       ResolutionPolicy::EXACT_FIT);
}

Driver::~Driver() {
    Director::destroyInstance();
}

void Driver::runWithScene(Scene* scene) {
    director_->runWithScene(scene);
    frame();
}

void Driver::show(Scene* scene) {
    if (director_->getRunningScene() == nullptr) {
        director_->runWithScene(scene);
    } else {
        director_->replaceScene(scene);
    }
}

void Driver::checkSkippedFrames() {
    checkingSkippedFrames_ = true;
    director_->setDrawOnlyWhenChanged(true);
}

void Driver::frame(float dt) {
    const std::uint64_t drawn = director_->getDrawnFrames();
    clock_->advance(dt);
    director_->mainLoop();
    const bool skipped = director_->getDrawnFrames() == drawn && !director_->hasEnded();
    if (checkingSkippedFrames_ && skipped && director_->getRenderer() == renderer_) {
        const std::vector<NullRenderer::DrawnQuad> shown = renderer_->lastFrame();
        director_->drawScene(*renderer_);
        if (renderer_->lastFrame() != shown) {
            ++staleFrames_;
        }
    }
}

void Driver::advance(float seconds) {
    // Whole frames are counted, not summed, so that long runs do not drift.
    const auto frames = static_cast<long long>(seconds / FRAME + 1e-4f);
    for (long long i = 0; i < frames; ++i) {
        frame();
    }
    const float rest = seconds - static_cast<float>(frames) * FRAME;
    if (rest > 1e-6f) {
        frame(rest);
    }
}

void Driver::press(float x, float y) {
    if (touching_) {
        release();
    }
    touching_ = true;
    lastTouch_ = Vec2(x, y);
    director_->getEventDispatcher()->dispatchTouch(EventTouch::EventCode::BEGAN, kFinger,
                                                   lastTouch_);
}

void Driver::move(float x, float y) {
    if (!touching_) {
        return;
    }
    lastTouch_ = Vec2(x, y);
    director_->getEventDispatcher()->dispatchTouch(EventTouch::EventCode::MOVED, kFinger,
                                                   lastTouch_);
}

void Driver::release(float x, float y) {
    if (!touching_) {
        return;
    }
    touching_ = false;
    lastTouch_ = Vec2(x, y);
    director_->getEventDispatcher()->dispatchTouch(EventTouch::EventCode::ENDED, kFinger,
                                                   lastTouch_);
}

void Driver::release() {
    release(lastTouch_.x, lastTouch_.y);
}

void Driver::tap(float x, float y) {
    press(x, y);
    release(x, y);
}

void Driver::backKey() {
    director_->handleKey(KeyCode::BACK, true);
    director_->handleKey(KeyCode::BACK, false);
}

std::vector<Node*> Driver::findAll(const std::function<bool(const Node&)>& predicate) const {
    std::vector<Node*> found;
    if (Scene* scene = director_->getRunningScene()) {
        collect(scene, predicate, found, false);
    }
    return found;
}

Node* Driver::find(const std::function<bool(const Node&)>& predicate) const {
    std::vector<Node*> found;
    if (Scene* scene = director_->getRunningScene()) {
        collect(scene, predicate, found, true);
    }
    return found.empty() ? nullptr : found.front();
}

Node* Driver::findByName(const std::string& name) const {
    return find([&name](const Node& n) { return n.getName() == name; });
}

Node* Driver::findByTag(int tag) const {
    return find([tag](const Node& n) { return n.getTag() == tag; });
}

std::string Driver::describe(const Node* root) const {
    if (root == nullptr) {
        root = director_->getRunningScene();
    }
    std::string out;
    if (root != nullptr) {
        describeInto(*root, 0, out);
    }
    return out;
}

bool Driver::isVisibleOnScreen(const Node* node) {
    if (node == nullptr || !node->isRunning() || node->getDisplayedOpacity() == 0) {
        return false;
    }
    for (const Node* n = node; n != nullptr; n = n->getParent()) {
        if (!n->isVisible()) {
            return false;
        }
    }
    return true;
}

}  // namespace engine2d::testing

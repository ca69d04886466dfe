#pragma once

#include "engine2d/scene/Director.h"
#include "engine2d/scene/Scene.h"
#include "engine2d/scene/Transition.h"
#include "engine2d/testing/Driver.h"

namespace gridora::e2e {

// The layer of type T that the running scene holds (the incoming one during a transition), or
// null.
template <class T>
T* runningLayer(const engine2d::testing::Driver& driver) {
    engine2d::Scene* running = driver.director().getRunningScene();
    if (auto* transition = dynamic_cast<engine2d::TransitionScene*>(running)) {
        running = transition->getInScene();
    }
    if (running == nullptr) {
        return nullptr;
    }
    for (const auto& child : running->getChildren()) {
        if (auto* layer = dynamic_cast<T*>(child.get())) {
            return layer;
        }
    }
    return nullptr;
}

}  // namespace gridora::e2e

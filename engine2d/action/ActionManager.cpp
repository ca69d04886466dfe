#include "engine2d/action/ActionManager.h"

#include <algorithm>
#include <cassert>

#include "engine2d/action/Action.h"
#include "engine2d/scene/Node.h"

namespace engine2d {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    removeAllActions();
}

ActionManager::Element* ActionManager::find(const Node* target) const {
    const auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (action == nullptr || target == nullptr) {
        return;
    }
    Element* element = find(target);
    if (element == nullptr) {
        auto created = std::make_unique<Element>();
        created->target = target;
        created->paused = paused;
        element = created.get();
        byTarget_[target] = element;
        elements_.push_back(std::move(created));
    }
    assert(std::find(element->actions.begin(), element->actions.end(), action) ==
               element->actions.end() &&
           "action already running on this target");
    element->actions.emplace_back(action);
    action->startWithTarget(target);
}

void ActionManager::stopAndDrop(Element& element, std::size_t index) {
    const RefPtr<Action> action = std::move(element.actions[index]);
    element.actions[index] = nullptr;
    action->stop();
}

void ActionManager::removeAction(Action* action) {
    if (action == nullptr) {
        return;
    }
    for (const auto& element : elements_) {
        auto& actions = element->actions;
        const auto it = std::find(actions.begin(), actions.end(), action);
        if (it != actions.end()) {
            stopAndDrop(*element, static_cast<std::size_t>(it - actions.begin()));
            compact();
            return;
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* element = find(target);
    if (element == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < element->actions.size(); ++i) {
        if (element->actions[i] && element->actions[i]->getTag() == tag) {
            stopAndDrop(*element, i);
            break;
        }
    }
    compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* element = find(target);
    if (element == nullptr) {
        return;
    }
    // Keep the node alive while its actions stop; it may be owned only by this element.
    const RefPtr<Node> keep = element->target;
    for (std::size_t i = 0; i < element->actions.size(); ++i) {
        if (element->actions[i]) {
            stopAndDrop(*element, i);
        }
    }
    compact();
}

void ActionManager::removeAllActions() {
    for (std::size_t e = 0; e < elements_.size(); ++e) {
        Element& element = *elements_[e];
        const RefPtr<Node> keep = element.target;
        for (std::size_t i = 0; i < element.actions.size(); ++i) {
            if (element.actions[i]) {
                stopAndDrop(element, i);
            }
        }
    }
    compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    const Element* element = find(target);
    if (element == nullptr) {
        return nullptr;
    }
    for (const auto& action : element->actions) {
        if (action && action->getTag() == tag) {
            return action.get();
        }
    }
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const Element* element = find(target);
    if (element == nullptr) {
        return 0;
    }
    return static_cast<std::size_t>(
        std::count_if(element->actions.begin(), element->actions.end(),
                      [](const RefPtr<Action>& a) { return static_cast<bool>(a); }));
}

bool ActionManager::hasRunningActions() const {
    return std::any_of(elements_.begin(), elements_.end(), [](const std::unique_ptr<Element>& e) {
        return !e->paused && e->target &&
               std::any_of(e->actions.begin(), e->actions.end(),
                           [](const RefPtr<Action>& a) { return static_cast<bool>(a); });
    });
}

void ActionManager::pauseTarget(Node* target) {
    if (Element* element = find(target)) {
        element->paused = true;
    }
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* element = find(target)) {
        element->paused = false;
    }
}

void ActionManager::update(float dt) {
    updating_ = true;
    const std::size_t elementCount = elements_.size();
    for (std::size_t e = 0; e < elementCount; ++e) {
        Element& element = *elements_[e];
        if (element.paused || !element.target) {
            continue;
        }
        const RefPtr<Node> keepTarget = element.target;
        const std::size_t actionCount = element.actions.size();
        for (std::size_t i = 0; i < actionCount && !element.paused; ++i) {
            const RefPtr<Action> action = element.actions[i];
            if (!action) {
                continue;
            }
            action->step(dt);
            // The step may have removed the action (or all of them); only a finished action that
            // is still in its slot is stopped here.
            if (action->isDone() && element.actions[i] == action) {
                stopAndDrop(element, i);
            }
        }
    }
    updating_ = false;
    compact();
}

void ActionManager::compact() {
    if (updating_) {
        return;
    }
    std::vector<RefPtr<Node>> dropped;
    for (auto& element : elements_) {
        std::erase_if(element->actions, [](const RefPtr<Action>& a) { return !a; });
        if (element->actions.empty()) {
            byTarget_.erase(element->target.get());
            dropped.push_back(std::move(element->target));
        }
    }
    std::erase_if(elements_, [](const std::unique_ptr<Element>& e) { return !e->target; });
    // Released last: a node destroyed here may end actions of others and re-enter compact().
    dropped.clear();
}

}  // namespace engine2d

#include "engine2d/scene/SpriteFrameCache.h"

#include <memory>

namespace engine2d {

namespace {

std::unique_ptr<SpriteFrameCache>& cacheSlot() {
    static std::unique_ptr<SpriteFrameCache> cache;
    return cache;
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    auto& slot = cacheSlot();
    if (!slot) {
        slot = std::make_unique<SpriteFrameCache>();
    }
    return slot.get();
}

void SpriteFrameCache::destroyInstance() {
    cacheSlot().reset();
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (frame != nullptr) {
        frames_.insert_or_assign(name, RefPtr<SpriteFrame>(frame));
    }
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.get();
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    frames_.erase(name);
}

void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
}

}  // namespace engine2d

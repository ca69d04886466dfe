#pragma once

#include <string>
#include <unordered_map>

#include "engine2d/base/RefPtr.h"
#include "engine2d/scene/SpriteFrame.h"

namespace engine2d {

// Sprite frames by name, so that scenes and buttons can ask for a picture region by the name it
// was registered under instead of a file. Cached frames are retained (and with them their
// pictures) until removed; like the TextureCache, destroy it before the renderer that drew them.
class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    // Registers `frame` under `name`, replacing the frame the name had; a null frame is ignored.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null for a name that has no frame.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFrames();

private:
    std::unordered_map<std::string, RefPtr<SpriteFrame>> frames_;
};

}  // namespace engine2d

#pragma once

#include <string>
#include <vector>

#include "engine2d/base/RefPtr.h"
#include "engine2d/scene/Sprite.h"
#include "engine2d/scene/SpriteFrame.h"

namespace gridora {

// A sprite that shows one of several pictures, chosen by index: result banners, the
// connection-quality steps, player labels, the X and O marks.
class TiledSprite : public engine2d::Sprite {
public:
    // One frame per picture that loads (a missing one is left out), showing tile 0.
    static TiledSprite* create(const std::vector<std::string>& filenames);
    ~TiledSprite() override;

    TiledSprite(const TiledSprite&) = delete;
    TiledSprite& operator=(const TiledSprite&) = delete;

    // Null is ignored.
    void addFrame(engine2d::SpriteFrame* frame);
    // An index outside the frames shows frame 0; with no frames nothing changes.
    void setTileIndex(int index);
    int getTileIndex() const { return tileIndex_; }
    int getFrameCount() const { return frameCount_; }

private:
    TiledSprite();

    std::vector<engine2d::RefPtr<engine2d::SpriteFrame>> frames_;
    int tileIndex_ = 0;
    int frameCount_ = 0;
};

}  // namespace gridora

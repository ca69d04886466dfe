#pragma once

#include "engine2d/scene/Node.h"

namespace engine2d {

// Draws its children only inside a rectangle of its own coordinates (the scroll view's window).
// Under rotation the clip is the rectangle's bounding box on screen.
class ClippingRectangleNode : public Node {
public:
    static ClippingRectangleNode* create(const Rect& clippingRegion);

    void setClippingRegion(const Rect& region);
    const Rect& getClippingRegion() const { return clippingRegion_; }
    void setClippingEnabled(bool enabled);
    bool isClippingEnabled() const { return clippingEnabled_; }

    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

protected:
    ClippingRectangleNode() = default;

private:
    Rect clippingRegion_;
    bool clippingEnabled_ = true;
};

}  // namespace engine2d

#include "engine2d/scene/ClippingRectangleNode.h"

#include "engine2d/render/Renderer.h"

namespace engine2d {

ClippingRectangleNode* ClippingRectangleNode::create(const Rect& clippingRegion) {
    auto* node = new ClippingRectangleNode();
    node->clippingRegion_ = clippingRegion;
    return autoreleased(node, true);
}

void ClippingRectangleNode::setClippingRegion(const Rect& region) {
    if (region != clippingRegion_) {
        clippingRegion_ = region;
        markDrawnStateChanged();
    }
}

void ClippingRectangleNode::setClippingEnabled(bool enabled) {
    if (enabled != clippingEnabled_) {
        clippingEnabled_ = enabled;
        markDrawnStateChanged();
    }
}

void ClippingRectangleNode::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (!isVisible() || !clippingEnabled_) {
        Node::visit(renderer, parentToWorld);
        return;
    }
    const AffineTransform world = parentToWorld * getNodeToParentTransform();
    renderer.pushClip(world.apply(clippingRegion_));
    Node::visit(renderer, parentToWorld);
    renderer.popClip();
}

}  // namespace engine2d

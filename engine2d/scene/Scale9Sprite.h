#pragma once

#include <string>

#include "engine2d/base/RefPtr.h"
#include "engine2d/scene/Node.h"

namespace engine2d {

class Texture;

// A picture cut into nine parts by its cap insets and stretched to the content size: the
// corners keep their size, the edges stretch along, the centre both ways. Anchored at its centre.
class Scale9Sprite : public Node {
public:
    // `capInsets` is the stretchable centre of the picture, in pixels from its top left; the
    // content size starts at the picture's size. Null when the picture cannot be loaded.
    static Scale9Sprite* create(const std::string& filename, const Rect& capInsets);
    ~Scale9Sprite() override;

    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return capInsets_; }
    void setPreferredSize(const Size& size) { setContentSize(size); }
    const Size& getPreferredSize() const { return getContentSize(); }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

private:
    Scale9Sprite();

    RefPtr<Texture> texture_;
    Rect capInsets_;
};

}  // namespace engine2d

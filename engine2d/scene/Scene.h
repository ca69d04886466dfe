#pragma once

#include "engine2d/scene/Node.h"

namespace engine2d {

// The root of a screen: as large as the design area, positioned by its lower-left corner.
class Scene : public Node {
public:
    static Scene* create();

protected:
    Scene() = default;
    bool init() override;
};

}  // namespace engine2d

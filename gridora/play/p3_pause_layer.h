#pragma once

#include "gridora/play/pause_layer_base.h"

namespace gridora {

// The pause overlay of the noughts-and-crosses scene.
class P3_PauseLayer : public PauseLayerBase {
public:
    static P3_PauseLayer* create();

protected:
    P3_PauseLayer() = default;
};

}  // namespace gridora

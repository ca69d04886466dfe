#include "gridora/play/p3_pause_layer.h"

namespace gridora {

P3_PauseLayer* P3_PauseLayer::create() {
    auto* layer = new P3_PauseLayer();
    return engine2d::autoreleased(layer, layer->init());
}

}  // namespace gridora

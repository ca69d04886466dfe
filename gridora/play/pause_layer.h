#pragma once

#include "gridora/play/pause_layer_base.h"

namespace gridora {

// The pause overlay of the five-in-a-row scene. Online, a pause may last 15 s: then the match is
// left and the title opens.
class PauseLayer : public PauseLayerBase {
public:
    static constexpr float kOnlinePauseLimit = 15.0F;

    static PauseLayer* create();

    // Starts the online pause limit; the overlay is shown.
    void startPauseLimit();
    void pauseCheckTimer(float dt);
    void OnClick_Hide_End() override;

protected:
    PauseLayer() = default;
};

}  // namespace gridora

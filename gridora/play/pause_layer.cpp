#include "gridora/play/pause_layer.h"

#include "gridora/app/app_manager.h"
#include "gridora/host/host_calls.h"
#include "gridora/play/play_scene_core.h"

namespace gridora {

PauseLayer* PauseLayer::create() {
    auto* layer = new PauseLayer();
    return engine2d::autoreleased(layer, layer->init());
}

void PauseLayer::startPauseLimit() {
    scheduleOnce(&PauseLayer::pauseCheckTimer, kOnlinePauseLimit);
}

void PauseLayer::pauseCheckTimer(float /*dt*/) {
    unschedule(&PauseLayer::pauseCheckTimer);
    toast(AppManager::sharedAppManager()->getstringDataStr("pausegametimeerror"));
    // Leaving an online scene leaves the match.
    getOwner()->setTouchEnabled(false);
    getOwner()->leaveScene(1.0F);
}

void PauseLayer::OnClick_Hide_End() {
    unschedule(&PauseLayer::pauseCheckTimer);
    PauseLayerBase::OnClick_Hide_End();
}

}  // namespace gridora

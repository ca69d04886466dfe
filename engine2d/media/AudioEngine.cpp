#include "engine2d/media/AudioEngine.h"

#include "engine2d/media/NullAudioEngine.h"

namespace engine2d {

namespace {

std::unique_ptr<AudioEngine>& instanceSlot() {
    static std::unique_ptr<AudioEngine> instance;
    return instance;
}

}  // namespace

AudioEngine* AudioEngine::getInstance() {
    auto& slot = instanceSlot();
    if (!slot) {
        slot = std::make_unique<NullAudioEngine>(NullAudioEngine::Recording::Off);
    }
    return slot.get();
}

void AudioEngine::setInstance(std::unique_ptr<AudioEngine> engine) {
    instanceSlot() = std::move(engine);
}

void AudioEngine::end() {
    instanceSlot().reset();
}

}  // namespace engine2d

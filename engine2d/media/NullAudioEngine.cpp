#include "engine2d/media/NullAudioEngine.h"

#include <algorithm>

namespace engine2d {

int NullAudioEngine::count(Op op, const std::string& path) const {
    return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [&](const Call& c) {
        return c.op == op && (path.empty() || c.path == path);
    }));
}

void NullAudioEngine::record(Op op, const std::string& path, unsigned int id, bool loop) {
    if (recording_ == Recording::Off) {
        return;
    }
    calls_.push_back(Call{op, path, id, loop});
}

void NullAudioEngine::preloadEffect(const std::string& path) {
    record(Op::Preload, path);
}

void NullAudioEngine::unloadEffect(const std::string& path) {
    record(Op::Unload, path);
}

unsigned int NullAudioEngine::playEffect(const std::string& path, bool loop, float /*pitch*/,
                                         float /*pan*/, float /*gain*/) {
    if (++nextId_ == 0) {
        ++nextId_;
    }
    record(Op::Play, path, nextId_, loop);
    return nextId_;
}

void NullAudioEngine::stopEffect(unsigned int id) {
    record(Op::Stop, {}, id);
}

void NullAudioEngine::stopAllEffects() {
    record(Op::StopAll);
}

void NullAudioEngine::pauseAllEffects() {
    record(Op::PauseAll);
}

void NullAudioEngine::resumeAllEffects() {
    record(Op::ResumeAll);
}

void NullAudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    record(Op::PlayMusic, path, 0, loop);
    musicLoaded_ = true;
    musicPlaying_ = true;
}

void NullAudioEngine::stopBackgroundMusic() {
    record(Op::StopMusic);
    musicLoaded_ = false;
    musicPlaying_ = false;
}

void NullAudioEngine::pauseBackgroundMusic() {
    record(Op::PauseMusic);
    musicPlaying_ = false;
}

void NullAudioEngine::resumeBackgroundMusic() {
    record(Op::ResumeMusic);
    musicPlaying_ = musicLoaded_;
}

}  // namespace engine2d

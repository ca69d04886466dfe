#pragma once

#include <memory>

#include "engine2d/media/AudioEngine.h"

namespace engine2d {

// SDL_mixer playback. Without an audio device it is a silent engine: every call is accepted and
// nothing plays (plays return 0). SDL_mixer cannot change pitch, so the pitch of a play is ignored.
//
// Finding the device can take a tenth of a second (SDL probes every driver), so a host may leave
// it for later: until openDevice() the engine is silent, but remembers the effects preloaded and
// the music asked for, and loads and starts them when the device opens.
class SdlAudioEngine : public AudioEngine {
public:
    enum class Device { OpenNow, OpenLater };

    explicit SdlAudioEngine(Device device = Device::OpenNow);
    ~SdlAudioEngine() override;
    SdlAudioEngine(const SdlAudioEngine&) = delete;
    SdlAudioEngine& operator=(const SdlAudioEngine&) = delete;

    // Opens the device left for later; true when it is open. Once tried, later calls only
    // answer.
    bool openDevice();
    bool isSilent() const;

    void preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;
    unsigned int playEffect(const std::string& path, bool loop, float pitch, float pan,
                            float gain) override;
    void stopEffect(unsigned int id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;

    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine2d

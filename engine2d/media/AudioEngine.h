#pragma once

#include <memory>
#include <string>

namespace engine2d {

// Sound effects (short, preloaded, several at once, each play with its own id) and one background
// music track. Paths are resource names resolved through FileUtils. Main thread only.
class AudioEngine {
public:
    // The installed engine. Whoever builds the director hands in the backend (the desktop game an
    // SdlAudioEngine, tests a NullAudioEngine); with none installed it is a silent
    // NullAudioEngine, made on first use.
    static AudioEngine* getInstance();
    // Installs an engine; replaces and ends the previous one.
    static void setInstance(std::unique_ptr<AudioEngine> engine);
    // Stops everything and releases the engine; getInstance() makes a silent one afterwards.
    static void end();

    virtual ~AudioEngine() = default;

    virtual void preloadEffect(const std::string& path) = 0;
    virtual void unloadEffect(const std::string& path) = 0;
    // Returns the id of this play, or 0 when nothing plays.
    virtual unsigned int playEffect(const std::string& path, bool loop = false, float pitch = 1.0f,
                                    float pan = 0.0f, float gain = 1.0f) = 0;
    virtual void stopEffect(unsigned int id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;

    virtual void playBackgroundMusic(const std::string& path, bool loop = true) = 0;
    virtual void stopBackgroundMusic() = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual bool isBackgroundMusicPlaying() const = 0;
};

}  // namespace engine2d

#pragma once

#include <memory>
#include <string>

namespace engine2d {

// Sound effects (short, preloaded, several at once, each play with its own id) and one background
// music track. Paths are resource names resolved through FileUtils. Main thread only.
class AudioEngine {
public:
    // The installed engine; the SDL_mixer one is created on first use when none was installed.
    static AudioEngine* getInstance();
    // Installs an engine (tests install a NullAudioEngine); replaces and ends the previous one.
    static void setInstance(std::unique_ptr<AudioEngine> engine);
    // Stops everything and releases the engine; getInstance() creates a new one afterwards.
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

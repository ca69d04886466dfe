#pragma once

#include <string>
#include <vector>

#include "engine2d/media/AudioEngine.h"

namespace engine2d {

// Plays nothing and records every call, so that tests can count what a scene played. Ids are
// handed out as a real engine would: non-zero and distinct. The silent stand-in for a program
// that handed in no engine records nothing, so that it does not grow for as long as it runs.
class NullAudioEngine : public AudioEngine {
public:
    enum class Recording { On, Off };
    explicit NullAudioEngine(Recording recording = Recording::On) : recording_(recording) {}

    enum class Op {
        Preload,
        Unload,
        Play,
        Stop,
        StopAll,
        PauseAll,
        ResumeAll,
        PlayMusic,
        StopMusic,
        PauseMusic,
        ResumeMusic,
    };
    struct Call {
        Op op;
        std::string path;  // for effects and music by name
        unsigned int id;   // for plays and stops by id
        bool loop;
    };

    const std::vector<Call>& calls() const { return calls_; }
    // How many calls of this kind were made, for one path when path is not empty.
    int count(Op op, const std::string& path = {}) const;
    void clear() { calls_.clear(); }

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
    bool isBackgroundMusicPlaying() const override { return musicPlaying_; }

private:
    void record(Op op, const std::string& path = {}, unsigned int id = 0, bool loop = false);

    Recording recording_;
    std::vector<Call> calls_;
    unsigned int nextId_ = 0;
    bool musicLoaded_ = false;
    bool musicPlaying_ = false;
};

}  // namespace engine2d

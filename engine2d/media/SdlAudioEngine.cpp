#include "engine2d/media/SdlAudioEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine2d/platform/FileUtils.h"
#include "engine2d/platform/QuietStderr.h"

namespace engine2d {

namespace {

constexpr int kChannels = 32;

Uint8 panLevel(float side) {
    return static_cast<Uint8>(std::clamp(side, 0.0f, 1.0f) * 255.0f);
}

// SDL's audio and the mixer on the first device found; false when there is none.
bool openMixer() {
    // Each driver SDL tries on a machine without sound writes its own complaints.
    const QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return false;
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(kChannels);
    return true;
}

// The mixer, or one line on stderr that the game is silent.
bool startDevice() {
    if (!openMixer()) {
        std::fputs("sound is off: no audio device\n", stderr);
        return false;
    }
    return true;
}

}  // namespace

struct SdlAudioEngine::Impl {
    // What was asked for while the device waits to be opened.
    struct MusicRequest {
        std::string path;
        bool loop = true;
        bool paused = false;
    };

    bool open = false;
    bool tried = false;  // the device was opened, or found missing
    std::vector<std::string> waitingPreloads;
    std::optional<MusicRequest> waitingMusic;
    std::unordered_map<std::string, Mix_Chunk*> chunks;  // by resolved path
    std::vector<unsigned int> channelIds = std::vector<unsigned int>(kChannels, 0);
    unsigned int nextId = 0;
    Mix_Music* music = nullptr;

    Mix_Chunk* chunkFor(const std::string& name) {
        std::string path = FileUtils::getInstance()->fullPathForFilename(name);
        if (path.empty()) {
            return nullptr;
        }
        if (auto it = chunks.find(path); it != chunks.end()) {
            return it->second;
        }
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        if (chunk != nullptr) {
            chunks.emplace(path, chunk);
        }
        return chunk;
    }

    bool waiting() const { return !tried; }

    void forgetWaitingPreload(const std::string& name) { std::erase(waitingPreloads, name); }

    void freeMusic() {
        if (music != nullptr) {
            Mix_HaltMusic();
            Mix_FreeMusic(music);
            music = nullptr;
        }
    }
};

SdlAudioEngine::SdlAudioEngine(Device device) : impl_(std::make_unique<Impl>()) {
    if (device == Device::OpenNow) {
        openDevice();
    }
}

bool SdlAudioEngine::openDevice() {
    if (impl_->tried) {
        return impl_->open;
    }
    impl_->tried = true;
    impl_->open = startDevice();
    std::vector<std::string> preloads = std::exchange(impl_->waitingPreloads, {});
    // Swapped out rather than exchanged with {}: GCC 12 at -O1 reports the empty temporary as
    // maybe-uninitialized.
    std::optional<Impl::MusicRequest> music;
    music.swap(impl_->waitingMusic);
    if (!impl_->open) {
        return false;
    }
    for (const std::string& name : preloads) {
        impl_->chunkFor(name);
    }
    if (music) {
        playBackgroundMusic(music->path, music->loop);
        if (music->paused) {
            pauseBackgroundMusic();
        }
    }
    return true;
}

SdlAudioEngine::~SdlAudioEngine() {
    if (!impl_->open) {
        return;
    }
    Mix_HaltChannel(-1);
    impl_->freeMusic();
    for (auto& [path, chunk] : impl_->chunks) {
        Mix_FreeChunk(chunk);
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioEngine::isSilent() const {
    return !impl_->open;
}

void SdlAudioEngine::preloadEffect(const std::string& path) {
    if (impl_->open) {
        impl_->chunkFor(path);
    } else if (impl_->waiting()) {
        impl_->forgetWaitingPreload(path);
        impl_->waitingPreloads.push_back(path);
    }
}

void SdlAudioEngine::unloadEffect(const std::string& path) {
    impl_->forgetWaitingPreload(path);
    auto it = impl_->chunks.find(FileUtils::getInstance()->fullPathForFilename(path));
    if (it == impl_->chunks.end()) {
        return;
    }
    for (int ch = 0; ch < kChannels; ++ch) {
        if (Mix_GetChunk(ch) == it->second) {
            Mix_HaltChannel(ch);
        }
    }
    Mix_FreeChunk(it->second);
    impl_->chunks.erase(it);
}

unsigned int SdlAudioEngine::playEffect(const std::string& path, bool loop, float /*pitch*/,
                                        float pan, float gain) {
    Mix_Chunk* chunk = impl_->open ? impl_->chunkFor(path) : nullptr;
    if (chunk == nullptr) {
        return 0;
    }
    int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (ch < 0 || ch >= kChannels) {
        return 0;
    }
    Mix_Volume(ch, static_cast<int>(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    Mix_SetPanning(ch, panLevel(1.0f - pan), panLevel(1.0f + pan));
    if (++impl_->nextId == 0) {
        ++impl_->nextId;
    }
    impl_->channelIds[static_cast<size_t>(ch)] = impl_->nextId;
    return impl_->nextId;
}

void SdlAudioEngine::stopEffect(unsigned int id) {
    if (!impl_->open || id == 0) {
        return;
    }
    // A channel keeps the id of its last play; halting only when it still matches means a stale id
    // never stops a newer sound that reuses the channel.
    auto it = std::find(impl_->channelIds.begin(), impl_->channelIds.end(), id);
    if (it != impl_->channelIds.end()) {
        Mix_HaltChannel(static_cast<int>(it - impl_->channelIds.begin()));
        *it = 0;
    }
}

void SdlAudioEngine::stopAllEffects() {
    if (impl_->open) {
        Mix_HaltChannel(-1);
    }
}

void SdlAudioEngine::pauseAllEffects() {
    if (impl_->open) {
        Mix_Pause(-1);
    }
}

void SdlAudioEngine::resumeAllEffects() {
    if (impl_->open) {
        Mix_Resume(-1);
    }
}

void SdlAudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    if (impl_->waiting()) {
        impl_->waitingMusic = Impl::MusicRequest{path, loop};
    }
    if (!impl_->open) {
        return;
    }
    impl_->freeMusic();
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    impl_->music = full.empty() ? nullptr : Mix_LoadMUS(full.c_str());
    if (impl_->music != nullptr) {
        Mix_PlayMusic(impl_->music, loop ? -1 : 1);
    }
}

void SdlAudioEngine::stopBackgroundMusic() {
    impl_->waitingMusic.reset();
    if (impl_->open) {
        impl_->freeMusic();
    }
}

void SdlAudioEngine::pauseBackgroundMusic() {
    if (impl_->waitingMusic) {
        impl_->waitingMusic->paused = true;
    }
    if (impl_->open) {
        Mix_PauseMusic();
    }
}

void SdlAudioEngine::resumeBackgroundMusic() {
    if (impl_->waitingMusic) {
        impl_->waitingMusic->paused = false;
    }
    if (impl_->open) {
        Mix_ResumeMusic();
    }
}

bool SdlAudioEngine::isBackgroundMusicPlaying() const {
    return impl_->open && Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0;
}

}  // namespace engine2d

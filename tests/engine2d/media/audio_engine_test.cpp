#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine2d/media/NullAudioEngine.h"
#include "engine2d/media/SdlAudioEngine.h"
#include "engine2d/platform/FileUtils.h"
#include "engine2d/testing/TempFolder.h"

namespace engine2d {
namespace {

using testing::TempFolder;
using Op = NullAudioEngine::Op;

// A valid 16-bit mono PCM WAV of the given length in samples.
std::string wavFile(uint32_t samples) {
    auto le = [](uint32_t v, int bytes) {
        std::string s;
        for (int i = 0; i < bytes; ++i) {
            s += static_cast<char>((v >> (8 * i)) & 0xff);
        }
        return s;
    };
    uint32_t dataBytes = samples * 2;
    return "RIFF" + le(36 + dataBytes, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) +
           le(22050, 4) + le(44100, 4) + le(2, 2) + le(16, 2) + "data" + le(dataBytes, 4) +
           std::string(dataBytes, '\0');
}

TEST(NullAudioEngine, HandsOutDistinctNonZeroIdsAndRecordsEveryCall) {
    NullAudioEngine audio;
    audio.preloadEffect("mfx/click.wav");
    unsigned int first = audio.playEffect("mfx/click.wav", false, 1.0f, 0.0f, 1.0f);
    unsigned int second = audio.playEffect("mfx/warn.wav", true, 1.0f, 0.0f, 1.0f);
    audio.stopEffect(second);
    audio.pauseBackgroundMusic();
    audio.resumeBackgroundMusic();

    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(audio.count(Op::Play), 2);
    EXPECT_EQ(audio.count(Op::Play, "mfx/click.wav"), 1);
    EXPECT_EQ(audio.calls()[2].loop, true);
    EXPECT_EQ(audio.calls()[3].op, Op::Stop);
    EXPECT_EQ(audio.calls()[3].id, second);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());  // nothing was playing to resume
}

TEST(AudioEngine, TheInstalledEngineIsTheSharedOne) {
    auto owned = std::make_unique<NullAudioEngine>();
    NullAudioEngine* null = owned.get();
    AudioEngine::setInstance(std::move(owned));
    EXPECT_EQ(AudioEngine::getInstance(), null);
    AudioEngine::getInstance()->playEffect("mfx/x.wav");
    EXPECT_EQ(null->count(Op::Play), 1);
    AudioEngine::end();
}

TEST(AudioEngine, WithoutAnInstalledEngineItIsASilentNullEngine) {
    AudioEngine::end();
    auto* silent = dynamic_cast<NullAudioEngine*>(AudioEngine::getInstance());
    ASSERT_NE(silent, nullptr);
    EXPECT_NE(AudioEngine::getInstance()->playEffect("mfx/x.wav"), 0U);
    // Nobody reads its record, so it keeps none.
    EXPECT_TRUE(silent->calls().empty());
    EXPECT_EQ(AudioEngine::getInstance(), silent);
    AudioEngine::end();
}

class SdlAudioEngineTest : public ::testing::Test {
protected:
    SdlAudioEngineTest() {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        dir.write("mfx/click.wav", wavFile(22050));
        FileUtils::getInstance()->setDefaultResourceRootPath(dir.withSlash());
    }
    ~SdlAudioEngineTest() override { FileUtils::destroyInstance(); }

    TempFolder dir;
};

TEST_F(SdlAudioEngineTest, PlaysStopsAndUnloadsEffectsOnADevice) {
    SdlAudioEngine audio;  // the dummy driver of the test environment
    ASSERT_FALSE(audio.isSilent());
    audio.preloadEffect("mfx/click.wav");
    unsigned int a = audio.playEffect("mfx/click.wav", true, 1.0f, -0.5f, 0.5f);
    unsigned int b = audio.playEffect("mfx/click.wav", false, 1.0f, 0.0f, 1.0f);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    audio.stopEffect(a);
    audio.stopEffect(a);  // a stale id is harmless
    EXPECT_EQ(audio.playEffect("mfx/missing.wav", false, 1.0f, 0.0f, 1.0f), 0u);
    audio.pauseAllEffects();
    audio.resumeAllEffects();
    audio.unloadEffect("mfx/click.wav");
    EXPECT_NE(audio.playEffect("mfx/click.wav", false, 1.0f, 0.0f, 1.0f), 0u);  // loads again
}

TEST_F(SdlAudioEngineTest, BackgroundMusicPausesResumesAndStops) {
    SdlAudioEngine audio;
    ASSERT_FALSE(audio.isSilent());
    audio.playBackgroundMusic("mfx/click.wav", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.stopBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.playBackgroundMusic("mfx/missing.wav", true);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
}

TEST_F(SdlAudioEngineTest, WithoutAnAudioDeviceItIsSilentAndPlaysNothing) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    ::testing::internal::CaptureStderr();
    SdlAudioEngine audio;
    std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(audio.isSilent());
    EXPECT_NE(message.find("sound is off"), std::string::npos);
    audio.preloadEffect("mfx/click.wav");
    EXPECT_EQ(audio.playEffect("mfx/click.wav", false, 1.0f, 0.0f, 1.0f), 0u);
    audio.playBackgroundMusic("mfx/click.wav", true);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
}

TEST_F(SdlAudioEngineTest, ADeviceLeftForLaterLoadsWhatWasAskedForWhenItOpens) {
    dir.write("mfx/warn.wav", wavFile(2205));
    dir.write("mfx/music.wav", wavFile(22050));
    SdlAudioEngine audio(SdlAudioEngine::Device::OpenLater);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "no driver is probed before the open";
    EXPECT_TRUE(audio.isSilent());
    audio.preloadEffect("mfx/click.wav");
    audio.preloadEffect("mfx/warn.wav");
    audio.unloadEffect("mfx/warn.wav");
    EXPECT_EQ(audio.playEffect("mfx/click.wav", false, 1.0f, 0.0f, 1.0f), 0u)
        << "nothing plays before the open";
    audio.playBackgroundMusic("mfx/music.wav", true);
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());

    ASSERT_TRUE(audio.openDevice());
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_FALSE(audio.isSilent());
    EXPECT_FALSE(audio.isBackgroundMusicPlaying()) << "the music was paused before the open";
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    // Gone from disk: only what the open loaded can play now.
    std::filesystem::remove(dir.withSlash() + "mfx/click.wav");
    std::filesystem::remove(dir.withSlash() + "mfx/warn.wav");
    EXPECT_NE(audio.playEffect("mfx/click.wav", false, 1.0f, 0.0f, 1.0f), 0u);
    EXPECT_EQ(audio.playEffect("mfx/warn.wav", false, 1.0f, 0.0f, 1.0f), 0u)
        << "an effect unloaded before the open is not loaded";
    EXPECT_TRUE(audio.openDevice()) << "a second open only answers";
}

TEST_F(SdlAudioEngineTest, MusicStoppedBeforeTheOpenNeverStarts) {
    SdlAudioEngine audio(SdlAudioEngine::Device::OpenLater);
    audio.playBackgroundMusic("mfx/click.wav", true);
    audio.stopBackgroundMusic();
    ASSERT_TRUE(audio.openDevice());
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
}

TEST_F(SdlAudioEngineTest, ADeviceLeftForLaterThatIsMissingStaysSilent) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SdlAudioEngine audio(SdlAudioEngine::Device::OpenLater);
    audio.preloadEffect("mfx/click.wav");
    audio.playBackgroundMusic("mfx/click.wav", true);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(audio.openDevice());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("sound is off"), std::string::npos);
    EXPECT_TRUE(audio.isSilent());
    EXPECT_EQ(audio.playEffect("mfx/click.wav", false, 1.0f, 0.0f, 1.0f), 0u);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(audio.openDevice());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "the drivers are probed once";
}

}  // namespace
}  // namespace engine2d

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine2d/media/NullAudioEngine.h"
#include "engine2d/media/SdlAudioEngine.h"
#include "engine2d/platform/FileUtils.h"
#include "tests/engine2d/platform/TempDir.h"

namespace engine2d {
namespace {

using testing_support::TempDir;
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

class SdlAudioEngineTest : public ::testing::Test {
protected:
    SdlAudioEngineTest() {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        dir.write("mfx/click.wav", wavFile(22050));
        FileUtils::getInstance()->setDefaultResourceRootPath(dir.path());
    }
    ~SdlAudioEngineTest() override { FileUtils::destroyInstance(); }

    TempDir dir;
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

}  // namespace
}  // namespace engine2d

#include "platform/audio/audio_device.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace Platform {
namespace {

// SDL's "dummy" output consumes sound like a real one, without hardware.
class DummyOutput : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) _old = old;
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override {
        if (_old) {
            setenv("SDL_AUDIODRIVER", _old->c_str(), 1);
        } else {
            unsetenv("SDL_AUDIODRIVER");
        }
    }
    std::optional<std::string> _old;
};

TEST_F(DummyOutput, OpensPlaysThroughTheSinkAndClosesCleanly) {
    std::optional<AudioDevice> device;
    try {
        device.emplace();
    } catch (const AudioError& e) {
        GTEST_SKIP() << "no dummy sound output in this SDL: " << e.what();
    }
    EXPECT_EQ(device->driver(), "dummy");
    EXPECT_GE(device->sampleRate(), 8000);
    Audio::SetSink(&*device);
    Audio::Play(SoundKind::Bite);
    Audio::Play(SoundKind::Bite);  // the same kind at once: dropped by the mixer
    Audio::PlayAt(SoundKind::Explosion, {3.0f, 0.0f, 0.0f});
    EXPECT_EQ(device->started(), 2U);
    device->SetMuted(true);
    EXPECT_TRUE(device->muted());
    device.reset();
    EXPECT_EQ(Audio::sink(), nullptr) << "a closed device leaves the sink";
    Audio::Play(SoundKind::Hit);  // and nothing breaks afterwards
}

}  // namespace
}  // namespace Platform

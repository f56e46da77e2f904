#include "platform/audio/sound_cue_system.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/audio.hpp"
#include "platform/presentation/animator.hpp"
#include "platform/presentation/feedback_set.hpp"
#include "platform/presentation/particle_effect.hpp"
#include "tests/support/test_world.hpp"

namespace Platform {
namespace {

class RecordingSink final : public SoundSink {
public:
    std::vector<SoundRequest> heard;
    void Play(const SoundRequest& request) override { heard.push_back(request); }
    void SetMusic(MusicMood, float) override {}
};

class SoundCues : public ::testing::Test {
protected:
    void SetUp() override {
        world.engine().AddSystem<SoundCueSystem>();
        Audio::SetSink(&sink);
        Audio::SetListener({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    }
    void TearDown() override { Audio::SetSink(nullptr); }

    std::vector<SoundKind> Kinds() const {
        std::vector<SoundKind> kinds;
        for (const SoundRequest& r : sink.heard) kinds.push_back(r.kind);
        return kinds;
    }

    Testing::TestWorld world;
    RecordingSink sink;
};

TEST_F(SoundCues, FeedbackSetsSoundByTheirNameOnceForEachPlay) {
    auto& bite = world.CreateWith<FeedbackSet>("BiteHit");
    auto& miss = world.CreateWith<FeedbackSet>("PunchMiss");
    world.CreateWith<FeedbackSet>("Wobble");  // fits no sound
    world.Step();
    EXPECT_TRUE(sink.heard.empty()) << "nothing played yet";

    bite.Play();
    world.Step();
    EXPECT_EQ(Kinds(), std::vector<SoundKind>({SoundKind::Bite}));
    world.Step(3);
    EXPECT_EQ(sink.heard.size(), 1U) << "a play sounds once";

    bite.Play();
    miss.Play();
    world.Step();
    EXPECT_EQ(Kinds(), std::vector<SoundKind>({SoundKind::Bite, SoundKind::Bite, SoundKind::Whoosh}));
}

TEST_F(SoundCues, ParticleEffectsSoundByTheirParentsNameTooAndTriggersByName) {
    GameObject& explosion = world.Create("BreakableWall");
    GameObject& sparks = world.Create("Dust");
    sparks.transform().SetParent(&explosion.transform());
    auto& effect = sparks.AddComponent<ParticleEffect>();
    auto& animator = world.CreateWith<Animator>("Shooter");
    world.Step();

    effect.Play();
    animator.SetTrigger("Shoot");
    animator.SetTrigger("Attack");  // no cue
    world.Step();
    EXPECT_EQ(Kinds(), std::vector<SoundKind>({SoundKind::Explosion, SoundKind::Shot}));
}

TEST_F(SoundCues, SoundsFadeWithDistanceAndPanToTheirSide) {
    GameObject& near = world.Create("Damaged", {2.0f, 0.0f, 0.0f});
    GameObject& far = world.Create("Damaged", {-60.0f, 0.0f, 0.0f});
    auto& nearSet = near.AddComponent<FeedbackSet>();
    auto& farSet = far.AddComponent<FeedbackSet>();
    world.Step();
    nearSet.Play();
    farSet.Play();
    world.Step();
    ASSERT_EQ(sink.heard.size(), 2U);
    EXPECT_NEAR(sink.heard[0].volume, 0.9f, 1e-4f);
    EXPECT_GT(sink.heard[0].pan, 0.0f);
    EXPECT_LT(sink.heard[1].volume, 0.1f);
    EXPECT_LT(sink.heard[1].pan, 0.0f);
}

TEST(Audio, WithoutASinkRequestsAreCountedAndDropped) {
    Audio::SetSink(nullptr);
    const std::uint64_t before = Audio::RequestCount();
    Audio::Play(SoundKind::Bite);
    Audio::PlayAt(SoundKind::Explosion, {5.0f, 0.0f, 5.0f});
    EXPECT_EQ(Audio::RequestCount(), before + 2);
}

}  // namespace
}  // namespace Platform

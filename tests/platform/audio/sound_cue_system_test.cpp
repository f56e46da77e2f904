/*
 * Runs SoundCueSystem in a small test world and records the requests that reach the audio sink.
 * The tests create objects, step the world once, play or trigger something and step again; the
 * system turns that into requests, which collect in RecordingSink in the order they arrive. The
 * sink is shared static state of Audio, so the fixture attaches its own before a test and detaches
 * it afterwards.
 */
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
    // The listener stands at the origin with its second vector along +x, so sources at positive x
    // get a positive pan.
    void SetUp() override {
        _world.engine().AddSystem<SoundCueSystem>();
        Audio::SetSink(&_sink);
        Audio::SetListener({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    }
    // Runs before the fixture's members are destroyed, so Audio is not left pointing at a dead
    // sink.
    void TearDown() override { Audio::SetSink(nullptr); }

    // Drops volume and pan, so one comparison covers kind, number and order.
    std::vector<SoundKind> Kinds() const {
        std::vector<SoundKind> kinds;
        for (const SoundRequest& r : _sink.heard) kinds.push_back(r.kind);
        return kinds;
    }

    Testing::TestWorld _world;
    RecordingSink _sink;
};

TEST_F(SoundCues, FeedbackSetsSoundByTheirNameOnceForEachPlay) {
    auto& bite = _world.CreateWith<FeedbackSet>("BiteHit");
    auto& miss = _world.CreateWith<FeedbackSet>("PunchMiss");
    _world.CreateWith<FeedbackSet>("Wobble");  // fits no sound
    _world.Step();
    EXPECT_TRUE(_sink.heard.empty()) << "nothing played yet";

    bite.Play();
    _world.Step();
    EXPECT_EQ(Kinds(), std::vector<SoundKind>({SoundKind::Bite}));
    // Three more steps without a new play must add nothing.
    _world.Step(3);
    EXPECT_EQ(_sink.heard.size(), 1U) << "a play sounds once";

    bite.Play();
    miss.Play();
    _world.Step();
    // The record is not cleared between steps, so the first Bite still leads the list.
    EXPECT_EQ(Kinds(), std::vector<SoundKind>({SoundKind::Bite, SoundKind::Bite, SoundKind::Whoosh}));
}

TEST_F(SoundCues, ParticleEffectsSoundByTheirParentsNameTooAndTriggersByName) {
    GameObject& explosion = _world.Create("BreakableWall");
    GameObject& sparks = _world.Create("Dust");
    sparks.transform().SetParent(&explosion.transform());
    auto& effect = sparks.AddComponent<ParticleEffect>();
    auto& animator = _world.CreateWith<Animator>("Shooter");
    _world.Step();

    effect.Play();
    animator.SetTrigger("Shoot");
    // Set after "Shoot" in the same step, it must not displace that trigger's cue.
    animator.SetTrigger("Attack");  // no cue
    _world.Step();
    EXPECT_EQ(Kinds(), std::vector<SoundKind>({SoundKind::Explosion, SoundKind::Shot}));
}

TEST_F(SoundCues, SoundsFadeWithDistanceAndPanToTheirSide) {
    // Both objects share a name, so distance and side account for the differences: 2 units to one
    // side against 60 to the other.
    GameObject& near = _world.Create("Damaged", {2.0f, 0.0f, 0.0f});
    GameObject& far = _world.Create("Damaged", {-60.0f, 0.0f, 0.0f});
    auto& nearSet = near.AddComponent<FeedbackSet>();
    auto& farSet = far.AddComponent<FeedbackSet>();
    _world.Step();
    nearSet.Play();
    farSet.Play();
    _world.Step();
    // Fatal on failure, because the lines below index both entries.
    ASSERT_EQ(_sink.heard.size(), 2U);
    EXPECT_NEAR(_sink.heard[0].volume, 0.9f, 1e-4f);
    EXPECT_GT(_sink.heard[0].pan, 0.0f);
    EXPECT_LT(_sink.heard[1].volume, 0.1f);
    EXPECT_LT(_sink.heard[1].pan, 0.0f);
}

TEST(Audio, WithoutASinkRequestsAreCountedAndDropped) {
    Audio::SetSink(nullptr);
    // The counter is static and carries on from earlier tests, so the difference is compared and
    // not the total.
    const std::uint64_t before = Audio::RequestCount();
    Audio::Play(SoundKind::Bite);
    Audio::PlayAt(SoundKind::Explosion, {5.0f, 0.0f, 5.0f});
    EXPECT_EQ(Audio::RequestCount(), before + 2);
}

}  // namespace
}  // namespace Platform

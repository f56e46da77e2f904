#include "platform/presentation/feedback_set.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/presentation/particle_effect.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"

namespace {

using Platform::FeedbackCommand;
using Platform::FeedbackEffect;
using Platform::FeedbackEffectType;
using Platform::FeedbackSet;
using Platform::GameObject;
using Platform::Vector3;

FeedbackEffect Effect(FeedbackEffectType type, GameObject& target, float duration, float delay = 0.0f) {
    FeedbackEffect e;
    e.type = type;
    e.target = Platform::Ref<GameObject>(target);
    e.duration = duration;
    e.delay = delay;
    return e;
}

class FeedbackSetTest : public ::testing::Test {
protected:
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) engine.Step();
    }

    Platform::Engine engine;
    GameObject& model = GameObject::Create("Model");
    FeedbackSet& set = GameObject::Create("Feedback").AddComponent<FeedbackSet>();
};

TEST_F(FeedbackSetTest, RecordsCommandsInOrderWithCounters) {
    set.Stop();
    set.Reset();
    set.Play();
    set.Reset();
    EXPECT_EQ(set.RecentCommands(),
              (std::vector<FeedbackCommand>{FeedbackCommand::Stop, FeedbackCommand::Reset,
                                            FeedbackCommand::Play, FeedbackCommand::Reset}));
    EXPECT_EQ(set.PlayCount(), 1);
    EXPECT_EQ(set.StopCount(), 1);
    EXPECT_EQ(set.ResetCount(), 2);

    for (int i = 0; i < 40; ++i) set.Play();
    const auto recent = set.RecentCommands();
    EXPECT_EQ(recent.size(), FeedbackSet::kHistorySize);
    EXPECT_EQ(recent.back(), FeedbackCommand::Play);
}

TEST_F(FeedbackSetTest, PlaysForItsLongestEffectThenStopsAndPutsTargetsBack) {
    model.transform().SetLocalScale({1.0f, 2.0f, 1.0f});
    model.transform().SetLocalPosition({3.0f, 0.0f, 0.0f});
    set.effects = {Effect(FeedbackEffectType::ScalePunch, model, 0.2f),
                   Effect(FeedbackEffectType::Shake, model, 0.1f, 0.1f),
                   Effect(FeedbackEffectType::Flash, model, 0.25f)};
    EXPECT_FLOAT_EQ(set.TotalDuration(), 0.25f);

    set.Play();
    Run(3);
    EXPECT_TRUE(set.IsPlaying());
    EXPECT_NE(model.transform().localScale(), (Vector3{1.0f, 2.0f, 1.0f}));
    EXPECT_GT(set.FlashAmount(), 0.0f);
    Run(8);  // 0.18 s: the shake runs
    EXPECT_NE(model.transform().localPosition(), (Vector3{3.0f, 0.0f, 0.0f}));
    Run(5);  // past 0.25 s
    EXPECT_FALSE(set.IsPlaying());
    EXPECT_EQ(set.FlashAmount(), 0.0f);
    EXPECT_NEAR(model.transform().localScale().y, 2.0f, 1e-6f);
    EXPECT_NEAR(model.transform().localPosition().x, 3.0f, 1e-6f);
}

TEST_F(FeedbackSetTest, StopResetAndReplayRestoreTheTargetExactly) {
    set.effects = {Effect(FeedbackEffectType::ScalePunch, model, 1.0f)};
    set.Play();
    Run(5);
    set.Stop();
    EXPECT_EQ(model.transform().localScale(), Platform::Math::One);
    set.Play();
    Run(5);
    set.Play();  // restart while playing
    Run(3);
    set.Reset();
    EXPECT_EQ(model.transform().localScale(), Platform::Math::One);
    EXPECT_TRUE(set.IsPlaying());  // reset rewinds without stopping
}

TEST_F(FeedbackSetTest, TwoSetsPunchingOneObjectComposeAndLeaveItUnchanged) {
    FeedbackSet& other = GameObject::Create("Other").AddComponent<FeedbackSet>();
    set.effects = {Effect(FeedbackEffectType::ScalePunch, model, 0.3f)};
    other.effects = {Effect(FeedbackEffectType::ScalePunch, model, 0.2f)};
    set.Play();
    Run(4);
    other.Play();
    Run(3);
    set.Stop();
    Run(30);
    EXPECT_NEAR(model.transform().localScale().x, 1.0f, 1e-6f);
    EXPECT_NEAR(model.transform().localScale().z, 1.0f, 1e-6f);
}

TEST_F(FeedbackSetTest, ParticleEffectStartsWhenItsDelayHasPassed) {
    Platform::ParticleEffect& particle = model.AddComponent<Platform::ParticleEffect>();
    particle.duration = 0.5f;
    FeedbackEffect burst = Effect(FeedbackEffectType::Particle, model, 0.5f, 0.05f);
    burst.particle = Platform::Ref<Platform::ParticleEffect>(particle);
    set.effects = {burst};
    set.Play();
    EXPECT_EQ(particle.PlayCount(), 0);
    Run(3);
    EXPECT_EQ(particle.PlayCount(), 1);
    EXPECT_TRUE(particle.IsPlaying());
    Run(40);
    EXPECT_FALSE(particle.IsPlaying());
    EXPECT_EQ(particle.PlayCount(), 1);
}

// The Update loop passes over a set that is not playing; however the playing state changes,
// the two must agree.
TEST_F(FeedbackSetTest, IsIdleForTheUpdateLoopExactlyWhileNotPlaying) {
    set.effects = {Effect(FeedbackEffectType::ScalePunch, model, 0.1f)};
    auto expectIdleIffStopped = [&](const char* step) {
        EXPECT_EQ(set.updateIdle(), !set.IsPlaying()) << step;
    };
    EXPECT_TRUE(set.updateIdle());
    set.Play();
    EXPECT_TRUE(set.IsPlaying());
    expectIdleIffStopped("played");
    set.Reset();
    expectIdleIffStopped("reset while playing");
    Run(10);
    EXPECT_FALSE(set.IsPlaying());
    expectIdleIffStopped("played out");
    set.Reset();
    expectIdleIffStopped("reset while stopped");
    set.Play();
    set.Stop();
    expectIdleIffStopped("stopped");
    set.Play();
    set.SetEnabled(false);
    EXPECT_FALSE(set.IsPlaying());
    expectIdleIffStopped("disabled");
    set.SetEnabled(true);
    set.Play();
    set.gameObject().SetActive(false);
    expectIdleIffStopped("deactivated");
}

// A set that starts a particle effect from its Update: the effect runs in that same frame when
// it comes later in the update order, and from the next frame when the loop has passed it.
TEST_F(FeedbackSetTest, AParticleStartedInTheUpdateLoopRunsInThatFrameIffItComesLater) {
    Platform::ParticleEffect& behind = model.AddComponent<Platform::ParticleEffect>();  // after `set`
    Platform::ParticleEffect& ahead = model.AddComponent<Platform::ParticleEffect>();
    FeedbackSet& second = GameObject::Create("Second").AddComponent<FeedbackSet>();  // after `ahead`
    auto burst = [&](Platform::ParticleEffect& particle) {
        FeedbackEffect e = Effect(FeedbackEffectType::Particle, model, 0.5f, 0.01f);  // starts in an Update
        e.particle = Platform::Ref<Platform::ParticleEffect>(particle);
        return e;
    };
    set.effects = {burst(behind)};
    second.effects = {burst(ahead)};
    set.Play();
    second.Play();
    Run(1);
    ASSERT_TRUE(behind.IsPlaying());
    ASSERT_TRUE(ahead.IsPlaying());
    EXPECT_GT(behind.Elapsed(), 0.0f);
    EXPECT_EQ(ahead.Elapsed(), 0.0f);
    Run(1);
    EXPECT_GT(ahead.Elapsed(), 0.0f);
    EXPECT_FLOAT_EQ(behind.Elapsed(), 2.0f * ahead.Elapsed());
}

}  // namespace

namespace {

TEST(FeedbackDestroyEffectTest, RemovesItsTargetOnceItsDelayHasPassed) {
    Platform::Engine engine;
    Platform::GameObject& body = Platform::GameObject::Create("Body");
    Platform::GameObject& feedback = Platform::GameObject::Create("Death");
    feedback.transform().SetParent(&body.transform(), false);
    Platform::FeedbackSet& set = feedback.AddComponent<Platform::FeedbackSet>();
    Platform::FeedbackEffect remove;
    remove.type = Platform::FeedbackEffectType::Destroy;
    remove.target = Platform::Ref<Platform::GameObject>(body);
    remove.delay = 0.25f;
    remove.duration = 0.0f;
    set.effects.push_back(remove);

    Platform::Ref<Platform::GameObject> handle(body);
    set.Play();
    for (int i = 0; i < 14; ++i) engine.Step();
    EXPECT_TRUE(handle);
    engine.Step();
    engine.Step();
    EXPECT_FALSE(handle);
}

}  // namespace

#include "platform/presentation/particle_effect.hpp"

#include <gtest/gtest.h>

#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/ref.hpp"

namespace {

using Platform::GameObject;
using Platform::ParticleEffect;
using Platform::Ref;
using Platform::Vector3;

class ParticleEffectTest : public ::testing::Test {
protected:
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) engine.Step();
    }

    Platform::Engine engine;  // 1/60 s frames
    GameObject& carrier = GameObject::Create("Carrier");
    GameObject& holder = GameObject::Create("Effect");
    ParticleEffect& effect = holder.AddComponent<ParticleEffect>();
};

TEST_F(ParticleEffectTest, PlaysForItsDurationRestartsOnPlayAndStops) {
    effect.duration = 0.5f;
    effect.Play();
    Run(20);
    EXPECT_TRUE(effect.IsPlaying());
    effect.Play();  // from the beginning again
    EXPECT_FLOAT_EQ(effect.Elapsed(), 0.0f);
    Run(29);
    EXPECT_TRUE(effect.IsPlaying());
    Run(2);
    EXPECT_FALSE(effect.IsPlaying());
    EXPECT_EQ(effect.PlayCount(), 2);

    effect.loop = true;
    effect.Play();
    Run(90);
    EXPECT_TRUE(effect.IsPlaying());
    effect.Stop();
    EXPECT_FALSE(effect.IsPlaying());
}

TEST_F(ParticleEffectTest, DetachKeepsTheWorldPlacementAndOutlivesTheFormerParent) {
    carrier.transform().SetPosition({3.0f, 1.0f, 2.0f});
    carrier.transform().SetRotation(Platform::Math::Euler(0.0f, 90.0f, 0.0f));
    holder.transform().SetParent(&carrier.transform(), false);
    holder.transform().SetLocalPosition({0.0f, 0.0f, 1.0f});
    const Vector3 placed = holder.transform().position();
    const Vector3 facing = holder.transform().forward();

    effect.Detach();
    EXPECT_EQ(holder.transform().parent(), nullptr);
    EXPECT_NEAR(Platform::Math::Distance(holder.transform().position(), placed), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(holder.transform().forward(), facing), 1.0f, 1e-5f);
    effect.Play();

    Ref<GameObject> former(carrier);
    Platform::Destroy(carrier);
    Run(1);
    EXPECT_FALSE(former);
    EXPECT_EQ(GameObject::Find("Effect"), &holder);
    EXPECT_TRUE(effect.IsPlaying());
}

TEST_F(ParticleEffectTest, AOneShotThatDestroysItselfGoesOnlyOnceItHasPlayedOut) {
    effect.duration = 0.25f;
    effect.destroyWhenFinished = true;
    Ref<ParticleEffect> handle(effect);
    Run(30);
    EXPECT_TRUE(handle);  // never played: stays
    effect.Play();
    effect.Stop();
    Run(30);
    EXPECT_TRUE(handle);  // stopped by hand: stays
    effect.Play();
    Run(14);
    EXPECT_TRUE(handle);
    Run(2);
    EXPECT_FALSE(handle);
    EXPECT_EQ(GameObject::Find("Effect"), nullptr);

    // A looping one never finishes by itself.
    ParticleEffect& stream = GameObject::Create("Stream").AddComponent<ParticleEffect>();
    stream.loop = true;
    stream.destroyWhenFinished = true;
    stream.Play();
    Run(120);
    EXPECT_NE(GameObject::Find("Stream"), nullptr);
}

// The Update loop passes over an effect that is not playing; however the playing state
// changes, the two must agree.
TEST_F(ParticleEffectTest, IsIdleForTheUpdateLoopExactlyWhileNotPlaying) {
    auto expectIdleIffStopped = [&](const ParticleEffect& e, const char* step) {
        EXPECT_EQ(e.updateIdle(), !e.IsPlaying()) << step;
    };
    effect.duration = 0.1f;
    EXPECT_TRUE(effect.updateIdle());
    effect.Play();
    EXPECT_TRUE(effect.IsPlaying());
    expectIdleIffStopped(effect, "played");
    Run(10);
    EXPECT_FALSE(effect.IsPlaying());
    expectIdleIffStopped(effect, "played out");
    effect.loop = true;
    effect.Play();
    Run(10);
    expectIdleIffStopped(effect, "looping");
    effect.Stop();
    expectIdleIffStopped(effect, "stopped");

    effect.playOnAwake = true;
    const ParticleEffect& copy = *Platform::Instantiate(holder).GetComponent<ParticleEffect>();
    EXPECT_TRUE(copy.IsPlaying());
    expectIdleIffStopped(copy, "played on awake");
}

}  // namespace

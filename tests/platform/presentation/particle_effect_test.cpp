/*
 * Follows a particle effect through its life over engine frames: playing for its duration,
 * restarting, looping, stopping and destroying its object. Only playing out leads to that
 * destruction, not a stop by hand or never having played. Detaching lets an effect survive the
 * object that carried it. The idle state seen by the update loop has to match the playing state
 * after each change, including on a copied object that plays on awake.
 */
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
        for (int i = 0; i < frames; ++i) _engine.Step();
    }

    Platform::Engine _engine;  // 1/60 s frames
    GameObject& _carrier = GameObject::Create("Carrier");
    GameObject& _holder = GameObject::Create("Effect");
    ParticleEffect& _effect = _holder.AddComponent<ParticleEffect>();
};

TEST_F(ParticleEffectTest, PlaysForItsDurationRestartsOnPlayAndStops) {
    _effect.duration = 0.5f;
    _effect.Play();
    Run(20);
    EXPECT_TRUE(_effect.IsPlaying());
    _effect.Play();  // from the beginning again
    EXPECT_FLOAT_EQ(_effect.Elapsed(), 0.0f);
    // The effect lasts 30 frames. Without the restart it would have ended during these 29, as 20
    // had already run.
    Run(29);
    EXPECT_TRUE(_effect.IsPlaying());
    Run(2);
    EXPECT_FALSE(_effect.IsPlaying());
    EXPECT_EQ(_effect.PlayCount(), 2);

    _effect.loop = true;
    _effect.Play();
    // Ninety frames are 1.5 s, three times the duration.
    Run(90);
    EXPECT_TRUE(_effect.IsPlaying());
    _effect.Stop();
    EXPECT_FALSE(_effect.IsPlaying());
}

TEST_F(ParticleEffectTest, DetachKeepsTheWorldPlacementAndOutlivesTheFormerParent) {
    _carrier.transform().SetPosition({3.0f, 1.0f, 2.0f});
    // The turn and the offset make local and world placement differ, so a Detach that merely
    // cleared the parent would move the effect.
    _carrier.transform().SetRotation(Platform::Math::Euler(0.0f, 90.0f, 0.0f));
    _holder.transform().SetParent(&_carrier.transform(), false);
    _holder.transform().SetLocalPosition({0.0f, 0.0f, 1.0f});
    const Vector3 placed = _holder.transform().position();
    const Vector3 facing = _holder.transform().forward();

    _effect.Detach();
    EXPECT_EQ(_holder.transform().parent(), nullptr);
    EXPECT_NEAR(Platform::Math::Distance(_holder.transform().position(), placed), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(_holder.transform().forward(), facing), 1.0f, 1e-5f);
    _effect.Play();

    Ref<GameObject> former(_carrier);
    Platform::Destroy(_carrier);
    // Gives the engine a frame to carry out the destruction before the reference is checked.
    Run(1);
    EXPECT_FALSE(former);
    EXPECT_EQ(GameObject::Find("Effect"), &_holder);
    EXPECT_TRUE(_effect.IsPlaying());
}

TEST_F(ParticleEffectTest, AOneShotThatDestroysItselfGoesOnlyOnceItHasPlayedOut) {
    _effect.duration = 0.25f;
    _effect.destroyWhenFinished = true;
    Ref<ParticleEffect> handle(_effect);
    // Twice the duration, so mere passing of time is ruled out as a cause of removal.
    Run(30);
    EXPECT_TRUE(handle);  // never played: stays
    _effect.Play();
    _effect.Stop();
    Run(30);
    EXPECT_TRUE(handle);  // stopped by hand: stays
    _effect.Play();
    // The duration is 15 frames: still there after 14, gone after 16.
    Run(14);
    EXPECT_TRUE(handle);
    Run(2);
    EXPECT_FALSE(handle);
    // The whole object goes, not just the component, so _holder and _effect must not be used from
    // here on.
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
    // Takes the effect as a parameter because the copy made at the end is checked as well.
    auto expectIdleIffStopped = [&](const ParticleEffect& e, const char* step) {
        EXPECT_EQ(e.updateIdle(), !e.IsPlaying()) << step;
    };
    _effect.duration = 0.1f;
    EXPECT_TRUE(_effect.updateIdle());
    _effect.Play();
    EXPECT_TRUE(_effect.IsPlaying());
    expectIdleIffStopped(_effect, "played");
    Run(10);
    EXPECT_FALSE(_effect.IsPlaying());
    expectIdleIffStopped(_effect, "played out");
    _effect.loop = true;
    _effect.Play();
    Run(10);
    expectIdleIffStopped(_effect, "looping");
    _effect.Stop();
    expectIdleIffStopped(_effect, "stopped");

    // Set after the original has woken, so it matters only to the copy. The original is stopped at
    // this point, so the copy's playing comes from its own awake.
    _effect.playOnAwake = true;
    const ParticleEffect& copy = *Platform::Instantiate(_holder).GetComponent<ParticleEffect>();
    EXPECT_TRUE(copy.IsPlaying());
    expectIdleIffStopped(copy, "played on awake");
}

}  // namespace

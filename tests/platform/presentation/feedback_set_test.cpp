/*
 * Drives feedback sets through whole engine frames and checks what their timed effects do to other
 * objects. Play starts the clock, each effect acts once its own delay has passed, and the set
 * stops by itself when its longest effect is over. Scale, position and flash must then be back
 * where they were, also after an early stop, a restart or an overlap with another set. Further
 * tests cover the command history, the idle state that the update loop relies on, particle starts
 * within a frame, and removal of a target.
 */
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

// Fills in the fields shared by the effect types; a particle effect still needs its particle
// reference set by the caller.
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
    // A frame is 1/60 s, so frame counts in the tests translate to time as frames / 60.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) _engine.Step();
    }

    // The engine is declared first so that it is constructed before the objects and components
    // that the references below bind to.
    Platform::Engine _engine;
    GameObject& _model = GameObject::Create("Model");
    FeedbackSet& _set = GameObject::Create("Feedback").AddComponent<FeedbackSet>();
};

TEST_F(FeedbackSetTest, RecordsCommandsInOrderWithCounters) {
    // Stop and Reset are recorded and counted even though nothing is playing yet.
    _set.Stop();
    _set.Reset();
    _set.Play();
    _set.Reset();
    EXPECT_EQ(_set.RecentCommands(),
              (std::vector<FeedbackCommand>{FeedbackCommand::Stop, FeedbackCommand::Reset,
                                            FeedbackCommand::Play, FeedbackCommand::Reset}));
    EXPECT_EQ(_set.PlayCount(), 1);
    EXPECT_EQ(_set.StopCount(), 1);
    EXPECT_EQ(_set.ResetCount(), 2);

    // With the four commands above this makes 44, more than the history holds; the list stays at
    // HISTORY_SIZE with the newest command last.
    for (int i = 0; i < 40; ++i) _set.Play();
    const auto recent = _set.RecentCommands();
    EXPECT_EQ(recent.size(), FeedbackSet::HISTORY_SIZE);
    EXPECT_EQ(recent.back(), FeedbackCommand::Play);
}

TEST_F(FeedbackSetTest, PlaysForItsLongestEffectThenStopsAndPutsTargetsBack) {
    // Scale and position start away from their defaults, so an effect that restored to one or zero
    // instead of the former values would fail.
    _model.transform().SetLocalScale({1.0f, 2.0f, 1.0f});
    _model.transform().SetLocalPosition({3.0f, 0.0f, 0.0f});
    _set.effects = {Effect(FeedbackEffectType::ScalePunch, _model, 0.2f),
                    Effect(FeedbackEffectType::Shake, _model, 0.1f, 0.1f),
                    Effect(FeedbackEffectType::Flash, _model, 0.25f)};
    // An effect ends at delay + duration: 0.2, 0.1 + 0.1 = 0.2 and 0.25, of which the largest
    // counts. The durations are not added up.
    EXPECT_FLOAT_EQ(_set.TotalDuration(), 0.25f);

    _set.Play();
    Run(3);
    EXPECT_TRUE(_set.IsPlaying());
    EXPECT_NE(_model.transform().localScale(), (Vector3{1.0f, 2.0f, 1.0f}));
    EXPECT_GT(_set.FlashAmount(), 0.0f);
    Run(8);  // 0.18 s: the shake runs
    EXPECT_NE(_model.transform().localPosition(), (Vector3{3.0f, 0.0f, 0.0f}));
    // Sixteen frames in total, about 0.267 s.
    Run(5);  // past 0.25 s
    EXPECT_FALSE(_set.IsPlaying());
    EXPECT_EQ(_set.FlashAmount(), 0.0f);
    EXPECT_NEAR(_model.transform().localScale().y, 2.0f, 1e-6f);
    EXPECT_NEAR(_model.transform().localPosition().x, 3.0f, 1e-6f);
}

TEST_F(FeedbackSetTest, StopResetAndReplayRestoreTheTargetExactly) {
    _set.effects = {Effect(FeedbackEffectType::ScalePunch, _model, 1.0f)};
    _set.Play();
    Run(5);
    _set.Stop();
    // The comparison is exact, so stopping in the middle of a punch may not leave even a rounding
    // error in the scale.
    EXPECT_EQ(_model.transform().localScale(), Platform::Math::ONE);
    _set.Play();
    Run(5);
    // The model is punched at this moment. If the restart took that scale as the resting one, the
    // Reset below would put back the wrong size.
    _set.Play();  // restart while playing
    Run(3);
    _set.Reset();
    EXPECT_EQ(_model.transform().localScale(), Platform::Math::ONE);
    EXPECT_TRUE(_set.IsPlaying());  // reset rewinds without stopping
}

TEST_F(FeedbackSetTest, TwoSetsPunchingOneObjectComposeAndLeaveItUnchanged) {
    FeedbackSet& other = GameObject::Create("Other").AddComponent<FeedbackSet>();
    _set.effects = {Effect(FeedbackEffectType::ScalePunch, _model, 0.3f)};
    other.effects = {Effect(FeedbackEffectType::ScalePunch, _model, 0.2f)};
    _set.Play();
    Run(4);
    // The other set starts while the model is already scaled by the first. Were each set to save
    // and restore an absolute scale, this one would finally put back the punched value; each has
    // to undo only its own share.
    other.Play();
    Run(3);
    // Stopping the first must not disturb the second, which is 3 frames into its 12; the 30 frames
    // that follow let it play out.
    _set.Stop();
    Run(30);
    EXPECT_NEAR(_model.transform().localScale().x, 1.0f, 1e-6f);
    EXPECT_NEAR(_model.transform().localScale().z, 1.0f, 1e-6f);
}

TEST_F(FeedbackSetTest, ParticleEffectStartsWhenItsDelayHasPassed) {
    Platform::ParticleEffect& particle = _model.AddComponent<Platform::ParticleEffect>();
    particle.duration = 0.5f;
    FeedbackEffect burst = Effect(FeedbackEffectType::Particle, _model, 0.5f, 0.05f);
    burst.particle = Platform::Ref<Platform::ParticleEffect>(particle);
    _set.effects = {burst};
    _set.Play();
    EXPECT_EQ(particle.PlayCount(), 0);
    // Three frames make up the 0.05 s delay. Play itself starts nothing, as the count of 0 above
    // shows.
    Run(3);
    EXPECT_EQ(particle.PlayCount(), 1);
    EXPECT_TRUE(particle.IsPlaying());
    // Forty frames are about 0.67 s, longer than the particle's 0.5 s, and the count stays at 1
    // because the set starts it once per play.
    Run(40);
    EXPECT_FALSE(particle.IsPlaying());
    EXPECT_EQ(particle.PlayCount(), 1);
}

// The Update loop passes over a set that is not playing; however the playing state changes,
// the two must agree.
TEST_F(FeedbackSetTest, IsIdleForTheUpdateLoopExactlyWhileNotPlaying) {
    _set.effects = {Effect(FeedbackEffectType::ScalePunch, _model, 0.1f)};
    auto expectIdleIffStopped = [&](const char* step) {
        EXPECT_EQ(_set.updateIdle(), !_set.IsPlaying()) << step;
    };
    EXPECT_TRUE(_set.updateIdle());
    _set.Play();
    EXPECT_TRUE(_set.IsPlaying());
    expectIdleIffStopped("played");
    _set.Reset();
    expectIdleIffStopped("reset while playing");
    // Ten frames outlast the 0.1 s punch, so here the set ends by itself and not through a call.
    Run(10);
    EXPECT_FALSE(_set.IsPlaying());
    expectIdleIffStopped("played out");
    _set.Reset();
    expectIdleIffStopped("reset while stopped");
    _set.Play();
    _set.Stop();
    expectIdleIffStopped("stopped");
    _set.Play();
    // Disabling ends the playback, so the set has to be played again after it is enabled.
    _set.SetEnabled(false);
    EXPECT_FALSE(_set.IsPlaying());
    expectIdleIffStopped("disabled");
    _set.SetEnabled(true);
    _set.Play();
    // Only the agreement of the two states is checked here, not which state deactivating leads to.
    _set.gameObject().SetActive(false);
    expectIdleIffStopped("deactivated");
}

// A set that starts a particle effect from its Update: the effect runs in that same frame when
// it comes later in the update order, and from the next frame when the loop has passed it.
TEST_F(FeedbackSetTest, AParticleStartedInTheUpdateLoopRunsInThatFrameIffItComesLater) {
    Platform::ParticleEffect& behind = _model.AddComponent<Platform::ParticleEffect>();  // after `set`
    // Update order follows the order in which components were added, not their objects: _set,
    // behind, ahead, second. Adding them in another order would change what this test measures.
    Platform::ParticleEffect& ahead = _model.AddComponent<Platform::ParticleEffect>();
    FeedbackSet& second = GameObject::Create("Second").AddComponent<FeedbackSet>();  // after `ahead`
    auto burst = [&](Platform::ParticleEffect& particle) {
        // The delay is shorter than one frame, so the start falls in the first Update and not in
        // Play.
        FeedbackEffect e = Effect(FeedbackEffectType::Particle, _model, 0.5f, 0.01f);  // starts in an Update
        e.particle = Platform::Ref<Platform::ParticleEffect>(particle);
        return e;
    };
    _set.effects = {burst(behind)};
    second.effects = {burst(ahead)};
    _set.Play();
    second.Play();
    Run(1);
    ASSERT_TRUE(behind.IsPlaying());
    ASSERT_TRUE(ahead.IsPlaying());
    // _set starts `behind` before its turn comes, so it advances in this frame; `ahead` had its
    // turn before `second` started it.
    EXPECT_GT(behind.Elapsed(), 0.0f);
    EXPECT_EQ(ahead.Elapsed(), 0.0f);
    Run(1);
    EXPECT_GT(ahead.Elapsed(), 0.0f);
    // After two frames `behind` has run for 2/60 s and `ahead` for 1/60 s, and the one-frame lead
    // remains.
    EXPECT_FLOAT_EQ(behind.Elapsed(), 2.0f * ahead.Elapsed());
}

}  // namespace

namespace {

// Places the set's object under the very body it removes, as a death effect would be, so the set
// acts on its own parent. The set's reference must not be used after the last steps.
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

    // The Ref does not keep the body alive; it turns false once the object is gone, which makes
    // the removal observable.
    Platform::Ref<Platform::GameObject> handle(body);
    set.Play();
    // Fourteen frames are 0.233 s, just short of the delay; the two steps below reach 0.267 s,
    // leaving a frame to spare for rounding.
    for (int i = 0; i < 14; ++i) engine.Step();
    EXPECT_TRUE(handle);
    engine.Step();
    engine.Step();
    EXPECT_FALSE(handle);
}

}  // namespace

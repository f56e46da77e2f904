#include "platform/presentation/particle_effect.hpp"

#include "platform/core/time.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Platform::ParticleEffect, "ParticleEffect")

namespace Platform {

// Effects in a scene mostly wait to be played: the frame loop need not look at them meanwhile.
ParticleEffect::ParticleEffect() { SetUpdateIdle(true); }

void ParticleEffect::SetPlaying(bool playing) {
    _playing = playing;
    SetUpdateIdle(!playing);
}

void ParticleEffect::Play() {
    SetPlaying(true);
    _time = 0.0f;
    ++_plays;
}

void ParticleEffect::Stop() { SetPlaying(false); }

void ParticleEffect::Detach() { transform().SetParent(nullptr, true); }

void ParticleEffect::Awake() {
    // From the start, also for a pooled clone coming back into play.
    _time = 0.0f;
    _plays = 0;
    if (_playing) SetPlaying(false);
    if (playOnAwake) Play();
}

void ParticleEffect::Update() {
    if (!_playing) return;
    _time += Platform::Time::deltaTime();
    if (loop || _time < duration) return;
    SetPlaying(false);
    if (destroyWhenFinished && !gameObject().IsTemplate()) Destroy(gameObject());
}

void ParticleEffect::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("duration", duration);
    visitor.Field("loop", loop);
    visitor.Field("playOnAwake", playOnAwake);
    visitor.Field("color", color);
    visitor.Field("size", size);
    visitor.Field("destroyWhenFinished", destroyWhenFinished);
}

}  // namespace Platform

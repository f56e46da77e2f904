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
    playing_ = playing;
    SetUpdateIdle(!playing);
}

void ParticleEffect::Play() {
    SetPlaying(true);
    time_ = 0.0f;
    ++plays_;
}

void ParticleEffect::Stop() { SetPlaying(false); }

void ParticleEffect::Detach() { transform().SetParent(nullptr, true); }

void ParticleEffect::Awake() {
    // From the start, also for a pooled clone coming back into play.
    time_ = 0.0f;
    plays_ = 0;
    if (playing_) SetPlaying(false);
    if (playOnAwake) Play();
}

void ParticleEffect::Update() {
    if (!playing_) return;
    time_ += Platform::Time::deltaTime();
    if (loop || time_ < duration) return;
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

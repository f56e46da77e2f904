#include "platform/presentation/particle_effect.hpp"

#include "platform/core/time.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Platform::ParticleEffect, "ParticleEffect")

namespace Platform {

void ParticleEffect::Play() {
    playing_ = true;
    time_ = 0.0f;
    ++plays_;
}

void ParticleEffect::Stop() { playing_ = false; }

void ParticleEffect::Detach() { transform().SetParent(nullptr, true); }

void ParticleEffect::Awake() {
    if (playOnAwake) Play();
}

void ParticleEffect::Update() {
    if (!playing_) return;
    time_ += Platform::Time::deltaTime();
    if (loop || time_ < duration) return;
    playing_ = false;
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

} // namespace Platform

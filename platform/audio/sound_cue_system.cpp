/*
 * Turns growing play counters on scene components into sounds by polling them once a frame.
 * OnFrameEnd compares each active component's count with the one remembered in _seen and calls
 * Audio::PlayAt when it has grown. A new entry starts at 0, so a component first met with a count
 * above 0 is a cue at once, and several plays between two looks count as one. Loading a scene
 * forgets all remembered counts.
 */
#include "platform/audio/sound_cue_system.hpp"

#include <array>
#include <optional>
#include <string_view>

#include "platform/audio/audio.hpp"
#include "platform/presentation/animator.hpp"
#include "platform/presentation/feedback_set.hpp"
#include "platform/presentation/particle_effect.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/type_registry.hpp"
#include "platform/scene/world.hpp"

namespace Platform {

namespace {

struct TriggerCue {
    std::string_view trigger;
    SoundKind kind;
};

constexpr std::array<TriggerCue, 2> TRIGGER_CUES{{
    {"Shoot", SoundKind::Shot},
    {"Fire Weapon", SoundKind::Shot},
}};

constexpr std::int64_t PRUNE_EVERY = 600;

std::optional<SoundKind> SoundOfObject(const GameObject& object) {
    const Transform* parent = object.transform().parent();
    return SoundForName(object.name(),
                        parent != nullptr ? std::string_view(parent->gameObject().name()) : "");
}

// A stable key per watched counter: the component's id, with the trigger's index in the low bits.
std::uint64_t Key(const Component& component, std::size_t slot) {
    // Id 5 with slot 1 gives 41, with slot 7 gives 47. A slot above 7 would spill into the id's
    // bits, which limits TRIGGER_CUES to eight entries.
    return (component.GetInstanceID() << 3) | slot;
}

}  // namespace

void SoundCueSystem::OnSceneLoaded(const Scene& loaded) {
    (void)loaded;
    _seen.clear();
}

void SoundCueSystem::OnFrameEnd() {
    ++_frame;
    const TypeInfo* feedbackType = &TypeRegistry::Of<FeedbackSet>();
    const TypeInfo* effectType = &TypeRegistry::Of<ParticleEffect>();
    const TypeInfo* animatorType = &TypeRegistry::Of<Animator>();
    const World& world = Engine::Current().world();
    for (Component* component : world.components()) {
        const TypeInfo* type = &component->type();
        // Types are compared exactly, so a derived type is passed over, and the static_casts below
        // rest on this test.
        if (type != feedbackType && type != effectType && type != animatorType) continue;
        if (!component->gameObject().activeInHierarchy()) continue;
        if (type == animatorType) {
            const auto& animator = static_cast<const Animator&>(*component);
            for (std::size_t i = 0; i < TRIGGER_CUES.size(); ++i) {
                const int count = animator.TriggerCount(TRIGGER_CUES[i].trigger);
                if (count == 0) continue;
                Seen& seen = _seen[Key(*component, i)];
                seen.frame = _frame;
                if (count > seen.count) {
                    Audio::PlayAt(TRIGGER_CUES[i].kind, component->transform().position(), 0.8f);
                }
                // Stored even when the count fell, so 5, 2, 3 sounds again at 3.
                seen.count = count;
            }
            continue;
        }
        const int count = type == feedbackType ? static_cast<const FeedbackSet&>(*component).PlayCount()
                                               : static_cast<const ParticleEffect&>(*component).PlayCount();
        Seen& seen = _seen[Key(*component, 7)];
        // Stamped before the early exit, so that a live but idle component survives the pruning
        // below.
        seen.frame = _frame;
        if (count <= seen.count) continue;
        seen.count = count;
        const GameObject& object = component->gameObject();
        // The count is already stored, so an object whose names match nothing is not looked up
        // again until its next play.
        if (const auto kind = SoundOfObject(object))
            Audio::PlayAt(*kind, object.transform().position(), 0.9f);
    }
    if (_frame % PRUNE_EVERY == 0) {
        // An entry without this frame's stamp belongs to a component not visited now, such as a
        // destroyed or inactive one.
        std::erase_if(_seen, [&](const auto& entry) { return entry.second.frame != _frame; });
    }
}

}  // namespace Platform

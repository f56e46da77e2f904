/*
 * Launches a thrown blob and swaps it for a pool when it lands, handing the pool the same copied
 * ability data the blob was launched with.
 */
#include "game/abilities/vomit.hpp"

#include "game/abilities/vomit_pool.hpp"
#include "platform/physics/collider.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Game::Player::Abilities::Vomit, "Vomit")

namespace Game::Player::Abilities {

using namespace Platform;

// Call once per blob: a second call would pitch and push it again. The rotation must precede the
// push, which reads the new forward.
void Vomit::Initialize(const VomitAbility& data) {
    _data = data;
    _initialized = true;
    transform().Rotate(Math::LEFT, _data.angle, Space::Self);
    _rb = Ref<Rigidbody>(GetComponent<Rigidbody>());
    if (Rigidbody* body = _rb.Get()) body->AddForce(transform().forward() * _data.power, ForceMode::Force);
}

void Vomit::OnTriggerEnter(Collider& other) {
    // One pool per blob: a second ground contact in the step that turned it is not another pool.
    if (!_initialized || gameObject().IsDestroyPending()) return;
    if (other.gameObject().layer() != GROUND_LAYER) return;
    const Vector3 position = transform().position();
    // Without a pool template the blob still disappears on landing, leaving nothing behind.
    if (const VomitPool* pool = _data.vomitPoolTemplate.Get()) {
        VomitPool& puddle = Instantiate(*pool, Vector3{position.x, 0.0f, position.z}, Math::Identity());
        puddle.Initialize(_data);
    }
    Destroy(gameObject());
}

}  // namespace Game::Player::Abilities

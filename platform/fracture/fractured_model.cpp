/*
 * Shows a model as a grid of child pieces until it breaks, then turns the pieces into flying rigid
 * bodies. Awake adopts marked children or cuts its own grid, and sets up a child trigger box that
 * reports entering colliders to HandleStrike, which calls Explode when the momentum is high
 * enough. Explode may also be called directly; the _exploded flag makes both routes end in a
 * single break-up. Pieces and zone are held as handles and tested for null before use.
 */
#include "platform/fracture/fractured_model.hpp"

#include <algorithm>
#include <string>

#include "platform/physics/box_collider.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Platform::FracturedChunk, "FracturedChunk")
ZH_REGISTER_TYPE(Platform::FractureStrikeZone, "FractureStrikeZone")
ZH_REGISTER_TYPE(Platform::FracturedModel, "FracturedModel")

namespace Platform {

namespace {
// Chunk colliders are a little smaller than the pieces, so neighbours do not start out
// interpenetrating and pop apart on their own.
constexpr float CHUNK_COLLIDER_SHRINK = 0.9f;
// Spin of a flying chunk, radians per second per unit of velocity.
constexpr float SPIN_PER_SPEED = 0.6f;
// Caps a model at 16 × 16 × 16 = 4096 pieces, whatever its data asks for.
constexpr int MAX_CUTS_PER_AXIS = 16;

// Counts of 0 or less become 1, which keeps the divisions in Cut valid; 40 becomes 16.
int Cuts(std::int32_t count) { return std::clamp(count, 1, MAX_CUTS_PER_AXIS); }
}  // namespace

// --- Strike zone ---------------------------------------------------------------------------

void FractureStrikeZone::OnTriggerEnter(Collider& other) {
    // A zone whose model handle yields null ignores whatever enters it.
    if (FracturedModel* target = model.Get()) target->HandleStrike(other);
}

void FractureStrikeZone::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("model", model);
}

// --- Model ---------------------------------------------------------------------------------

void FracturedModel::Awake() {
    for (Transform* child : transform().children()) {
        GameObject& object = child->gameObject();
        if (object.GetComponent<FracturedChunk>() != nullptr) _chunks.emplace_back(object);
        if (auto* zone = object.GetComponent<FractureStrikeZone>()) {
            zone->model = Ref<FracturedModel>(this);
            _strikeZone = Ref<GameObject>(object);
        }
    }
    // Cutting happens only when no child carries the marker, so authored pieces are not mixed with
    // generated ones.
    if (_chunks.empty()) Cut();
    // Decided once, here: raising strikeMomentum above 0 later does not create a zone.
    if (!_strikeZone && strikeMomentum > 0.0f) CreateStrikeZone();
}

void FracturedModel::Cut() {
    World& world = CurrentWorld();
    const int nx = Cuts(columns);
    const int ny = Cuts(rows);
    const int nz = Cuts(layers);
    const Vector3 extent = glm::abs(size);
    const Vector3 cell{extent.x / static_cast<float>(nx), extent.y / static_cast<float>(ny),
                       extent.z / static_cast<float>(nz)};
    // Centre of the first cell. With size.x = 4 and 4 columns a cell is 1 wide, so this starts at
    // -2 + 0.5 = -1.5 and the centres run -1.5, -0.5, 0.5, 1.5.
    const Vector3 corner = extent * -0.5f + cell * 0.5f;
    _chunks.reserve(static_cast<std::size_t>(nx * ny * nz));
    for (int z = 0; z < nz; ++z) {
        for (int y = 0; y < ny; ++y) {
            for (int x = 0; x < nx; ++x) {
                GameObject& chunk =
                    world.CreateGameObject("Chunk " + std::to_string(_chunks.size()), &transform());
                chunk.SetLayer(gameObject().layer());
                chunk.transform().SetLocalPosition(corner + Vector3{cell.x * static_cast<float>(x),
                                                                    cell.y * static_cast<float>(y),
                                                                    cell.z * static_cast<float>(z)});
                chunk.AddComponent<FracturedChunk>();
                auto& look = chunk.AddComponent<MeshRenderer>();
                look.mesh = MeshKind::Chunk;
                look.color = color;
                // Explode reads this scale back to size the piece's collider, so the two must keep
                // meaning the same thing.
                look.scale = cell;
                _chunks.emplace_back(chunk);
            }
        }
    }
}

void FracturedModel::CreateStrikeZone() {
    GameObject& zone = CurrentWorld().CreateGameObject("StrikeZone", &transform());
    zone.SetLayer(gameObject().layer());
    auto& box = zone.AddComponent<BoxCollider>();
    // The margin counts on both sides: a width of 4 with a margin of 0.4 gives 4.8. A negative
    // margin is taken as 0, so the zone is not smaller than the model.
    box.SetSize(glm::abs(size) + Vector3(2.0f * std::max(0.0f, strikeMargin)));
    box.SetIsTrigger(true);
    zone.AddComponent<FractureStrikeZone>().model = Ref<FracturedModel>(this);
    _strikeZone = Ref<GameObject>(zone);
}

void FracturedModel::HandleStrike(Collider& other) {
    // Checked again here because an authored zone exists whatever strikeMomentum says, and the
    // setting can change after Awake.
    if (_exploded || !(strikeMomentum > 0.0f)) return;
    Rigidbody* body = other.attachedRigidbody();
    if (body == nullptr) return;
    const float speed = glm::length(body->velocity());
    // Written as a negated test so that a NaN momentum is refused too. At the default threshold of
    // 30, a mass of 2 needs a speed of 15.
    if (!(body->mass() * speed >= strikeMomentum)) return;
    // Counted before Explode, so handlers of Exploded already read a StrikeCount of 1.
    ++_strikes;
    Explode(body->position(), speed);
}

void FracturedModel::Explode(const Vector3& position, float force) {
    if (_exploded) return;
    // Set before any other work, so a handler of Exploded that calls Explode again returns at
    // once.
    _exploded = true;
    if (GameObject* zone = _strikeZone.Get()) {
        zone->SetActive(false);
        Destroy(*zone);
    }
    for (const Ref<GameObject>& handle : _chunks) {
        GameObject* chunk = handle.Get();
        if (chunk == nullptr) continue;
        Transform& placement = chunk->transform();
        placement.SetParent(nullptr, true);

        const MeshRenderer* look = chunk->GetComponent<MeshRenderer>();
        // A piece without a renderer gets a unit box as its basis.
        const Vector3 pieceSize = look != nullptr ? glm::abs(look->scale) : Math::ONE;
        chunk->AddComponent<BoxCollider>().SetSize(pieceSize * CHUNK_COLLIDER_SHRINK);
        auto& body = chunk->AddComponent<Rigidbody>();
        body.SetMass(chunkMass);

        const Vector3 away = placement.position() - position;
        const float distance = glm::length(away);
        // The inner normalisation makes the upward tilt independent of distance: a piece level
        // with the blast and a modifier of 0.5 gives (1, 0.5), about (0.89, 0.45) once normalised.
        Vector3 direction = Math::SafeNormalize(Math::SafeNormalize(away) + Math::UP * upwardsModifier);
        // The two parts can cancel, as for a piece straight below the blast with a modifier of 1;
        // it then flies straight up.
        if (Math::SqrMagnitude(direction) == 0.0f) direction = Math::UP;
        // The force acts as a speed, regardless of mass: 10 gives 10 at distance 0 and 5 at
        // distance 1. The added 1 prevents a division by zero.
        const float speed = force / (1.0f + distance);
        body.SetVelocity(direction * speed);
        // The axis is horizontal and at right angles to the flight, so pieces tumble forwards; one
        // flying straight up gets no spin.
        body.SetAngularVelocity(glm::cross(Math::UP, direction) * (speed * SPIN_PER_SPEED));
        if (chunkLifetime > 0.0f) Destroy(*chunk, chunkLifetime);
    }
    // Raised last, when the pieces are already detached and moving.
    Exploded.Invoke();
}

void FracturedModel::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    // Only settings are visited, not the pieces or the exploded state. The strings are the keys in
    // data files, so renaming one stops existing data from matching.
    visitor.Field("size", size);
    visitor.Field("columns", columns);
    visitor.Field("rows", rows);
    visitor.Field("layers", layers);
    visitor.Field("color", color);
    visitor.Field("chunkMass", chunkMass);
    visitor.Field("chunkLifetime", chunkLifetime);
    visitor.Field("upwardsModifier", upwardsModifier);
    visitor.Field("strikeMomentum", strikeMomentum);
    visitor.Field("strikeMargin", strikeMargin);
}

}  // namespace Platform

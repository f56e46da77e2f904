#pragma once
// Placement of a game object: local position, rotation and scale relative to its parent, and
// the hierarchy of parents and children.
//
// World placement is cached and recomputed lazily: setting a local value marks this transform
// and its subtree dirty, reading a world value recomputes only what is dirty. `changeStamp()`
// changes whenever a local value is set, and whenever the world placement may have changed
// through a parent since it was last read, so a system that mirrors transforms (physics,
// rendering) keeps the stamp it saw when it last read the placement and skips transforms whose
// stamp is the same.
//
// The transform owns its placement, its parent link, its list of children and the dirty flags;
// it changes them itself. `SetParent` is the way for everyone; the world, which links whole
// trees at once without the checks and hooks of a re-parent (adopting a batch, removing objects,
// respawning a pooled clone), uses the named steps of the "engine side" below.

#include <cstddef>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <span>
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"

namespace Platform {

class GameObject;

enum class Space { World, Self };

class Transform {
public:
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *_gameObject; }

    // --- World placement --------------------------------------------------------------------
    Vector3 position() const;
    void SetPosition(const Vector3& position);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& rotation);
    void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);
    // Euler angles in degrees, each in [0, 360).
    Vector3 eulerAngles() const;
    void SetEulerAngles(const Vector3& degrees);
    // Approximate world scale (exact without rotated, non-uniformly scaled parents).
    Vector3 lossyScale() const;
    Vector3 forward() const;
    Vector3 right() const;
    Vector3 up() const;
    // Turns the object so that its forward is `direction` (up stays as close to +y as it can).
    void SetForward(const Vector3& direction);

    // --- Local placement (relative to the parent) -------------------------------------------
    const Vector3& localPosition() const { return _localPosition; }
    void SetLocalPosition(const Vector3& position);
    const Quaternion& localRotation() const { return _localRotation; }
    void SetLocalRotation(const Quaternion& rotation);
    const Vector3& localScale() const { return _localScale; }
    void SetLocalScale(const Vector3& scale);
    Vector3 localEulerAngles() const;
    void SetLocalEulerAngles(const Vector3& degrees);

    // --- Moving ------------------------------------------------------------------------------
    void Translate(const Vector3& translation, Space relativeTo = Space::Self);
    void Rotate(const Vector3& eulerDegrees, Space relativeTo = Space::Self);
    void Rotate(const Vector3& axis, float degrees, Space relativeTo = Space::Self);
    // Points forward at `worldPoint`, up as close to `worldUp` as possible. Looking at its own
    // position leaves the rotation unchanged.
    void LookAt(const Vector3& worldPoint, const Vector3& worldUp = Math::UP);
    void LookAt(const Transform& target, const Vector3& worldUp = Math::UP);

    // --- Conversions -------------------------------------------------------------------------
    Vector3 TransformPoint(const Vector3& localPoint) const;
    Vector3 InverseTransformPoint(const Vector3& worldPoint) const;
    // Rotation only (no scale): for directions.
    Vector3 TransformDirection(const Vector3& localDirection) const;
    Vector3 InverseTransformDirection(const Vector3& worldDirection) const;
    // Rotation and scale (no translation): for offsets.
    Vector3 TransformVector(const Vector3& localVector) const;
    Vector3 InverseTransformVector(const Vector3& worldVector) const;
    const glm::mat4& localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;

    // --- Hierarchy ---------------------------------------------------------------------------
    Transform* parent() const { return _parent; }
    // Re-parents (nullptr: to the root of the scene). With `worldPositionStays` the world
    // placement is kept and the local values change; otherwise the local values are kept.
    // Throws std::invalid_argument when `parent` is this transform or one of its descendants,
    // or lives in a different world (for example a template).
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform& root();
    const Transform& root() const;
    std::size_t childCount() const { return _children.size(); }
    Transform& GetChild(std::size_t index) const { return *_children.at(index); }
    std::span<Transform* const> children() const { return _children; }
    // Descendant by a path of names relative to this transform ("Arm/Hand"), or nullptr.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;  // true for itself too
    std::size_t GetSiblingIndex() const;

    std::uint64_t changeStamp() const { return _changeStamp; }

    // --- Engine side -------------------------------------------------------------------------
    // A root of a tree being adopted goes under `parent`, local placement kept. No checks and no
    // hooks: the world runs those for the whole batch.
    void AdoptUnder(Transform& parent);
    // Out of its parent's children, local values kept (an object that is being removed).
    void DetachFromParent();
    // The transform of an object being freed lets go of its family: children that are not
    // being removed with it become roots.
    void ReleaseForRemoval();
    // Drops the parent link and the children without touching them (the whole world is going).
    void Unlink();
    // A parked pooled clone rebuilt by the world: first every member drops its children and
    // dirty state, then each is linked under its parent (nullptr for the root) with the given
    // local values, and at last the root is marked dirty.
    void ClearForRespawn();
    void RestoreForRespawn(Transform* parent, const Vector3& localPosition, const Quaternion& localRotation,
                           const Vector3& localScale);
    // The cached world placement of this transform and its subtree is stale.
    void MarkDirty();

private:
    // An object embeds its one transform: only the object makes and ends it.
    friend class GameObject;

    explicit Transform(GameObject& owner) : _gameObject(&owner) {}
    ~Transform() = default;

    void UpdateWorld() const;

    // What moving and reading a root touches comes first, together (see GameObject): the cached
    // world values after it are read only below a parent or for the matrix.
    GameObject* _gameObject;
    Transform* _parent = nullptr;
    Vector3 _localPosition{0.0f, 0.0f, 0.0f};
    Quaternion _localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 _localScale{1.0f, 1.0f, 1.0f};
    std::uint64_t _changeStamp = 0;
    mutable bool _dirty = false;
    // Every child is dirty (set when marking them, cleared when one of them is cleaned).
    mutable bool _childrenDirty = false;
    std::vector<Transform*> _children;

    mutable glm::mat4 _localToWorld{1.0f};
    mutable Quaternion _worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
    mutable Vector3 _lossyScale{1.0f, 1.0f, 1.0f};
};

}  // namespace Platform

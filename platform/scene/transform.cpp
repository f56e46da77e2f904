#include "platform/scene/transform.hpp"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <stdexcept>

#include "platform/scene/game_object.hpp"

namespace Platform {

namespace {

std::uint64_t nextChangeStamp = 0;

float SafeDivide(float a, float b) { return b == 0.0f ? 0.0f : a / b; }

}  // namespace

// Invariant: a dirty transform has only dirty descendants (a clean one has clean ancestors,
// since computing a world placement computes the parent's first). Marking can therefore stop
// at the first dirty transform, and that transform's stamp is still unseen by anyone who last
// synchronised with it (synchronising reads the world placement, which cleans it).
void Transform::MarkDirty() {
    // Every change gets a new stamp, whether or not the cached world placement was read since:
    // a root answers placement reads from its local values without cleaning itself.
    _changeStamp = ++nextChangeStamp;
    if (_dirty) return;
    _dirty = true;
    // Children that nobody has read since they were last marked are still dirty: moving an
    // actor every frame then touches only its own transform, not each child's.
    if (_childrenDirty) return;
    for (Transform* child : _children) child->MarkDirty();
    _childrenDirty = true;
}

void Transform::UpdateWorld() const {
    if (!_dirty) return;
    // Translation * rotation * scale, composed directly: the rotation's columns scaled, the
    // position beside them (the same values as the three matrix products, for a fraction of
    // the work; every moved transform pays for this).
    const glm::mat3 turn = glm::mat3_cast(_localRotation);
    glm::mat4 local(1.0f);
    for (int column = 0; column < 3; ++column)
        local[column] = glm::vec4(turn[column] * _localScale[column], 0.0f);
    local[3] = glm::vec4(_localPosition, 1.0f);
    if (_parent != nullptr) {
        _parent->UpdateWorld();
        _localToWorld = _parent->_localToWorld * local;
        _worldRotation = glm::normalize(_parent->_worldRotation * _localRotation);
        _lossyScale = _parent->_lossyScale * _localScale;
    } else {
        _localToWorld = local;
        _worldRotation = _localRotation;
        _lossyScale = _localScale;
    }
    _dirty = false;
    if (_parent != nullptr) _parent->_childrenDirty = false;
}

// A root's world placement is its local one (the very values UpdateWorld would cache), so
// reading it needs no recomputation: an actor moved, turned and read several times a frame
// builds its matrix only when something asks for the matrix or for a child.
Vector3 Transform::position() const {
    if (_parent == nullptr) return _localPosition;
    UpdateWorld();
    return Vector3(_localToWorld[3]);
}

void Transform::SetPosition(const Vector3& position) {
    SetLocalPosition(_parent != nullptr ? _parent->InverseTransformPoint(position) : position);
}

Quaternion Transform::rotation() const {
    if (_parent == nullptr) return _localRotation;
    UpdateWorld();
    return _worldRotation;
}

void Transform::SetRotation(const Quaternion& rotation) {
    SetLocalRotation(_parent != nullptr ? glm::inverse(_parent->rotation()) * rotation : rotation);
}

void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

Vector3 Transform::eulerAngles() const { return Math::EulerAngles(rotation()); }
void Transform::SetEulerAngles(const Vector3& degrees) { SetRotation(Math::Euler(degrees)); }

Vector3 Transform::lossyScale() const {
    if (_parent == nullptr) return _localScale;
    UpdateWorld();
    return _lossyScale;
}

Vector3 Transform::forward() const { return rotation() * Math::FORWARD; }
Vector3 Transform::right() const { return rotation() * Math::RIGHT; }
Vector3 Transform::up() const { return rotation() * Math::UP; }
void Transform::SetForward(const Vector3& direction) { SetRotation(Math::LookRotation(direction)); }

void Transform::SetLocalPosition(const Vector3& position) {
    _localPosition = position;
    MarkDirty();
}

void Transform::SetLocalRotation(const Quaternion& rotation) {
    _localRotation = glm::normalize(rotation);
    MarkDirty();
}

void Transform::SetLocalScale(const Vector3& scale) {
    _localScale = scale;
    MarkDirty();
}

Vector3 Transform::localEulerAngles() const { return Math::EulerAngles(_localRotation); }
void Transform::SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(Math::Euler(degrees)); }

void Transform::Translate(const Vector3& translation, Space relativeTo) {
    if (relativeTo == Space::Self) {
        SetPosition(position() + TransformDirection(translation));
    } else {
        SetPosition(position() + translation);
    }
}

void Transform::Rotate(const Vector3& eulerDegrees, Space relativeTo) {
    const Quaternion turn = Math::Euler(eulerDegrees);
    if (relativeTo == Space::Self) {
        SetLocalRotation(_localRotation * turn);
    } else {
        SetRotation(turn * rotation());
    }
}

void Transform::Rotate(const Vector3& axis, float degrees, Space relativeTo) {
    const Quaternion turn = Math::AngleAxis(degrees, axis);
    if (relativeTo == Space::Self) {
        SetLocalRotation(_localRotation * turn);
    } else {
        SetRotation(turn * rotation());
    }
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& worldUp) {
    const Vector3 direction = worldPoint - position();
    if (Math::SqrMagnitude(direction) < Math::EPSILON * Math::EPSILON) return;
    SetRotation(Math::LookRotation(direction, worldUp));
}

void Transform::LookAt(const Transform& target, const Vector3& worldUp) {
    LookAt(target.position(), worldUp);
}

Vector3 Transform::TransformPoint(const Vector3& localPoint) const {
    return Vector3(localToWorldMatrix() * glm::vec4(localPoint, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& worldPoint) const {
    return Vector3(worldToLocalMatrix() * glm::vec4(worldPoint, 1.0f));
}

Vector3 Transform::TransformDirection(const Vector3& localDirection) const {
    return rotation() * localDirection;
}

Vector3 Transform::InverseTransformDirection(const Vector3& worldDirection) const {
    return glm::inverse(rotation()) * worldDirection;
}

Vector3 Transform::TransformVector(const Vector3& localVector) const {
    return glm::mat3(localToWorldMatrix()) * localVector;
}

Vector3 Transform::InverseTransformVector(const Vector3& worldVector) const {
    return glm::inverse(glm::mat3(localToWorldMatrix())) * worldVector;
}

const glm::mat4& Transform::localToWorldMatrix() const {
    UpdateWorld();
    return _localToWorld;
}

glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

void Transform::DetachFromParent() {
    if (_parent == nullptr) return;
    auto& siblings = _parent->_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    _parent = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == _parent) return;
    if (parent != nullptr) {
        if (parent->IsChildOf(*this)) {
            throw std::invalid_argument("SetParent: \"" + _gameObject->name() +
                                        "\" cannot become a child of itself or of its descendant \"" +
                                        parent->gameObject().name() + "\"");
        }
        if (parent->_gameObject->world() != _gameObject->world()) {
            throw std::invalid_argument("SetParent: \"" + _gameObject->name() + "\" and \"" +
                                        parent->gameObject().name() +
                                        "\" belong to different worlds (a template and a scene?)");
        }
    }

    // The world placement is read only when it is to be kept (building a tree keeps local values).
    Vector3 worldPosition{};
    Quaternion worldRotation{};
    Vector3 worldScale{};
    if (worldPositionStays) {
        worldPosition = position();
        worldRotation = rotation();
        worldScale = lossyScale();
    }
    const bool wasKept = root().gameObject().kept();

    DetachFromParent();
    if (parent != nullptr) {
        _parent = parent;
        parent->_children.push_back(this);
    }

    if (worldPositionStays) {
        if (parent != nullptr) {
            const Vector3 parentScale = parent->lossyScale();
            _localPosition = parent->InverseTransformPoint(worldPosition);
            _localRotation = glm::normalize(glm::inverse(parent->rotation()) * worldRotation);
            _localScale = {SafeDivide(worldScale.x, parentScale.x), SafeDivide(worldScale.y, parentScale.y),
                           SafeDivide(worldScale.z, parentScale.z)};
        } else {
            _localPosition = worldPosition;
            _localRotation = worldRotation;
            _localScale = worldScale;
        }
    }
    // The subtree's world placement changed (or must be recomputed against the new parent).
    _dirty = false;
    MarkDirty();

    _gameObject->OnReparented(wasKept);
}

void Transform::AdoptUnder(Transform& parent) {
    _parent = &parent;
    parent._children.push_back(this);
    MarkDirty();
}

// Children that survive become roots as they are (their list entry goes with this one).
void Transform::ReleaseForRemoval() {
    for (Transform* child : _children) {
        if (!child->gameObject().IsDestroyPending()) {
            child->_parent = nullptr;
            child->MarkDirty();
        }
    }
    Unlink();
}

void Transform::Unlink() {
    _parent = nullptr;
    _children.clear();
}

void Transform::ClearForRespawn() {
    _children.clear();
    _dirty = false;
    _childrenDirty = false;
}

void Transform::RestoreForRespawn(Transform* parent, const Vector3& localPosition,
                                  const Quaternion& localRotation, const Vector3& localScale) {
    _parent = parent;
    if (parent != nullptr) parent->_children.push_back(this);
    _localPosition = localPosition;
    _localRotation = localRotation;
    _localScale = localScale;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->_parent != nullptr) t = t->_parent;
    return *t;
}

const Transform& Transform::root() const {
    const Transform* t = this;
    while (t->_parent != nullptr) t = t->_parent;
    return *t;
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (const Transform* child : current->_children) {
            if (child->_gameObject->name() == name) {
                next = child;
                break;
            }
        }
        if (next == nullptr) return nullptr;
        current = next;
    }
    return const_cast<Transform*>(current);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t != nullptr; t = t->_parent) {
        if (t == &ancestor) return true;
    }
    return false;
}

std::size_t Transform::GetSiblingIndex() const {
    if (_parent == nullptr) return 0;
    const auto& siblings = _parent->_children;
    return static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

}  // namespace Platform

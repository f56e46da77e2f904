#pragma once
// `Ref<T>`: a weak handle to a game object, a component (of a class or an interface type) or a
// settings asset.
//
// A handle reads as none (`operator bool` false, `Get()` nullptr, `== nullptr`) once its target
// has been destroyed, which for scene objects is at the end of the frame in which `Destroy` was
// called. Copying and testing a handle is a couple of plain loads: no allocation, no atomics.
// Two handles compare equal when they point to the same live target, or both to none.
//
// Main thread only. `operator->` and `operator*` must only be used on a handle known to be
// alive (test it first); they do not check.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/scene/object.hpp"

namespace Platform {

template <typename T>
class Ref {
    static_assert(std::is_class_v<T>, "Ref<T> needs a class type");

public:
    using element_type = T;

    Ref() = default;
    Ref(std::nullptr_t) {}               // NOLINT(google-explicit-constructor): reads like a pointer
    Ref(T* target) { Assign(target); }   // NOLINT(google-explicit-constructor)
    Ref(T& target) { Assign(&target); }  // NOLINT(google-explicit-constructor)

    template <typename U>
    requires(!std::is_same_v<U, T> && std::is_convertible_v<U*, T*>)
        Ref(const Ref<U>& other)  // NOLINT(google-explicit-constructor)
        : _target(other._target), _slot(other._slot), _generation(other._generation) {}

    bool IsAlive() const { return _target != nullptr && Detail::objectGenerations[_slot] == _generation; }
    explicit operator bool() const { return IsAlive(); }
    T* Get() const { return IsAlive() ? _target : nullptr; }
    T* operator->() const { return _target; }
    T& operator*() const { return *_target; }

    void Reset() { *this = Ref{}; }

    // The target as another type (dynamic_cast), or none.
    template <typename U>
    Ref<U> As() const {
        T* live = Get();
        return live ? Ref<U>(dynamic_cast<U*>(live)) : Ref<U>();
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return !a.IsAlive(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    // Handles of other target types, for converting constructors and `As`.
    template <typename U>
    friend class Ref;

    void Assign(T* target) {
        if (target == nullptr) return;
        const Object* object = nullptr;
        if constexpr (std::is_base_of_v<Object, T>) {
            object = target;
        } else {
            static_assert(std::is_polymorphic_v<T>,
                          "Ref<T> to an interface needs a polymorphic interface type");
            object = dynamic_cast<const Object*>(target);
        }
        if (object == nullptr) return;  // not an engine object: nothing can track it
        _target = target;
        _slot = object->_slot;
        _generation = object->_generation;
    }

    T* _target = nullptr;
    std::uint32_t _slot = 0;
    std::uint32_t _generation = 0;
};

}  // namespace Platform

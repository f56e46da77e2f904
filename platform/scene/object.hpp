#pragma once
// Base of everything a weak handle (`Ref<T>`) can point to: game objects, components and
// settings assets.
//
// Every live object owns a slot in one process-wide table; the slot's generation changes when
// the object is destroyed, which is how handles learn that their target is gone without any
// reference counting. Objects are neither copyable nor movable: their address is their identity.

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace Platform {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Unique among live objects; never reused while a handle could still compare equal to it.
    std::uint64_t GetInstanceID() const { return (static_cast<std::uint64_t>(_generation) << 32) | _slot; }

    // Objects of one size share runs of memory, laid out in creation order. A frame walks the
    // thousands of components of one type in that order; scattered through the heap between
    // their objects' other parts, each would cost a cache miss and a page-table walk of its own.
    // Main thread only, like the slot table.
    static void* operator new(std::size_t size);
    static void operator delete(void* memory, std::size_t size) noexcept;
    static void* operator new(std::size_t size, std::align_val_t alignment) {
        return ::operator new(size, alignment);
    }
    static void operator delete(void* memory, std::size_t size, std::align_val_t alignment) noexcept {
        ::operator delete(memory, size, alignment);
    }

private:
    // A handle and the object it guards: the handle copies the slot and generation, nobody else
    // reads them.
    template <typename T>
    friend class Ref;

    std::uint32_t _slot;
    std::uint32_t _generation;
};

namespace Detail {
// Generation of every slot; slot i holds a live object exactly when its generation matches.
// Main thread only.
inline std::vector<std::uint32_t> objectGenerations;
}  // namespace Detail

}  // namespace Platform

#pragma once
// The one way code runs every frame: each frame phase keeps an ordered list of hook entries and
// runs it with `Run`. The world's component Update and LateUpdate, the engine systems'
// FixedStep, Render and OnFrameEnd, and the framework services' tick are each such a list; each
// kind keeps its own name for the hook the entry calls.
//
// One order: entries run in the order they were added (their keys rise: the world's
// registration serial, the engine's system order, the services' registration order).
// One idle rule: an entry that has nothing to do is marked idle, and the loop passes it over on
// that mark alone, without reading what it points to. A mark changed during a run takes effect
// at once: an entry not reached yet is seen in its new state in that run, one already passed
// in the next.
// Entries added during a run are reached in that run; entries taken out during a run keep the
// loop's place (the entry it is at is never one of them). Adding, marking and running allocate
// nothing once the list has room.

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Platform {

namespace Detail {

// Removes the entries at `positions` (ascending, no repeats), keeping the others in order: one
// move per survivor behind the first removed entry, and no look at what the entries point to.
template <typename T>
void EraseAt(std::vector<T>& list, std::span<const std::size_t> positions) {
    if (positions.empty()) return;
    auto write = list.begin() + static_cast<std::ptrdiff_t>(positions.front());
    for (std::size_t k = 0; k < positions.size(); ++k) {
        const auto from = list.begin() + static_cast<std::ptrdiff_t>(positions[k] + 1);
        const auto to = k + 1 < positions.size()
                            ? list.begin() + static_cast<std::ptrdiff_t>(positions[k + 1])
                            : list.end();
        write = std::move(from, to, write);
    }
    list.erase(write, list.end());
}

}  // namespace Detail

template <typename Target>
class FrameHooks {
public:
    static constexpr std::size_t NOT_LISTED = static_cast<std::size_t>(-1);

    // Appends an entry; `key` is larger than that of every entry listed.
    void Add(Target* target, std::uint64_t key, bool idle = false) {
        assert(_keys.empty() || key > _keys.back());
        _entries.push_back(Entry::Of(target, idle));
        _keys.push_back(key);
    }
    // Where the entry of `target` with `key` is, or NOT_LISTED. Reads the entries only.
    std::size_t Find(const Target* target, std::uint64_t key) const {
        const auto it = std::lower_bound(_keys.begin(), _keys.end(), key);
        if (it == _keys.end() || *it != key) return NOT_LISTED;
        const auto at = static_cast<std::size_t>(it - _keys.begin());
        return _entries[at].target() == target ? at : NOT_LISTED;
    }
    void SetIdle(std::size_t at, bool idle) { _entries[at] = Entry::Of(_entries[at].target(), idle); }
    // Points the entry at `at` to another target (one built after its place was taken).
    void SetTarget(std::size_t at, Target* target) { _entries[at] = Entry::Of(target, _entries[at].idle()); }
    // Takes out the entries at `positions` (ascending, no repeats).
    void EraseAt(std::span<const std::size_t> positions) {
        if (positions.empty()) return;
        if (_running) {
            // The loop's place moves down with the entries taken out before it.
            _at -= static_cast<std::size_t>(std::lower_bound(positions.begin(), positions.end(), _at) -
                                            positions.begin());
        }
        Detail::EraseAt(_entries, positions);
        Detail::EraseAt(_keys, positions);
    }
    void Clear() {
        _entries.clear();
        _keys.clear();
    }
    void Reserve(std::size_t count) {
        _entries.reserve(count);
        _keys.reserve(count);
    }

    std::size_t size() const { return _entries.size(); }
    Target* target(std::size_t at) const { return _entries[at].target(); }
    bool idle(std::size_t at) const { return _entries[at].idle(); }

    // Calls `call(Target&)` for every entry not idle, in order. Not while a run of this list is
    // under way. The loop's place is a member: a hook may add or take out entries.
    template <typename Call>
    void Run(Call call) {
        assert(!_running);
        struct RunScope {
            bool& running;
            explicit RunScope(bool& flag) : running(flag) { running = true; }
            ~RunScope() { running = false; }
        } scope(_running);
        for (_at = 0; _at < _entries.size(); ++_at) {
            const Entry entry = _entries[_at];
            if (entry.idle()) continue;
            call(*entry.target());
        }
    }

private:
    // The target's address with the idle mark in its lowest bit: eight bytes, so that the walk
    // over thousands of idle entries stays cheap next to the hooks that do run. The keys, which
    // only `Find` reads, are kept apart in the same order.
    class Entry {
    public:
        static Entry Of(Target* target, bool idle) {
            return Entry(reinterpret_cast<std::uintptr_t>(target) | static_cast<std::uintptr_t>(idle));
        }
        Target* target() const { return reinterpret_cast<Target*>(_bits & ~IDLE); }
        bool idle() const { return (_bits & IDLE) != 0; }

    private:
        static constexpr std::uintptr_t IDLE = 1;
        explicit Entry(std::uintptr_t bits) : _bits(bits) {}
        std::uintptr_t _bits;
    };
    static_assert(alignof(Target) > 1, "the idle mark takes the address's lowest bit");

    std::vector<Entry> _entries;
    std::vector<std::uint64_t> _keys;
    std::size_t _at = 0;
    bool _running = false;
};

}  // namespace Platform

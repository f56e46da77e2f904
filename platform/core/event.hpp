#pragma once
// Multicast event: a list of handlers called synchronously, in the order they were added.
//
// Contract:
// - `Add` returns a token; `Remove(token)` takes that handler out (false if it was not there).
// - Adding or removing handlers from inside a handler is safe. A handler removed during an
//   invocation is not called later in that invocation; a handler added during an invocation is
//   first called by the next invocation.
// - An exception thrown by a handler propagates out of `Invoke`; later handlers are not called.
// - The event must outlive its invocation (a handler must not destroy the event it is called by).
// - Main thread only, like all game state.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Platform {

// Identifies one added handler. A default token refers to nothing.
struct EventToken {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(const EventToken&, const EventToken&) = default;
};

template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    Event(Event&&) noexcept = default;
    Event& operator=(Event&&) noexcept = default;

    EventToken Add(Handler handler) {
        const EventToken token{_nextId++};
        if (_invoking > 0) {
            _pending.push_back({token.id, std::move(handler)});
        } else {
            _entries.push_back({token.id, std::move(handler)});
        }
        return token;
    }

    bool Remove(EventToken token) {
        if (!token) return false;
        auto matches = [&](const Entry& e) { return e.id == token.id; };
        if (auto it = std::find_if(_entries.begin(), _entries.end(), matches); it != _entries.end()) {
            if (_invoking > 0) {
                it->id = 0;  // skipped by running invocations, erased when they end
                _needsCompaction = true;
            } else {
                _entries.erase(it);
            }
            return true;
        }
        if (auto it = std::find_if(_pending.begin(), _pending.end(), matches); it != _pending.end()) {
            _pending.erase(it);
            return true;
        }
        return false;
    }

    void Invoke(Args... args) {
        ++_invoking;
        struct Guard {
            Event& event;
            ~Guard() { event.EndInvoke(); }
        } guard{*this};
        // Entries are never moved while an invocation runs (additions wait in `_pending`), so
        // the handler being called stays where it is even if it adds or removes handlers.
        const std::size_t count = _entries.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (_entries[i].id != 0) _entries[i].handler(args...);
        }
    }

    void operator()(Args... args) { Invoke(std::forward<Args>(args)...); }

    // Removes every handler (safe during an invocation: none of them is called afterwards).
    void Clear() {
        _pending.clear();
        if (_invoking > 0) {
            for (auto& e : _entries) e.id = 0;
            _needsCompaction = true;
        } else {
            _entries.clear();
        }
    }

    std::size_t Count() const {
        std::size_t live = _pending.size();
        for (const auto& e : _entries) live += e.id != 0 ? 1u : 0u;
        return live;
    }
    bool Empty() const { return Count() == 0; }

private:
    struct Entry {
        std::uint64_t id;
        Handler handler;
    };

    void EndInvoke() {
        if (--_invoking > 0) return;
        if (_needsCompaction) {
            std::erase_if(_entries, [](const Entry& e) { return e.id == 0; });
            _needsCompaction = false;
        }
        if (!_pending.empty()) {
            for (auto& e : _pending) _entries.push_back(std::move(e));
            _pending.clear();
        }
    }

    std::vector<Entry> _entries;
    std::vector<Entry> _pending;
    std::uint64_t _nextId = 1;
    int _invoking = 0;
    bool _needsCompaction = false;
};

}  // namespace Platform

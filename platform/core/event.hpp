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
        const EventToken token{nextId_++};
        if (invoking_ > 0) {
            pending_.push_back({token.id, std::move(handler)});
        } else {
            entries_.push_back({token.id, std::move(handler)});
        }
        return token;
    }

    bool Remove(EventToken token) {
        if (!token) return false;
        auto matches = [&](const Entry& e) { return e.id == token.id; };
        if (auto it = std::find_if(entries_.begin(), entries_.end(), matches); it != entries_.end()) {
            if (invoking_ > 0) {
                it->id = 0;  // skipped by running invocations, erased when they end
                needsCompaction_ = true;
            } else {
                entries_.erase(it);
            }
            return true;
        }
        if (auto it = std::find_if(pending_.begin(), pending_.end(), matches); it != pending_.end()) {
            pending_.erase(it);
            return true;
        }
        return false;
    }

    void Invoke(Args... args) {
        ++invoking_;
        struct Guard {
            Event& event;
            ~Guard() { event.EndInvoke(); }
        } guard{*this};
        // Entries are never moved while an invocation runs (additions wait in `pending_`), so
        // the handler being called stays where it is even if it adds or removes handlers.
        const std::size_t count = entries_.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (entries_[i].id != 0) entries_[i].handler(args...);
        }
    }

    void operator()(Args... args) { Invoke(std::forward<Args>(args)...); }

    // Removes every handler (safe during an invocation: none of them is called afterwards).
    void Clear() {
        pending_.clear();
        if (invoking_ > 0) {
            for (auto& e : entries_) e.id = 0;
            needsCompaction_ = true;
        } else {
            entries_.clear();
        }
    }

    std::size_t Count() const {
        std::size_t live = pending_.size();
        for (const auto& e : entries_) live += e.id != 0 ? 1u : 0u;
        return live;
    }
    bool Empty() const { return Count() == 0; }

private:
    struct Entry {
        std::uint64_t id;
        Handler handler;
    };

    void EndInvoke() {
        if (--invoking_ > 0) return;
        if (needsCompaction_) {
            std::erase_if(entries_, [](const Entry& e) { return e.id == 0; });
            needsCompaction_ = false;
        }
        if (!pending_.empty()) {
            for (auto& e : pending_) entries_.push_back(std::move(e));
            pending_.clear();
        }
    }

    std::vector<Entry> entries_;
    std::vector<Entry> pending_;
    std::uint64_t nextId_ = 1;
    int invoking_ = 0;
    bool needsCompaction_ = false;
};

}  // namespace Platform

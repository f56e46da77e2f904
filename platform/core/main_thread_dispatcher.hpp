#pragma once
// Hands work from any thread to the main thread.
//
// `Post` may be called from any thread. The frame loop calls `Drain` once per frame on the main
// thread, before the frame's updates; posted actions run there in the order they were posted.
// An action posted while `Drain` runs waits for the next frame. An exception escaping an action
// is logged to stderr and does not stop the others.

#include <cstddef>
#include <functional>

namespace Platform {

class MainThreadDispatcher {
public:
    static void Post(std::function<void()> action);
    // Runs every action posted so far; returns how many ran. Main thread only.
    static std::size_t Drain();
    // Drops every queued action without running it (engine shutdown, tests).
    static void Clear();
    static std::size_t PendingCount();
};

}  // namespace Platform

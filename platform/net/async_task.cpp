#include "platform/net/async_task.hpp"

#include <thread>

namespace Platform::Detail {

// A detached thread per task: tasks here are rare (a network query a minute) and may block in
// system calls that cannot be interrupted, so a joined pool would stall app exit for them.
bool StartBackgroundThread(std::function<void()> work) noexcept {
    try {
        std::thread(std::move(work)).detach();
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace Platform::Detail

#include "platform/net/async_task.hpp"

namespace Platform::Detail {

// The page has no threads: the work runs at once, on the calling thread. Its continuations still
// run where their executor puts them (the frame loop, for the main-thread dispatcher). The only
// such work, the time query, fails at once in a browser (no UDP), so nothing blocks the page.
bool StartBackgroundThread(std::function<void()> work) noexcept {
    try {
        work();
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace Platform::Detail

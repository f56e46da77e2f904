// The page has no threads: a task's work runs at once, on the calling thread, with a token that
// is never stopped. Its continuations still run where their executor puts them (the frame loop,
// for the main-thread dispatcher). The only such work, the time query, fails at once in a browser
// (no UDP), so nothing blocks the page, and nothing is left running for a cancel to wait on.
#include "platform/net/task_group.hpp"

namespace Platform {

struct TaskGroup::Impl {};

TaskGroup::TaskGroup() : _impl(std::make_unique<Impl>()) {}

TaskGroup::~TaskGroup() = default;

bool TaskGroup::Start(std::function<void(std::stop_token)> body) {
    try {
        body(std::stop_token{});
        return true;
    } catch (...) {
        return false;
    }
}

void TaskGroup::CancelAndJoin() {}

std::size_t TaskGroup::Running() const { return 0; }

}  // namespace Platform

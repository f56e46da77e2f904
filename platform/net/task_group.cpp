#include "platform/net/task_group.hpp"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace Platform {

struct TaskGroup::Impl {
    struct Worker {
        std::jthread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };

    mutable std::mutex mutex;
    std::vector<Worker> workers;
    int cancelling = 0;  // CancelAndJoin calls under way; no task starts meanwhile
};

TaskGroup::TaskGroup() : _impl(std::make_unique<Impl>()) {}

TaskGroup::~TaskGroup() { CancelAndJoin(); }

bool TaskGroup::Start(std::function<void(std::stop_token)> body) {
    // Workers whose work has ended, joined (on leaving, outside the lock) before the new one
    // is counted: joining them only waits for their threads to return.
    std::vector<Impl::Worker> finished;
    {
        std::lock_guard lock(_impl->mutex);
        if (_impl->cancelling > 0) return false;
        std::vector<Impl::Worker>& workers = _impl->workers;
        const auto done =
            std::stable_partition(workers.begin(), workers.end(),
                                  [](const Impl::Worker& worker) { return !worker.finished->load(); });
        std::move(done, workers.end(), std::back_inserter(finished));
        workers.erase(done, workers.end());

        auto flag = std::make_shared<std::atomic<bool>>(false);
        try {
            workers.push_back(Impl::Worker{
                std::jthread([body = std::move(body), flag](std::stop_token stop) mutable {
                    body(stop);
                    body = nullptr;  // what the work captured goes before the thread counts as finished
                    flag->store(true);
                }),
                flag});
        } catch (...) {
            return false;
        }
    }
    return true;
}

void TaskGroup::CancelAndJoin() {
    std::vector<Impl::Worker> workers;
    {
        std::lock_guard lock(_impl->mutex);
        ++_impl->cancelling;
        workers.swap(_impl->workers);
    }
    for (Impl::Worker& worker : workers) worker.thread.request_stop();
    for (Impl::Worker& worker : workers) {
        if (worker.thread.joinable()) worker.thread.join();
    }
    std::lock_guard lock(_impl->mutex);
    --_impl->cancelling;
}

std::size_t TaskGroup::Running() const {
    std::lock_guard lock(_impl->mutex);
    const std::vector<Impl::Worker>& workers = _impl->workers;
    return static_cast<std::size_t>(std::count_if(
        workers.begin(), workers.end(), [](const Impl::Worker& worker) { return !worker.finished->load(); }));
}

}  // namespace Platform

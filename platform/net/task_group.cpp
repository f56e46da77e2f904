#include "platform/net/task_group.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

namespace Platform {

bool TaskGroup::Start(std::function<void(std::stop_token)> body) {
    // Workers whose work has ended, joined (on leaving, outside the lock) before the new one
    // is counted: joining them only waits for their threads to return.
    std::vector<Worker> finished;
    {
        std::lock_guard lock(mutex_);
        if (cancelling_ > 0) return false;
        const auto done = std::stable_partition(workers_.begin(), workers_.end(),
                                                [](const Worker& worker) { return !worker.finished->load(); });
        std::move(done, workers_.end(), std::back_inserter(finished));
        workers_.erase(done, workers_.end());

        auto flag = std::make_shared<std::atomic<bool>>(false);
        try {
            workers_.push_back(Worker {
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
    std::vector<Worker> workers;
    {
        std::lock_guard lock(mutex_);
        ++cancelling_;
        workers.swap(workers_);
    }
    for (Worker& worker : workers) worker.thread.request_stop();
    for (Worker& worker : workers) {
        if (worker.thread.joinable()) worker.thread.join();
    }
    std::lock_guard lock(mutex_);
    --cancelling_;
}

std::size_t TaskGroup::Running() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(workers_.begin(), workers_.end(),
                                                  [](const Worker& worker) { return !worker.finished->load(); }));
}

} // namespace Platform

/*
 * Records analytics reports as JSON lines in a local file, and accepts them only once
 * initialisation has completed. Initialize() queues the callback and posts Complete() to the
 * main-thread dispatcher; Complete() sets the flag and runs whatever is waiting. ActivateApp() and
 * LogAppEvent() build a line and pass it to AppendLine(), which stamps the times and writes it.
 * All of them share one state object, which Reset() returns to its start.
 */
#include "platform/analytics/analytics_sdk.hpp"

#include <cmath>
#include <exception>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/clock/device_clock.hpp"
#include "platform/codec/json.hpp"
#include "platform/core/app_paths.hpp"
#include "platform/core/main_thread_dispatcher.hpp"
#include "platform/core/run_state.hpp"
#include "platform/core/time.hpp"
#include "platform/system/log.hpp"

namespace Platform {

namespace {

struct SdkState {
    bool initialized = false;
    // Bumped by Reset so that completions posted before it are ignored.
    std::uint64_t generation = 0;
    // Shared by all pending completions: after two Initialize() calls in a row, the first
    // completion runs both callbacks and the second finds the list empty.
    std::vector<std::function<void()>> waiting;
    bool writeFailureReported = false;
};

SdkState& State() {
    static SdkState state;
    return state;
}

void Complete(std::uint64_t generation) {
    SdkState& state = State();
    // A completion posted at generation 0 does nothing once Reset() has moved the state to 1.
    if (generation != state.generation) return;
    state.initialized = true;
    std::vector<std::function<void()>> callbacks;
    // Taken out of the state before the loop, because a callback may call Initialize() and grow
    // the list; what it adds waits for the next completion.
    callbacks.swap(state.waiting);
    for (auto& callback : callbacks) {
        try {
            callback();
        } catch (const std::exception& error) {
            Log::WriteException(error);
        }
    }
}

// Appends one line; reports the first failure of a run on the platform log.
bool AppendLine(OrderedJson line) {
    line["time"] = DeviceClock::UtcNow().ToIsoString();
    line["appTime"] = Time::unscaledTimeAsDouble();
    const std::filesystem::path file = AnalyticsSdk::EventsFile();
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    std::ofstream out(file, std::ios::app | std::ios::binary);
    if (out) {
        out << ToCompactJson(line) << '\n';
        // Flushed so that a failed write shows in the stream state before it is tested below.
        out.flush();
    }
    if (out) return true;
    SdkState& state = State();
    if (!state.writeFailureReported) {
        state.writeFailureReported = true;
        Log::Write(LogKind::Error, AnalyticsSdk::LOG_TAG,
                   "cannot write analytics events to " + file.string());
    }
    return false;
}

OrderedJson ToJson(const AnalyticsValue& value) {
    return std::visit([](const auto& v) { return OrderedJson(v); }, value);
}

// JSON has no form for NaN or infinity. Integers and text pass.
bool IsFinite(const AnalyticsValue& value) {
    const double* number = std::get_if<double>(&value);
    return number == nullptr || std::isfinite(*number);
}

}  // namespace

bool AnalyticsSdk::IsInitialized() { return State().initialized; }

void AnalyticsSdk::Initialize(std::function<void()> onComplete) {
    SdkState& state = State();
    if (onComplete) state.waiting.push_back(std::move(onComplete));
    // Posted even when already initialised, which keeps callbacks from running inside this call.
    MainThreadDispatcher::Post([generation = state.generation] { Complete(generation); });
}

bool AnalyticsSdk::ActivateApp() {
    if (!IsInitialized()) return false;
    OrderedJson line;
    line["type"] = "activation";
    return AppendLine(std::move(line));
}

bool AnalyticsSdk::LogAppEvent(std::string_view eventName, std::optional<double> valueToSum,
                               const AnalyticsParameters& parameters) {
    if (!IsInitialized() || eventName.empty()) return false;
    if (valueToSum && !std::isfinite(*valueToSum)) return false;
    OrderedJson line;
    line["type"] = "event";
    line["name"] = eventName;
    if (valueToSum) line["valueToSum"] = *valueToSum;
    OrderedJson params = OrderedJson::object();
    for (const auto& [key, value] : parameters) {
        // Leaving halfway writes nothing, since the line is appended only after every parameter
        // has passed.
        if (!IsFinite(value)) return false;
        params[key] = ToJson(value);
    }
    line["parameters"] = std::move(params);
    return AppendLine(std::move(line));
}

std::filesystem::path AnalyticsSdk::EventsFile() { return AppPaths::DataDirectory() / EVENTS_FILE_NAME; }

void AnalyticsSdk::Reset() {
    SdkState& state = State();
    state.initialized = false;
    ++state.generation;
    state.waiting.clear();
    state.writeFailureReported = false;
}

namespace {
const RunState::Reset RESET_SDK{&AnalyticsSdk::Reset};
}  // namespace

}  // namespace Platform

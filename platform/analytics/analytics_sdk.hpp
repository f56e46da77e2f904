#pragma once
// The app-events analytics SDK, as the app sees it: initialise, report app activation, log
// events with parameters.
//
// This build delivers nowhere: every accepted event or activation is appended as one JSON line
// to `EventsFile()` (`AppPaths::DataDirectory()/analytics_events.jsonl`), for example
//   {"type":"event","name":"firstTimeMinutes","parameters":{"minute":1},
//    "time":"2025-03-30T01:59:59.1234567Z","appTime":60.016666666666666}
//   {"type":"activation","time":"...","appTime":0.0}
// with members in that order: "valueToSum" follows "name" when given; "parameters" by key;
// "time" is the device's UTC time (ISO 8601) and "appTime" the unscaled app time in seconds.
//
// Initialisation is asynchronous like the real thing: `Initialize` returns at once and the SDK
// becomes initialised on a later frame, when the engine drains the main-thread dispatcher.
// Until then every report fails (returns false) and nothing is written.
//
// Main thread only; completion callbacks run on the main thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace Platform {

// A parameter value: integer, floating-point number or text.
using AnalyticsValue = std::variant<std::int32_t, double, std::string>;
using AnalyticsParameters = std::map<std::string, AnalyticsValue, std::less<>>;

class AnalyticsSdk {
public:
    static constexpr std::string_view EVENTS_FILE_NAME = "analytics_events.jsonl";
    static constexpr std::string_view LOG_TAG = "Analytics";

    static bool IsInitialized();

    // Starts initialisation (again, if an earlier start was lost). `onComplete`, when given,
    // runs once the SDK is initialised: on a later frame, never inside this call, also when the
    // SDK is initialised already. Callbacks run in the order they were given; an error one of
    // them raises is written to the platform log and does not stop the others.
    static void Initialize(std::function<void()> onComplete = {});

    // Reports that the app became active. False (nothing written) before initialisation or
    // when the line cannot be written.
    static bool ActivateApp();

    // Logs an event. False (nothing written) before initialisation, for an empty name, for a
    // value that is not a finite number, or when the line cannot be written.
    static bool LogAppEvent(std::string_view eventName, std::optional<double> valueToSum = std::nullopt,
                            const AnalyticsParameters& parameters = {});

    // Where the lines go: the data directory's "analytics_events.jsonl".
    static std::filesystem::path EventsFile();

    // Back to not initialised; waiting callbacks are dropped and pending completions ignored
    // (tests, a fresh app start in the same process).
    static void Reset();
};

}  // namespace Platform

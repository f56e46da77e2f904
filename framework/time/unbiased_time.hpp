#pragma once
// A wall clock the user cannot bias by changing the device's clock.
//
// The time comes from a time server; between syncs it advances with the app's own unscaled
// running time, in whole seconds, never with the device clock. A sync cycle runs when the clock
// is created, whenever more than `intervalTicks` of app time have passed since the time was last
// set, and when the app regains focus (at most once per 10 s of app time). A cycle makes up to
// `maxRetry` queries back to back; if all fail and no time was ever set, the device's UTC clock
// seeds the time (confidence stays low). `ConfidenceIsHigh` turns true at the first successful
// sync and stays true.
//
// Without a network every cycle fails, so a failed cycle counts as a cycle for the interval and
// failures in a row back off: the next refresh waits the interval after the first failed cycle,
// twice that after the second, and so on up to 30 minutes (never less than the interval). A
// success ends the back-off. A phone without a connection thus spends no battery or data on a
// query every frame.
//
// One persistent scene component: `Instance` creates "UnbiasedTimeManager" on first use unless a
// clock placed in a scene already exists. The network waits run on background threads the clock
// owns; every read and write of the clock's state, and every continuation of a cycle, happens on
// the main thread (through the main-thread dispatcher the frame loop drains), so a frame never
// waits. Destroying the clock cancels its query and waits for the thread: none outlives it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "framework/time/time_status.hpp"
#include "platform/clock/date_time.hpp"
#include "platform/core/event.hpp"
#include "platform/net/async_task.hpp"
#include "platform/net/task_group.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"

namespace Fennowcraft {

class UnbiasedTime : public Platform::Component {
public:
    static constexpr const char* DEFAULT_NTP_SERVER = "pool.ntp.org";
    static constexpr int NTP_PORT = 123;
    static constexpr float NTP_TIMEOUT_SECONDS = 5.0f;
    static constexpr std::int64_t TICKS_PER_SECOND = 10'000'000;
    static constexpr std::int32_t DEFAULT_MAX_RETRY = 3;
    static constexpr std::int64_t DEFAULT_INTERVAL_TICKS = 640'000'000;  // 64 s
    // Longest wait after failed cycles in a row.
    static constexpr std::int64_t MAX_RETRY_DELAY_TICKS = 30 * 60 * TICKS_PER_SECOND;
    // Shortest app time between two focus refreshes.
    static constexpr std::int64_t FOCUS_REFRESH_TICKS = 10 * TICKS_PER_SECOND;

    // What a sync attempt calls: the UTC date tick count, none, or a failed task. Background work
    // it starts belongs in `owner`, the clock's own group. The default is
    // NetworkTimeUtility::GetNetworkTime.
    using NetworkTimeQuery = std::function<Platform::AsyncTask<std::optional<std::int64_t>>(
        std::string_view ntpServer, int port, float timeout, Platform::TaskGroup& owner)>;

    // --- Settings ----------------------------------------------------------------------------
    std::string ntpServer = DefaultNtpServer();           // asked by every attempt
    std::int32_t maxRetry = DEFAULT_MAX_RETRY;            // attempts per cycle; <= 0 fails a cycle at once
    std::int64_t intervalTicks = DEFAULT_INTERVAL_TICKS;  // refresh interval, 100-ns ticks

    // Raised on the main thread whenever the time is set: (the cycle succeeded, `Now()`).
    Platform::Event<bool, Platform::DateTime> onTimeReceive;

    UnbiasedTime();
    ~UnbiasedTime() override;

    // --- Class-wide --------------------------------------------------------------------------
    // The single clock. While `Status()` is Uninitialized this creates the object
    // "UnbiasedTimeManager" with a clock, kept across scene loads (needs a running engine:
    // std::logic_error otherwise). Otherwise it returns the clock last created, which reads as
    // none once that clock is destroyed.
    static Platform::Ref<UnbiasedTime> Instance();
    // Shared by all clocks.
    static TimeStatus Status() { return _status; }

    // The server a new clock starts with in `ntpServer` (the `--ntp-server` option, the Core
    // asset). Initially DEFAULT_NTP_SERVER; an empty name restores it.
    static const std::string& DefaultNtpServer();
    static void SetDefaultNtpServer(std::string host);
    // Replaces the query every attempt makes (tests, tools); an empty function restores the
    // network query.
    static void SetNetworkTimeQuery(NetworkTimeQuery query);

    // The date with `ticks` ticks read as UTC, in local time.
    static Platform::DateTime GetLocalDateTime(std::int64_t ticks);

    // The app clock: unscaled running time of the current frame, truncated to whole seconds, in
    // ticks. It never follows the device clock or the game's time scale.
    static std::int64_t UnscaledTicks();

    // --- The time ----------------------------------------------------------------------------
    bool ConfidenceIsHigh() const { return _confidenceIsHigh; }
    // Current time as local time / as UTC; both follow every frame and every set.
    Platform::DateTime Now() const { return _now; }
    Platform::DateTime UtcNow() const { return _utcNow; }
    // UTC date ticks now: the last set time advanced by the app time since.
    std::int64_t TimeTicks() const { return _lastNetworkTicks + (UnscaledTicks() - _lastGameTicks); }
    std::int64_t TicksSinceLastUpdate() const { return UnscaledTicks() - _lastGameTicks; }

    // Refresh interval in whole seconds (truncated); writing sets `intervalTicks`.
    std::int64_t RefreshInterval() const { return intervalTicks / TICKS_PER_SECOND; }
    void SetRefreshInterval(std::int64_t seconds);

    // State of the current cycle and of the last set, for inspection.
    std::int32_t RetryCount() const { return _retryCount; }
    // Cycles that failed since the last success (or since the start).
    std::int32_t FailedCycles() const { return _failedCycles; }
    // App time the next refresh waits after the last failed cycle: the interval (at least one
    // second) doubled for each failed cycle after the first, at most MAX_RETRY_DELAY_TICKS unless
    // the interval itself is longer.
    std::int64_t RetryDelayTicks() const;
    std::int64_t LastGameTicks() const { return _lastGameTicks; }
    std::int64_t LastNetworkTicks() const { return _lastNetworkTicks; }  // 0 = never set

    // --- Operations --------------------------------------------------------------------------
    // Starts a new cycle with a fresh retry count (unless one is running).
    void Initialize();
    // Starts a sync cycle unless one is running; never waits for it.
    void GetTime();
    void SessionStart() {}
    void SessionEnd() {}

    // --- Engine hooks ------------------------------------------------------------------------
    void VisitFields(Platform::FieldVisitor& visitor) override;
    void Awake() override;
    void Update() override;
    void OnApplicationFocus(bool focused) override;
    void OnDestroy() override;

private:
    using QueryTask = Platform::AsyncTask<std::optional<std::int64_t>>;

    bool RefreshDue() const;
    void GetTimeFromNTP();
    void ContinueCycle();
    void OnQueryAnswered(const QueryTask& task);
    void EndCycleFailed();
    void SetTimeTicks(std::int64_t networkTicks);
    void SetNowFromUtc(std::int64_t utcTicks);

    static inline Platform::Ref<UnbiasedTime> m_Instance;
    static inline TimeStatus _status = TimeStatus::Uninitialized;

    std::int32_t _retryCount = 0;
    std::int64_t _lastGameTicks = 0;
    std::int64_t _lastNetworkTicks = 0;
    Platform::DateTime _now{0, Platform::DateTimeKind::Local};
    Platform::DateTime _utcNow{0, Platform::DateTimeKind::Utc};
    bool _confidenceIsHigh = false;
    bool _cycleRunning = false;  // this clock runs the current cycle
    std::int32_t _failedCycles = 0;
    std::int64_t _lastFailureGameTicks = 0;       // app clock when the last failed cycle ended
    std::optional<std::int64_t> _lastFocusTicks;  // app clock of the last focus refresh
    Platform::TaskGroup _queries;                 // last member: its threads end before the rest goes
};

}  // namespace Fennowcraft

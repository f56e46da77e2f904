#include "framework/time/unbiased_time.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "framework/time/network_time_utility.hpp"
#include "platform/clock/device_clock.hpp"
#include "platform/core/main_thread_dispatcher.hpp"
#include "platform/core/time.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(Fennowcraft::UnbiasedTime, "UnbiasedTime")

namespace Fennowcraft {

namespace {

std::string& DefaultServerStorage() {
    static std::string server = UnbiasedTime::DEFAULT_NTP_SERVER;
    return server;
}

UnbiasedTime::NetworkTimeQuery& QueryStorage() {
    static UnbiasedTime::NetworkTimeQuery query;
    return query;
}

// Cycle continuations run in the frame loop, wherever the query completed.
void PostToMainThread(std::function<void()> work) { Platform::MainThreadDispatcher::Post(std::move(work)); }

}  // namespace

UnbiasedTime::UnbiasedTime() = default;
UnbiasedTime::~UnbiasedTime() = default;

// ---- Class-wide ---------------------------------------------------------------------------------

Platform::Ref<UnbiasedTime> UnbiasedTime::Instance() {
    if (_status == TimeStatus::Uninitialized) {
        Platform::GameObject& object = Platform::GameObject::Create("UnbiasedTimeManager");
        UnbiasedTime& clock = object.AddComponent<UnbiasedTime>();  // Awake starts the first cycle
        Platform::DontDestroyOnLoad(object);
        m_Instance = clock;
    }
    return m_Instance;
}

const std::string& UnbiasedTime::DefaultNtpServer() { return DefaultServerStorage(); }

void UnbiasedTime::SetDefaultNtpServer(std::string host) {
    DefaultServerStorage() = host.empty() ? std::string(DEFAULT_NTP_SERVER) : std::move(host);
}

void UnbiasedTime::SetNetworkTimeQuery(NetworkTimeQuery query) { QueryStorage() = std::move(query); }

Platform::DateTime UnbiasedTime::GetLocalDateTime(std::int64_t ticks) {
    return Platform::DateTime(ticks, Platform::DateTimeKind::Utc).ToLocalTime();
}

std::int64_t UnbiasedTime::UnscaledTicks() {
    // Whole seconds, truncated toward zero. The double reading keeps whole seconds exact long
    // after a float would have started to skip them (about 194 days of running).
    const double seconds = std::trunc(Platform::Time::unscaledTimeAsDouble());
    return static_cast<std::int64_t>(seconds) * TICKS_PER_SECOND;
}

std::int64_t UnbiasedTime::RetryDelayTicks() const {
    std::int64_t delay = std::max(intervalTicks, TICKS_PER_SECOND);
    for (std::int32_t failed = 1; failed < _failedCycles && delay < MAX_RETRY_DELAY_TICKS; ++failed) {
        delay = std::min(delay * 2, MAX_RETRY_DELAY_TICKS);
    }
    return delay;
}

void UnbiasedTime::SetRefreshInterval(std::int64_t seconds) {
    constexpr std::int64_t LIMIT = std::numeric_limits<std::int64_t>::max() / TICKS_PER_SECOND;
    intervalTicks = (seconds > LIMIT ? LIMIT : seconds < -LIMIT ? -LIMIT : seconds) * TICKS_PER_SECOND;
}

// ---- Engine hooks -------------------------------------------------------------------------------

void UnbiasedTime::VisitFields(Platform::FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("ntpServer", ntpServer);
    visitor.Field("maxRetry", maxRetry);
    visitor.Field("intervalTicks", intervalTicks);
}

void UnbiasedTime::Awake() {
    m_Instance = *this;
    _retryCount = 0;
    GetTime();
}

void UnbiasedTime::Update() {
    if (RefreshDue()) GetTime();
    SetNowFromUtc(TimeTicks());
}

// A focus that comes within 10 s of the last one honoured is ignored altogether, so switching
// apps back and forth neither starts cycle after cycle nor keeps a running one going.
void UnbiasedTime::OnApplicationFocus(bool focused) {
    if (!focused) return;
    const std::int64_t now = UnscaledTicks();
    if (_lastFocusTicks && now - *_lastFocusTicks < FOCUS_REFRESH_TICKS) return;
    _lastFocusTicks = now;
    _retryCount = 0;
    GetTime();
}

void UnbiasedTime::OnDestroy() {
    // The query still running ends here (its wait is cancelled), while the engine, the log and
    // the main-thread queue it reports to are all still there.
    _queries.CancelAndJoin();
    // A cycle this clock was running can no longer end; without this the shared status would
    // stay Updating and no clock could ever sync again.
    if (m_Instance == this) {
        m_Instance.Reset();
        _status = TimeStatus::Uninitialized;  // the next Instance read makes a fresh clock
    } else if (_cycleRunning && _status == TimeStatus::Updating) {
        _status = TimeStatus::Failed;
    }
    _cycleRunning = false;
}

// ---- Operations ---------------------------------------------------------------------------------

void UnbiasedTime::Initialize() {
    _retryCount = 0;
    GetTime();
}

bool UnbiasedTime::RefreshDue() const {
    if (TicksSinceLastUpdate() <= intervalTicks) return false;
    return _failedCycles == 0 || UnscaledTicks() - _lastFailureGameTicks > RetryDelayTicks();
}

void UnbiasedTime::GetTime() {
    if (_status == TimeStatus::Updating) return;
    _status = TimeStatus::Updating;
    GetTimeFromNTP();
}

void UnbiasedTime::GetTimeFromNTP() {
    _cycleRunning = true;
    _retryCount = 0;
    ContinueCycle();
}

// Starts the next attempt, or ends the cycle when none is left. A query that cannot even start
// (it throws) counts as a failed attempt; the loop, rather than recursion, moves past those.
void UnbiasedTime::ContinueCycle() {
    const NetworkTimeQuery& custom = QueryStorage();
    while (_retryCount < maxRetry) {
        QueryTask task;
        try {
            task = custom ? custom(ntpServer, NTP_PORT, NTP_TIMEOUT_SECONDS, _queries)
                          : NetworkTimeUtility::GetNetworkTime(ntpServer, NTP_PORT, NTP_TIMEOUT_SECONDS,
                                                               _queries);
        } catch (...) {
            task = {};
        }
        if (task.IsValid()) {
            task.Then(PostToMainThread, [self = Platform::Ref<UnbiasedTime>(this)](const QueryTask& done) {
                if (UnbiasedTime* clock = self.Get(); clock != nullptr && clock->_cycleRunning) {
                    clock->OnQueryAnswered(done);
                }
            });
            return;
        }
        ++_retryCount;
    }
    EndCycleFailed();
}

void UnbiasedTime::OnQueryAnswered(const QueryTask& task) {
    std::optional<std::int64_t> ticks;
    try {
        ticks = task.Get();  // a failed task (missing server, any error) is a failed attempt
    } catch (...) {
        ticks.reset();
    }
    if (ticks) {
        _cycleRunning = false;
        _failedCycles = 0;
        _status = TimeStatus::Success;
        _confidenceIsHigh = true;
        SetTimeTicks(*ticks);
        return;
    }
    ++_retryCount;
    ContinueCycle();
}

void UnbiasedTime::EndCycleFailed() {
    _cycleRunning = false;
    if (_failedCycles < std::numeric_limits<std::int32_t>::max()) ++_failedCycles;
    _lastFailureGameTicks = UnscaledTicks();
    _status = TimeStatus::Failed;
    if (_lastNetworkTicks == 0) SetTimeTicks(Platform::DeviceClock::UtcNow().Ticks());
}

void UnbiasedTime::SetTimeTicks(std::int64_t networkTicks) {
    _lastNetworkTicks = networkTicks;
    _lastGameTicks = UnscaledTicks();
    SetNowFromUtc(networkTicks);
    if (!onTimeReceive.Empty()) onTimeReceive.Invoke(_status == TimeStatus::Success, _now);
}

// `now` is the local reading of the instant and `UtcNow` the instant itself. Taking UtcNow from
// the ticks rather than converting the local reading back keeps it right in the hour a
// daylight-saving change repeats.
void UnbiasedTime::SetNowFromUtc(std::int64_t utcTicks) {
    _utcNow = Platform::DateTime(utcTicks, Platform::DateTimeKind::Utc);
    _now = _utcNow.ToLocalTime();
}

}  // namespace Fennowcraft

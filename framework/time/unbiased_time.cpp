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
    if (status_ == TimeStatus::Uninitialized) {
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
    for (std::int32_t failed = 1; failed < failedCycles_ && delay < MAX_RETRY_DELAY_TICKS; ++failed) {
        delay = std::min(delay * 2, MAX_RETRY_DELAY_TICKS);
    }
    return delay;
}

void UnbiasedTime::SetRefreshInterval(std::int64_t seconds) {
    constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max() / TICKS_PER_SECOND;
    intervalTicks = (seconds > limit ? limit : seconds < -limit ? -limit : seconds) * TICKS_PER_SECOND;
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
    retryCount_ = 0;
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
    if (lastFocusTicks_ && now - *lastFocusTicks_ < FOCUS_REFRESH_TICKS) return;
    lastFocusTicks_ = now;
    retryCount_ = 0;
    GetTime();
}

void UnbiasedTime::OnDestroy() {
    // The query still running ends here (its wait is cancelled), while the engine, the log and
    // the main-thread queue it reports to are all still there.
    queries_.CancelAndJoin();
    // A cycle this clock was running can no longer end; without this the shared status would
    // stay Updating and no clock could ever sync again.
    if (m_Instance == this) {
        m_Instance.Reset();
        status_ = TimeStatus::Uninitialized;  // the next Instance read makes a fresh clock
    } else if (cycleRunning_ && status_ == TimeStatus::Updating) {
        status_ = TimeStatus::Failed;
    }
    cycleRunning_ = false;
}

// ---- Operations ---------------------------------------------------------------------------------

void UnbiasedTime::Initialize() {
    retryCount_ = 0;
    GetTime();
}

bool UnbiasedTime::RefreshDue() const {
    if (TicksSinceLastUpdate() <= intervalTicks) return false;
    return failedCycles_ == 0 || UnscaledTicks() - lastFailureGameTicks_ > RetryDelayTicks();
}

void UnbiasedTime::GetTime() {
    if (status_ == TimeStatus::Updating) return;
    status_ = TimeStatus::Updating;
    GetTimeFromNTP();
}

void UnbiasedTime::GetTimeFromNTP() {
    cycleRunning_ = true;
    retryCount_ = 0;
    ContinueCycle();
}

// Starts the next attempt, or ends the cycle when none is left. A query that cannot even start
// (it throws) counts as a failed attempt; the loop, rather than recursion, moves past those.
void UnbiasedTime::ContinueCycle() {
    const NetworkTimeQuery& custom = QueryStorage();
    while (retryCount_ < maxRetry) {
        QueryTask task;
        try {
            task = custom ? custom(ntpServer, NTP_PORT, NTP_TIMEOUT_SECONDS, queries_)
                          : NetworkTimeUtility::GetNetworkTime(ntpServer, NTP_PORT, NTP_TIMEOUT_SECONDS,
                                                               queries_);
        } catch (...) {
            task = {};
        }
        if (task.IsValid()) {
            task.Then(PostToMainThread, [self = Platform::Ref<UnbiasedTime>(this)](const QueryTask& done) {
                if (UnbiasedTime* clock = self.Get(); clock != nullptr && clock->cycleRunning_) {
                    clock->OnQueryAnswered(done);
                }
            });
            return;
        }
        ++retryCount_;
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
        cycleRunning_ = false;
        failedCycles_ = 0;
        status_ = TimeStatus::Success;
        confidenceIsHigh_ = true;
        SetTimeTicks(*ticks);
        return;
    }
    ++retryCount_;
    ContinueCycle();
}

void UnbiasedTime::EndCycleFailed() {
    cycleRunning_ = false;
    if (failedCycles_ < std::numeric_limits<std::int32_t>::max()) ++failedCycles_;
    lastFailureGameTicks_ = UnscaledTicks();
    status_ = TimeStatus::Failed;
    if (lastNetworkTicks_ == 0) SetTimeTicks(Platform::DeviceClock::UtcNow().Ticks());
}

void UnbiasedTime::SetTimeTicks(std::int64_t networkTicks) {
    lastNetworkTicks_ = networkTicks;
    lastGameTicks_ = UnscaledTicks();
    SetNowFromUtc(networkTicks);
    if (!onTimeReceive.Empty()) onTimeReceive.Invoke(status_ == TimeStatus::Success, now_);
}

// `now` is the local reading of the instant and `UtcNow` the instant itself. Taking UtcNow from
// the ticks rather than converting the local reading back keeps it right in the hour a
// daylight-saving change repeats.
void UnbiasedTime::SetNowFromUtc(std::int64_t utcTicks) {
    utcNow_ = Platform::DateTime(utcTicks, Platform::DateTimeKind::Utc);
    now_ = utcNow_.ToLocalTime();
}

}  // namespace Fennowcraft

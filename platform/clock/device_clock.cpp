/*
 * Reads the system clock and the C library's time-zone rules, and expresses both in date ticks.
 */
#include "platform/clock/device_clock.hpp"

#include <chrono>
#include <ctime>

namespace Platform {

namespace {

// Plain division rounds toward zero, which would put one tick before 1970 in second 0; flooring
// gives second -1, the one that contains it.
std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor) {
    const std::int64_t quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

}  // namespace

DateTime DeviceClock::UtcNow() {
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, DateTime::TICKS_PER_SECOND>>;
    const auto sinceEpoch =
        std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch());
    return DateTime(DateTime::UNIX_EPOCH_TICKS + sinceEpoch.count(), DateTimeKind::Utc);
}

std::int64_t DeviceClock::UtcOffsetTicks(std::int64_t utcTicks) {
    const std::time_t seconds =
        static_cast<std::time_t>(FloorDiv(utcTicks - DateTime::UNIX_EPOCH_TICKS, DateTime::TICKS_PER_SECOND));
    std::tm local{};
    // When the C library cannot break the time down, local time is treated as UTC.
    if (localtime_r(&seconds, &local) == nullptr) return 0;
    return static_cast<std::int64_t>(local.tm_gmtoff) * DateTime::TICKS_PER_SECOND;
}

void DeviceClock::ReloadTimeZone() { tzset(); }

}  // namespace Platform

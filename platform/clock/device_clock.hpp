#pragma once
// The device's own clock and time-zone rules. The user can set both at will: anything that must
// not be biased by that takes its time from elsewhere and uses this only as a last resort.

#include <cstdint>

#include "platform/clock/date_time.hpp"

namespace Platform {

class DeviceClock {
public:
    // The device's current UTC time.
    static DateTime UtcNow();
    // The device's current local time.
    static DateTime Now() { return UtcNow().ToLocalTime(); }

    // Offset of local time from UTC, in ticks, at the UTC instant `utcTicks`, by the system's
    // time-zone rules (the TZ environment variable, else the system zone). Call `ReloadTimeZone`
    // after changing TZ.
    static std::int64_t UtcOffsetTicks(std::int64_t utcTicks);
    static void ReloadTimeZone();
};

}  // namespace Platform

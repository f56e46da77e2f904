/*
 * Converts date ticks to and from calendar fields, between local time and UTC, and into ISO text.
 * Both calendar conversions go through std::chrono day counts, shifted by the fixed distance
 * between the tick origin and 1970. Zone conversions take their offsets from DeviceClock, add them
 * with saturation and leave the final clamping to the DateTime constructor. The ISO text draws on
 * both paths: its fields come from ToCivil, its offset from ToUniversalTime.
 */
#include "platform/clock/date_time.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "platform/clock/device_clock.hpp"

namespace Platform {

namespace {

using namespace std::chrono;

// Days from 0001-01-01 to 1970-01-01 in the proleptic Gregorian calendar.
constexpr std::int64_t DAYS_BEFORE_UNIX_EPOCH = 719'162;

// Signed overflow is undefined in C++, so the builtin detects it instead. A sum overflows only
// when both operands have the same sign, so the sign of b alone picks the limit.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? INT64_MAX : INT64_MIN;
    return sum;
}

}  // namespace

DateTime DateTime::FromCivil(const CivilTime& civil, DateTimeKind kind) {
    const year_month_day date{year(civil.year), month(static_cast<unsigned>(civil.month)),
                              day(static_cast<unsigned>(civil.day))};
    // date.ok() knows month lengths and leap years: 2023-02-29 is refused, 2024-02-29 passes.
    // Second 60 is refused too, so a leap second cannot be expressed.
    if (civil.year < 1 || civil.year > 9999 || civil.month < 1 || civil.month > 12 || civil.day < 1 ||
        !date.ok() || civil.hour < 0 || civil.hour > 23 || civil.minute < 0 || civil.minute > 59 ||
        civil.second < 0 || civil.second > 59 || civil.subsecondTicks < 0 ||
        civil.subsecondTicks >= TICKS_PER_SECOND) {
        throw std::out_of_range("DateTime: not a valid date and time");
    }
    // For 1970-01-01 the chrono count is 0, so the sum is 719162 days, which times TICKS_PER_DAY
    // gives exactly UNIX_EPOCH_TICKS.
    const std::int64_t daysSinceOrigin = sys_days(date).time_since_epoch().count() + DAYS_BEFORE_UNIX_EPOCH;
    const std::int64_t seconds = civil.hour * 3600 + civil.minute * 60 + civil.second;
    return DateTime(daysSinceOrigin * TICKS_PER_DAY + seconds * TICKS_PER_SECOND + civil.subsecondTicks,
                    kind);
}

CivilTime DateTime::ToCivil() const {
    const std::int64_t dayCount = _ticks / TICKS_PER_DAY;  // ticks are never negative
    const std::int64_t inDay = _ticks % TICKS_PER_DAY;
    const year_month_day date{sys_days(days(dayCount - DAYS_BEFORE_UNIX_EPOCH))};
    CivilTime civil;
    civil.year = static_cast<int>(date.year());
    civil.month = static_cast<int>(static_cast<unsigned>(date.month()));
    civil.day = static_cast<int>(static_cast<unsigned>(date.day()));
    // With 3723 seconds into the day, the divisions below give 1 hour, 62 % 60 = 2 minutes and 3
    // seconds.
    const std::int64_t seconds = inDay / TICKS_PER_SECOND;
    civil.hour = static_cast<int>(seconds / 3600);
    civil.minute = static_cast<int>(seconds / 60 % 60);
    civil.second = static_cast<int>(seconds % 60);
    civil.subsecondTicks = static_cast<int>(inDay % TICKS_PER_SECOND);
    return civil;
}

DateTime DateTime::ToLocalTime() const {
    if (_kind == DateTimeKind::Local) return *this;
    return DateTime(SaturatingAdd(_ticks, DeviceClock::UtcOffsetTicks(_ticks)), DateTimeKind::Local);
}

DateTime DateTime::ToUniversalTime() const {
    if (_kind == DateTimeKind::Utc) return *this;
    // Offsets change at most once within a day of any reading, so the offsets a day before and a
    // day after are the only ones that can map this reading back to an instant. A candidate is
    // right when the offset in force at its instant is the one that produced it.
    const std::int64_t before = DeviceClock::UtcOffsetTicks(SaturatingAdd(_ticks, -TICKS_PER_DAY));
    const std::int64_t after = DeviceClock::UtcOffsetTicks(SaturatingAdd(_ticks, TICKS_PER_DAY));
    const std::int64_t byBefore = SaturatingAdd(_ticks, -before);
    const std::int64_t byAfter = SaturatingAdd(_ticks, -after);
    const bool beforeFits = DeviceClock::UtcOffsetTicks(byBefore) == before;
    const bool afterFits = DeviceClock::UtcOffsetTicks(byAfter) == after;
    std::int64_t utc = byBefore;  // also the answer for a skipped reading
    // Say the offset drops from +2 h to +1 h at 01:00 UTC. The reading 02:30 then fits both 00:30
    // and 01:30 UTC, and the smaller is taken. If it rises from +1 h to +2 h at 01:00 UTC, 02:30
    // fits neither candidate, and byBefore stands at 01:30 UTC.
    if (beforeFits && afterFits) {
        utc = std::min(byBefore, byAfter);  // a repeated reading: its first occurrence
    } else if (afterFits) {
        utc = byAfter;
    }
    return DateTime(utc, DateTimeKind::Utc);
}

std::string DateTime::ToIsoString() const {
    const CivilTime c = ToCivil();
    char text[48]{};
    int length = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%07d", c.year, c.month,
                               c.day, c.hour, c.minute, c.second, c.subsecondTicks);
    std::string result(text, static_cast<std::size_t>(length));
    if (_kind == DateTimeKind::Utc) return result + 'Z';
    // The offset is the reading minus its UTC instant, so a repeated reading shows the offset of
    // its first occurrence. Seconds of an offset are cut off.
    const std::int64_t offsetMinutes = (_ticks - ToUniversalTime()._ticks) / (60 * TICKS_PER_SECOND);
    const std::int64_t magnitude = std::llabs(offsetMinutes);
    // The sign is printed apart from the magnitude, since an offset of -30 minutes has an hour
    // part of 0 that could not carry it.
    length = std::snprintf(text, sizeof text, "%c%02lld:%02lld", offsetMinutes < 0 ? '-' : '+',
                           static_cast<long long>(magnitude / 60), static_cast<long long>(magnitude % 60));
    return result.append(text, static_cast<std::size_t>(length));
}

}  // namespace Platform

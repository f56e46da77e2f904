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

std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? INT64_MAX : INT64_MIN;
    return sum;
}

}  // namespace

DateTime DateTime::FromCivil(const CivilTime& civil, DateTimeKind kind) {
    const year_month_day date{year(civil.year), month(static_cast<unsigned>(civil.month)),
                              day(static_cast<unsigned>(civil.day))};
    if (civil.year < 1 || civil.year > 9999 || civil.month < 1 || civil.month > 12 || civil.day < 1 ||
        !date.ok() || civil.hour < 0 || civil.hour > 23 || civil.minute < 0 || civil.minute > 59 ||
        civil.second < 0 || civil.second > 59 || civil.subsecondTicks < 0 ||
        civil.subsecondTicks >= TICKS_PER_SECOND) {
        throw std::out_of_range("DateTime: not a valid date and time");
    }
    const std::int64_t days_since_origin = sys_days(date).time_since_epoch().count() + DAYS_BEFORE_UNIX_EPOCH;
    const std::int64_t seconds = civil.hour * 3600 + civil.minute * 60 + civil.second;
    return DateTime(days_since_origin * TICKS_PER_DAY + seconds * TICKS_PER_SECOND + civil.subsecondTicks,
                    kind);
}

CivilTime DateTime::ToCivil() const {
    const std::int64_t day_count = ticks_ / TICKS_PER_DAY;  // ticks are never negative
    const std::int64_t in_day = ticks_ % TICKS_PER_DAY;
    const year_month_day date{sys_days(days(day_count - DAYS_BEFORE_UNIX_EPOCH))};
    CivilTime civil;
    civil.year = static_cast<int>(date.year());
    civil.month = static_cast<int>(static_cast<unsigned>(date.month()));
    civil.day = static_cast<int>(static_cast<unsigned>(date.day()));
    const std::int64_t seconds = in_day / TICKS_PER_SECOND;
    civil.hour = static_cast<int>(seconds / 3600);
    civil.minute = static_cast<int>(seconds / 60 % 60);
    civil.second = static_cast<int>(seconds % 60);
    civil.subsecondTicks = static_cast<int>(in_day % TICKS_PER_SECOND);
    return civil;
}

DateTime DateTime::ToLocalTime() const {
    if (kind_ == DateTimeKind::Local) return *this;
    return DateTime(SaturatingAdd(ticks_, DeviceClock::UtcOffsetTicks(ticks_)), DateTimeKind::Local);
}

DateTime DateTime::ToUniversalTime() const {
    if (kind_ == DateTimeKind::Utc) return *this;
    // Offsets change at most once within a day of any reading, so the offsets a day before and a
    // day after are the only ones that can map this reading back to an instant. A candidate is
    // right when the offset in force at its instant is the one that produced it.
    const std::int64_t before = DeviceClock::UtcOffsetTicks(SaturatingAdd(ticks_, -TICKS_PER_DAY));
    const std::int64_t after = DeviceClock::UtcOffsetTicks(SaturatingAdd(ticks_, TICKS_PER_DAY));
    const std::int64_t by_before = SaturatingAdd(ticks_, -before);
    const std::int64_t by_after = SaturatingAdd(ticks_, -after);
    const bool before_fits = DeviceClock::UtcOffsetTicks(by_before) == before;
    const bool after_fits = DeviceClock::UtcOffsetTicks(by_after) == after;
    std::int64_t utc = by_before;  // also the answer for a skipped reading
    if (before_fits && after_fits) {
        utc = std::min(by_before, by_after);  // a repeated reading: its first occurrence
    } else if (after_fits) {
        utc = by_after;
    }
    return DateTime(utc, DateTimeKind::Utc);
}

std::string DateTime::ToIsoString() const {
    const CivilTime c = ToCivil();
    char text[48]{};
    int length = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%07d", c.year, c.month,
                               c.day, c.hour, c.minute, c.second, c.subsecondTicks);
    std::string result(text, static_cast<std::size_t>(length));
    if (kind_ == DateTimeKind::Utc) return result + 'Z';
    const std::int64_t offset_minutes = (ticks_ - ToUniversalTime().ticks_) / (60 * TICKS_PER_SECOND);
    const std::int64_t magnitude = std::llabs(offset_minutes);
    length = std::snprintf(text, sizeof text, "%c%02lld:%02lld", offset_minutes < 0 ? '-' : '+',
                           static_cast<long long>(magnitude / 60), static_cast<long long>(magnitude % 60));
    return result.append(text, static_cast<std::size_t>(length));
}

}  // namespace Platform

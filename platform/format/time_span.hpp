#pragma once
// A signed duration in 100-nanosecond ticks (10^7 ticks per second).
//
// Components are taken with truncation toward zero, so a negative span has negative
// components. Totals are the ticks times the double reciprocal of the unit, not the exact
// quotient: that is the established result, and it can differ in the last digit (23 h 40 min is
// 23.666666666666664 hours, where the quotient gives ...668). `FromSeconds` rounds to whole
// milliseconds with halves away from zero and rejects NaN (`std::invalid_argument`) and spans
// outside the tick range (`std::overflow_error`).

#include <cmath>
#include <compare>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace Platform {

class TimeSpan {
public:
    static constexpr std::int64_t TICKS_PER_MILLISECOND = 10'000;
    static constexpr std::int64_t TICKS_PER_SECOND = 10'000'000;
    static constexpr std::int64_t TICKS_PER_MINUTE = 600'000'000;
    static constexpr std::int64_t TICKS_PER_HOUR = 36'000'000'000;
    static constexpr std::int64_t TICKS_PER_DAY = 864'000'000'000;

    constexpr TimeSpan() noexcept = default;
    constexpr explicit TimeSpan(std::int64_t ticks) noexcept : _ticks(ticks) {}

    static constexpr TimeSpan FromTicks(std::int64_t ticks) noexcept { return TimeSpan(ticks); }
    static TimeSpan FromSeconds(double seconds) { return FromMilliseconds(seconds * 1000.0); }
    static TimeSpan FromMinutes(double minutes) { return FromMilliseconds(minutes * 60'000.0); }
    static TimeSpan FromHours(double hours) { return FromMilliseconds(hours * 3'600'000.0); }
    static TimeSpan FromDays(double days) { return FromMilliseconds(days * 86'400'000.0); }
    static TimeSpan FromMilliseconds(double milliseconds) {
        if (std::isnan(milliseconds)) throw std::invalid_argument("A time span cannot be made from NaN.");
        const double rounded = std::trunc(milliseconds + (milliseconds >= 0.0 ? 0.5 : -0.5));
        constexpr double LIMIT =
            static_cast<double>(std::numeric_limits<std::int64_t>::max() / TICKS_PER_MILLISECOND);
        if (rounded > LIMIT || rounded < -LIMIT) throw std::overflow_error("The time span is too long.");
        return TimeSpan(static_cast<std::int64_t>(rounded) * TICKS_PER_MILLISECOND);
    }

    constexpr std::int64_t Ticks() const noexcept { return _ticks; }
    constexpr int Days() const noexcept { return static_cast<int>(_ticks / TICKS_PER_DAY); }
    constexpr int Hours() const noexcept { return static_cast<int>((_ticks / TICKS_PER_HOUR) % 24); }
    constexpr int Minutes() const noexcept { return static_cast<int>((_ticks / TICKS_PER_MINUTE) % 60); }
    constexpr int Seconds() const noexcept { return static_cast<int>((_ticks / TICKS_PER_SECOND) % 60); }
    constexpr int Milliseconds() const noexcept {
        return static_cast<int>((_ticks / TICKS_PER_MILLISECOND) % 1000);
    }
    constexpr double TotalDays() const noexcept { return static_cast<double>(_ticks) * DAYS_PER_TICK; }
    constexpr double TotalHours() const noexcept { return static_cast<double>(_ticks) * HOURS_PER_TICK; }
    constexpr double TotalMinutes() const noexcept { return static_cast<double>(_ticks) * MINUTES_PER_TICK; }
    constexpr double TotalSeconds() const noexcept { return static_cast<double>(_ticks) * SECONDS_PER_TICK; }

    constexpr friend TimeSpan operator+(TimeSpan a, TimeSpan b) noexcept {
        return TimeSpan(a._ticks + b._ticks);
    }
    constexpr friend TimeSpan operator-(TimeSpan a, TimeSpan b) noexcept {
        return TimeSpan(a._ticks - b._ticks);
    }
    constexpr friend auto operator<=>(TimeSpan, TimeSpan) noexcept = default;

private:
    static constexpr double DAYS_PER_TICK = 1.0 / static_cast<double>(TICKS_PER_DAY);
    static constexpr double HOURS_PER_TICK = 1.0 / static_cast<double>(TICKS_PER_HOUR);
    static constexpr double MINUTES_PER_TICK = 1.0 / static_cast<double>(TICKS_PER_MINUTE);
    static constexpr double SECONDS_PER_TICK = 1.0 / static_cast<double>(TICKS_PER_SECOND);

    std::int64_t _ticks = 0;
};

}  // namespace Platform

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
    static constexpr std::int64_t TicksPerMillisecond = 10'000;
    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    static constexpr std::int64_t TicksPerMinute = 600'000'000;
    static constexpr std::int64_t TicksPerHour = 36'000'000'000;
    static constexpr std::int64_t TicksPerDay = 864'000'000'000;

    constexpr TimeSpan() noexcept = default;
    constexpr explicit TimeSpan(std::int64_t ticks) noexcept : ticks_(ticks) {}

    static constexpr TimeSpan FromTicks(std::int64_t ticks) noexcept { return TimeSpan(ticks); }
    static TimeSpan FromSeconds(double seconds) { return FromMilliseconds(seconds * 1000.0); }
    static TimeSpan FromMinutes(double minutes) { return FromMilliseconds(minutes * 60'000.0); }
    static TimeSpan FromHours(double hours) { return FromMilliseconds(hours * 3'600'000.0); }
    static TimeSpan FromDays(double days) { return FromMilliseconds(days * 86'400'000.0); }
    static TimeSpan FromMilliseconds(double milliseconds) {
        if (std::isnan(milliseconds)) throw std::invalid_argument("A time span cannot be made from NaN.");
        const double rounded = std::trunc(milliseconds + (milliseconds >= 0.0 ? 0.5 : -0.5));
        constexpr double limit =
            static_cast<double>(std::numeric_limits<std::int64_t>::max() / TicksPerMillisecond);
        if (rounded > limit || rounded < -limit) throw std::overflow_error("The time span is too long.");
        return TimeSpan(static_cast<std::int64_t>(rounded) * TicksPerMillisecond);
    }

    constexpr std::int64_t Ticks() const noexcept { return ticks_; }
    constexpr int Days() const noexcept { return static_cast<int>(ticks_ / TicksPerDay); }
    constexpr int Hours() const noexcept { return static_cast<int>((ticks_ / TicksPerHour) % 24); }
    constexpr int Minutes() const noexcept { return static_cast<int>((ticks_ / TicksPerMinute) % 60); }
    constexpr int Seconds() const noexcept { return static_cast<int>((ticks_ / TicksPerSecond) % 60); }
    constexpr int Milliseconds() const noexcept {
        return static_cast<int>((ticks_ / TicksPerMillisecond) % 1000);
    }
    constexpr double TotalDays() const noexcept { return static_cast<double>(ticks_) * DaysPerTick; }
    constexpr double TotalHours() const noexcept { return static_cast<double>(ticks_) * HoursPerTick; }
    constexpr double TotalMinutes() const noexcept { return static_cast<double>(ticks_) * MinutesPerTick; }
    constexpr double TotalSeconds() const noexcept { return static_cast<double>(ticks_) * SecondsPerTick; }

    constexpr friend TimeSpan operator+(TimeSpan a, TimeSpan b) noexcept {
        return TimeSpan(a.ticks_ + b.ticks_);
    }
    constexpr friend TimeSpan operator-(TimeSpan a, TimeSpan b) noexcept {
        return TimeSpan(a.ticks_ - b.ticks_);
    }
    constexpr friend auto operator<=>(TimeSpan, TimeSpan) noexcept = default;

private:
    static constexpr double DaysPerTick = 1.0 / static_cast<double>(TicksPerDay);
    static constexpr double HoursPerTick = 1.0 / static_cast<double>(TicksPerHour);
    static constexpr double MinutesPerTick = 1.0 / static_cast<double>(TicksPerMinute);
    static constexpr double SecondsPerTick = 1.0 / static_cast<double>(TicksPerSecond);

    std::int64_t ticks_ = 0;
};

}  // namespace Platform

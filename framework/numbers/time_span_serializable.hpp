#pragma once
// A designer-set duration, stored by name ("ticks", 100-ns units).

#include <cstdint>

#include "platform/format/time_span.hpp"

namespace Fennowcraft {

struct TimeSpanSerializable {
    static constexpr float TICKS_PER_SECOND = 10000000.0f;

    std::int64_t ticks = 0;

    TimeSpanSerializable() noexcept = default;
    // Whole milliseconds, halves away from zero; NaN throws std::invalid_argument and a span
    // outside the tick range std::overflow_error.
    explicit TimeSpanSerializable(double seconds) : ticks(Platform::TimeSpan::FromSeconds(seconds).Ticks()) {}
    explicit TimeSpanSerializable(int minutes)
        : ticks(Platform::TimeSpan::FromMinutes(static_cast<double>(minutes)).Ticks()) {}
    TimeSpanSerializable(Platform::TimeSpan span) noexcept : ticks(span.Ticks()) {}
    // Named forms of the two constructors above, for readers who mix them up.
    static TimeSpanSerializable FromSeconds(double seconds) { return TimeSpanSerializable(seconds); }
    static TimeSpanSerializable FromMinutes(int minutes) { return TimeSpanSerializable(minutes); }

    Platform::TimeSpan Span() const noexcept { return Platform::TimeSpan(ticks); }
    void SetSpan(Platform::TimeSpan span) noexcept { ticks = span.Ticks(); }
    operator Platform::TimeSpan() const noexcept { return Span(); }

    // ticks / 10^7 in single precision.
    float Seconds() const noexcept { return static_cast<float>(ticks) / TICKS_PER_SECOND; }

    template <class V>
    void VisitFields(V& visitor) {
        visitor.Field("ticks", ticks);
    }
};

}  // namespace Fennowcraft

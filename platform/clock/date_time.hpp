#pragma once
// Calendar time as date ticks: a signed 64-bit count of 100-ns ticks since 0001-01-01 00:00:00
// (proleptic Gregorian), marked as UTC or as the device's local time.
//
// Valid dates run from 0001-01-01 to 9999-12-31 23:59:59.9999999 (`MIN_TICKS`..`MAX_TICKS`).
// Conversions between UTC and local time use the device's time-zone rules and clamp to that range,
// so converting a date at either end never fails.

#include <compare>
#include <cstdint>
#include <string>

namespace Platform {

enum class DateTimeKind : std::uint8_t { Utc, Local };

// The fields of a date as read on a calendar and a clock.
struct CivilTime {
    int year = 1;
    int month = 1;           // 1..12
    int day = 1;             // 1..31
    int hour = 0;            // 0..23
    int minute = 0;          // 0..59
    int second = 0;          // 0..59
    int subsecondTicks = 0;  // 0..9999999, in 100 ns

    bool operator==(const CivilTime&) const = default;
};

class DateTime {
public:
    static constexpr std::int64_t TICKS_PER_SECOND = 10'000'000;
    static constexpr std::int64_t TICKS_PER_DAY = 86'400 * TICKS_PER_SECOND;
    static constexpr std::int64_t MIN_TICKS = 0;
    static constexpr std::int64_t MAX_TICKS = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999
    // 1970-01-01 00:00:00, the origin of the system clock.
    static constexpr std::int64_t UNIX_EPOCH_TICKS = 621'355'968'000'000'000;

    // Tick count 0, UTC.
    constexpr DateTime() = default;
    // Ticks outside the valid range are clamped into it.
    constexpr DateTime(std::int64_t ticks, DateTimeKind kind)
        : _ticks(ticks < MIN_TICKS   ? MIN_TICKS
                 : ticks > MAX_TICKS ? MAX_TICKS
                                     : ticks),
          _kind(kind) {}

    // Throws std::out_of_range for fields that do not name a valid date and time.
    static DateTime FromCivil(const CivilTime& civil, DateTimeKind kind);

    constexpr std::int64_t Ticks() const { return _ticks; }
    constexpr DateTimeKind Kind() const { return _kind; }

    CivilTime ToCivil() const;

    // Local time at the same instant; a local date is returned unchanged.
    DateTime ToLocalTime() const;
    // UTC at the same instant; a UTC date is returned unchanged. A local time that the zone's rules
    // skip (a clock moved forward) maps with the offset in force before the change; one they repeat
    // maps to its first occurrence.
    DateTime ToUniversalTime() const;

    // "2025-03-30T01:59:59.1234567Z" for UTC; local dates carry their offset, "+02:00".
    std::string ToIsoString() const;

    // Two dates are equal when they have the same ticks and the same kind.
    bool operator==(const DateTime&) const = default;

private:
    std::int64_t _ticks = 0;
    DateTimeKind _kind = DateTimeKind::Utc;
};

}  // namespace Platform

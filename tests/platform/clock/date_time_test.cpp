/*
 * Checks tick-based dates against known counts, their conversion between UTC and local time, their
 * ISO text and the device clock. Local results depend on the process-wide TZ variable, so tests
 * that need a particular zone hold a ZoneScope from before the first conversion until after the
 * last. Expected dates are built from calendar fields with Utc and Local, then compared with the
 * converted values.
 */
#include "platform/clock/date_time.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/clock/device_clock.hpp"

namespace Platform {
namespace {

// Durations in ticks. The sub-second field runs up to 9'999'999, so a second has ten million ticks
// of 100 ns.
constexpr std::int64_t SECOND = DateTime::TICKS_PER_SECOND;
constexpr std::int64_t HOUR = 3600 * SECOND;

// Omitted fields mean midnight. FromCivil checks the fields, so an impossible date throws here.
DateTime Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int sub = 0) {
    return DateTime::FromCivil({y, mo, d, h, mi, s, sub}, DateTimeKind::Utc);
}
DateTime Local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return DateTime::FromCivil({y, mo, d, h, mi, s, 0}, DateTimeKind::Local);
}

// Sets a POSIX time-zone rule for the test and restores the previous zone afterwards. POSIX rules
// need no zone database, so the results are the same on every machine.
class ZoneScope {
public:
    explicit ZoneScope(const char* rule) {
        // Copied into a string, because the pointer from getenv may stop being valid once setenv
        // changes the variable.
        if (const char* old = std::getenv("TZ")) _previous = old;
        setenv("TZ", rule, 1);
        // Must follow setenv, so that DeviceClock takes up the new rule.
        DeviceClock::ReloadTimeZone();
    }
    ~ZoneScope() {
        // A variable that was not set before is removed again, which is a different state from
        // holding some value.
        if (_previous) {
            setenv("TZ", _previous->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        DeviceClock::ReloadTimeZone();
    }

private:
    std::optional<std::string> _previous;
};

// POSIX offsets count westwards, so CET-1 is one hour ahead of UTC. M3.5.0 is the last Sunday of
// March, M10.5.0 the last of October, and /3 puts the autumn change at 03:00 local time.
constexpr const char* CENTRAL_EUROPE = "CET-1CEST,M3.5.0,M10.5.0/3";
// Five hours behind UTC, with summer time from the second Sunday of March to the first Sunday of
// November.
constexpr const char* US_EAST = "EST5EDT,M3.2.0,M11.1.0";

TEST(DateTime, CivilFieldsMatchKnownTickCounts) {
    // Runs from tick 0, the start of year 1, to the last representable tick. 2000 is a leap year
    // because it divides by 400.
    const struct {
        CivilTime civil;
        std::int64_t ticks;
    } cases[] = {
        {{1, 1, 1, 0, 0, 0, 0}, 0},
        {{1900, 1, 1, 0, 0, 0, 0}, 599'266'080'000'000'000},
        {{1970, 1, 1, 0, 0, 0, 0}, DateTime::UNIX_EPOCH_TICKS},
        {{2000, 2, 29, 12, 30, 15, 1234567}, 630'874'242'151'234'567},
        {{9999, 12, 31, 23, 59, 59, 9'999'999}, DateTime::MAX_TICKS},
    };
    for (const auto& c : cases) {
        const DateTime date = DateTime::FromCivil(c.civil, DateTimeKind::Utc);
        EXPECT_EQ(date.Ticks(), c.ticks) << c.civil.year;
        // The same row backwards: ticks to fields must restore the sub-second part too.
        EXPECT_EQ(DateTime(c.ticks, DateTimeKind::Utc).ToCivil(), c.civil) << c.civil.year;
    }
}

TEST(DateTime, RejectsInvalidFieldsAndClampsTicks) {
    // Each entry breaks one rule by the smallest step: 2023 has no 29 February, years run 1 to
    // 9999, and 10'000'000 ticks would already be a full second.
    for (const CivilTime bad : {CivilTime{2023, 2, 29}, CivilTime{0, 1, 1}, CivilTime{10000, 1, 1},
                                CivilTime{2024, 13, 1}, CivilTime{2024, 1, 1, 24},
                                CivilTime{2024, 1, 1, 0, 60}, CivilTime{2024, 1, 1, 0, 0, 0, 10'000'000}}) {
        EXPECT_THROW(DateTime::FromCivil(bad, DateTimeKind::Utc), std::out_of_range) << bad.year;
    }
    // The tick constructor clamps to the ends of the calendar, whereas FromCivil throws.
    EXPECT_EQ(DateTime(-5, DateTimeKind::Utc).Ticks(), 0);
    EXPECT_EQ(DateTime(INT64_MAX, DateTimeKind::Local).Ticks(), DateTime::MAX_TICKS);
}

TEST(DateTime, ConvertsWithTheZoneRulesAcrossDaylightSavingChanges) {
    // In 2024 the last Sunday of March is the 31st: at 01:00 UTC local clocks jump from 02:00 to
    // 03:00.
    const ZoneScope zone(CENTRAL_EUROPE);
    const struct {
        DateTime utc;
        DateTime local;
    } cases[] = {
        {Utc(2024, 1, 15, 12), Local(2024, 1, 15, 13)},                // winter, +1
        {Utc(2024, 7, 15, 12), Local(2024, 7, 15, 14)},                // summer, +2
        {Utc(2024, 3, 31, 0, 59, 59), Local(2024, 3, 31, 1, 59, 59)},  // last second before the skip
        {Utc(2024, 3, 31, 1), Local(2024, 3, 31, 3)},                  // first second after it
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.utc.ToLocalTime(), c.local) << c.utc.ToIsoString();
        EXPECT_EQ(c.local.ToUniversalTime(), c.utc) << c.local.ToIsoString();
        EXPECT_EQ(c.utc.ToUniversalTime(), c.utc);  // already UTC
        EXPECT_EQ(c.local.ToLocalTime(), c.local);  // already local
    }
    // 02:30 on the spring day does not exist locally: mapped with the winter offset.
    EXPECT_EQ(Local(2024, 3, 31, 2, 30).ToUniversalTime(), Utc(2024, 3, 31, 1, 30));
    // 02:30 on the autumn day happens twice: the first (summer) occurrence is taken.
    EXPECT_EQ(Local(2024, 10, 27, 2, 30).ToUniversalTime(), Utc(2024, 10, 27, 0, 30));
}

TEST(DateTime, ConversionsAtTheEndsOfTheCalendarClampInsteadOfOverflowing) {
    {
        const ZoneScope zone(US_EAST);  // west of UTC: year 1 would fall before tick 0
        // Ten seconds after tick 0, less five hours, would be negative, so the result stops at 0.
        EXPECT_EQ(DateTime(10 * SECOND, DateTimeKind::Utc).ToLocalTime().Ticks(), 0);
        // The other direction adds five hours to the last tick, so it stops at MAX_TICKS.
        EXPECT_EQ(DateTime(DateTime::MAX_TICKS, DateTimeKind::Local).ToUniversalTime().Ticks(),
                  DateTime::MAX_TICKS);
    }
    const ZoneScope zone(CENTRAL_EUROPE);
    // East of UTC there is room at the start: the winter hour is simply added.
    EXPECT_EQ(DateTime(10 * SECOND, DateTimeKind::Utc).ToLocalTime().Ticks(), 10 * SECOND + HOUR);
    EXPECT_EQ(DateTime(DateTime::MAX_TICKS, DateTimeKind::Utc).ToLocalTime().Ticks(), DateTime::MAX_TICKS);
}

TEST(DateTime, IsoTextCarriesTheKind) {
    const ZoneScope zone(US_EAST);
    // UTC text ends in Z whatever zone is in force.
    EXPECT_EQ(Utc(2025, 3, 30, 1, 59, 59, 1234567).ToIsoString(), "2025-03-30T01:59:59.1234567Z");
    EXPECT_EQ(Local(2025, 1, 2, 3, 4, 5).ToIsoString(), "2025-01-02T03:04:05.0000000-05:00");
    // The offset belongs to the date being written, not to today: -05:00 in January, -04:00 in
    // July.
    EXPECT_EQ(Local(2025, 7, 2, 3, 4, 5).ToIsoString(), "2025-07-02T03:04:05.0000000-04:00");
}

TEST(DeviceClock, UtcNowFollowsTheSystemClock) {
    const DateTime now = DeviceClock::UtcNow();
    EXPECT_EQ(now.Kind(), DateTimeKind::Utc);
    EXPECT_GT(now.Ticks(), Utc(2020, 1, 1).Ticks());
    const ZoneScope zone(CENTRAL_EUROPE);
    // The clock is read twice, at slightly different moments, so the gap matches the zone offset
    // only to within a second.
    const std::int64_t offset = DeviceClock::Now().Ticks() - DeviceClock::UtcNow().Ticks();
    EXPECT_NEAR(static_cast<double>(offset), static_cast<double>(DeviceClock::UtcOffsetTicks(now.Ticks())),
                static_cast<double>(SECOND));
}

}  // namespace
}  // namespace Platform

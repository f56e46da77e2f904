#pragma once
// Prints a time span with one of three designer-set layouts, stored by name. The layout is
// chosen by the span's largest non-zero component (days, else hours, else the rest) and filled
// as a composite format with six arguments: {0} days, {1} hours, {2} total hours,
// {3} minutes, {4} total minutes, {5} seconds (components truncated toward zero, totals as
// doubles). A malformed layout throws `Platform::FormatError`.

#include <string>

#include "platform/format/culture.hpp"
#include "platform/format/time_span.hpp"

namespace Fennowcraft {

struct TimeFormatter {
    std::string formatDays = "{0:0} days";
    std::string formatHours = "{2:0} hours";
    std::string formatSeconds = "{3:0}:{5:00}";

    // In the current culture.
    std::string Format(Platform::TimeSpan span) const;
    std::string Format(Platform::TimeSpan span, const Platform::Culture& culture) const;

    template <class V>
    void VisitFields(V& visitor) {
        visitor.Field("formatDays", formatDays);
        visitor.Field("formatHours", formatHours);
        visitor.Field("formatSeconds", formatSeconds);
    }
};

}  // namespace Fennowcraft

/*
 * Picks a layout by the span's largest non-zero component and fills it, using the current culture
 * unless one is passed.
 */
#include "framework/numbers/time_formatter.hpp"

#include "platform/format/format.hpp"

namespace Fennowcraft {

std::string TimeFormatter::Format(Platform::TimeSpan span) const {
    return Format(span, Platform::Culture::Current());
}

std::string TimeFormatter::Format(Platform::TimeSpan span, const Platform::Culture& culture) const {
    // A span of 90 minutes has Hours() 1 and takes `formatHours`, where {2} is 1.5.
    const std::string& layout =
        span.Days() != 0 ? formatDays : (span.Hours() != 0 ? formatHours : formatSeconds);
    return Platform::FormatWith(culture, layout, span.Days(), span.Hours(), span.TotalHours(), span.Minutes(),
                                span.TotalMinutes(), span.Seconds());
}

}  // namespace Fennowcraft

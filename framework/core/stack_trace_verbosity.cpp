/*
 * Carries five stack-trace modes from a settings record to the platform log: the visitor reaches
 * the fields by key, and a changed field takes effect in the log only when Apply runs.
 */
#include "framework/core/stack_trace_verbosity.hpp"

#include <array>

namespace Platform {

// The unnamed parameter carries no value that is used; its type selects this overload.
std::span<const EnumEntry> DescribeEnum(StackTraceMode) {
    // Static storage keeps the table alive after the return, since the span only points into it.
    static constexpr std::array<EnumEntry, 3> ENTRIES{{
        {"None", static_cast<std::int64_t>(StackTraceMode::None)},
        {"ScriptOnly", static_cast<std::int64_t>(StackTraceMode::ScriptOnly)},
        {"Full", static_cast<std::int64_t>(StackTraceMode::Full)},
    }};
    return ENTRIES;
}

}  // namespace Platform

namespace Fennowcraft {

void StackTraceVerbosity::VisitFields(Platform::FieldVisitor& visitor) {
    visitor.Field("log", log);
    visitor.Field("warning", warning);
    visitor.Field("error", error);
    visitor.Field("assert", assertion);
    visitor.Field("exception", exception);
}

void StackTraceVerbosity::Apply() const {
    using Platform::Log;
    using Platform::LogKind;
    Log::SetStackTraceMode(LogKind::Log, log);
    Log::SetStackTraceMode(LogKind::Warning, warning);
    Log::SetStackTraceMode(LogKind::Error, error);
    Log::SetStackTraceMode(LogKind::Assert, assertion);
    Log::SetStackTraceMode(LogKind::Exception, exception);
}

}  // namespace Fennowcraft

#pragma once
// How much call stack the platform log attaches to a line, per log kind; one record per
// platform group in the Core asset. Modes are written by name in files ("None", "ScriptOnly",
// "Full") or by number.

#include <span>

#include "platform/scene/field_visitor.hpp"
#include "platform/system/log.hpp"

namespace Platform {
// Names of the platform log's stack-trace modes for settings files.
std::span<const EnumEntry> DescribeEnum(StackTraceMode);
}  // namespace Platform

namespace Fennowcraft {

using StackTraceMode = Platform::StackTraceMode;

struct StackTraceVerbosity {
    StackTraceMode log = StackTraceMode::ScriptOnly;
    StackTraceMode warning = StackTraceMode::ScriptOnly;
    StackTraceMode error = StackTraceMode::ScriptOnly;
    StackTraceMode assertion = StackTraceMode::ScriptOnly;  // the "assert" field
    StackTraceMode exception = StackTraceMode::ScriptOnly;

    void VisitFields(Platform::FieldVisitor& visitor);

    // Hands the five modes to the platform log, in the order Log, Warning, Error, Assert,
    // Exception.
    void Apply() const;

    friend bool operator==(const StackTraceVerbosity&, const StackTraceVerbosity&) = default;
};

}  // namespace Fennowcraft

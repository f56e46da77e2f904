/*
 * Funnels tagged log calls through one severity filter to the platform log and then to the
 * severe-log handlers. Plain and formatted overloads end in the same three-argument Log, with
 * FormatSafely turning format errors into text on the way. Exceptions bypass that filter and are
 * written directly before the handlers are told. The cached app tag and the handler list live in
 * one state object, and a run reset clears the tag alone.
 */
#include "framework/log/dev_log.hpp"

#include <optional>
#include <stdexcept>

#include "platform/core/run_state.hpp"
#include "platform/format/format.hpp"
#include "platform/system/app_identity.hpp"

namespace Fennowcraft {

namespace {

struct DevLogState {
    std::optional<std::string> cachedTag;
    LogEvent onSevereLog;
};

// A function-local static is built on first use, so callers that run during static initialisation
// find it constructed.
DevLogState& State() {
    static DevLogState state;
    return state;
}

// The app tag comes from the run's application id; the severe-log listeners belong to their
// scoped owners.
const Platform::RunState::Reset RESET_TAG{[] { State().cachedTag.reset(); }};

bool IsSevere(LogKind kind) {
    return kind == LogKind::Error || kind == LogKind::Assert || kind == LogKind::Exception;
}

// Ignores the locale and leaves non-ASCII bytes, digits and punctuation as they are.
char ToUpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

// Without a dot the whole id is used; an id that ends in a dot gives an empty tag.
std::string DevLog::MakeTag(std::string_view applicationId) {
    const auto dot = applicationId.rfind('.');
    const std::string_view last =
        dot == std::string_view::npos ? applicationId : applicationId.substr(dot + 1);
    std::string tag(last);
    for (char& c : tag) {
        c = ToUpperAscii(c);
    }
    return tag;
}

// The application id is read on first use and again after a reset. The returned reference holds
// until the tag is reset.
const std::string& DevLog::Tag() {
    auto& cached = State().cachedTag;
    if (!cached) {
        cached = MakeTag(Platform::AppIdentity::ApplicationId());
    }
    return *cached;
}

std::string DevLog::LineTag(std::string_view category) {
    const std::string& tag = Tag();
    std::string line;
    // The 4 covers the four brackets, so the appends below need no further allocation.
    line.reserve(tag.size() + category.size() + 4);
    line.append("[").append(tag).append("][").append(category).append("]");
    return line;
}

void DevLog::Log(LogKind logType, std::string_view category, std::string_view message) {
    const std::string tag = LineTag(category);
    if (!IsSevere(logType)) {
        return;
    }
    Platform::Log::Write(logType, tag, message);
    auto& event = State().onSevereLog;
    // The message is copied into a string only when there is a handler to receive it.
    if (!event.Empty()) {
        event.Invoke(logType, tag, std::string(message));
    }
}

void DevLog::Log(std::string_view category, std::string_view message) {
    Log(LogKind::Log, category, message);
}

void DevLog::LogWarning(std::string_view category, std::string_view message) {
    Log(LogKind::Warning, category, message);
}

void DevLog::LogError(std::string_view category, std::string_view message) {
    Log(LogKind::Error, category, message);
}

void DevLog::LogException(std::string_view category, const std::exception& exception) {
    // Written before the handlers run, so the exception is already handed over if one of them
    // throws.
    Platform::Log::WriteException(exception);
    const std::string tag = LineTag(category);
    auto& event = State().onSevereLog;
    if (!event.Empty()) {
        event.Invoke(LogKind::Exception, tag, Platform::Log::ExceptionText(exception));
    }
}

// Rethrowing recovers the type behind the pointer. A null pointer logs nothing, and a thrown
// object not derived from std::exception is logged as "unknown exception".
void DevLog::LogException(std::string_view category, const std::exception_ptr& exception) {
    if (!exception) {
        return;
    }
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception& e) {
        // An error raised by a handler in this call leaves the function; the catch-all below does
        // not cover its sibling clause.
        LogException(category, e);
    } catch (...) {
        const std::runtime_error unknown("unknown exception");
        LogException(category, unknown);
    }
}

LogEvent& DevLog::OnSevereLog() { return State().onSevereLog; }

void DevLog::Log(LogKind logType, std::string_view category, std::string_view format, Args args) {
    Log(logType, category, FormatSafely(format, args));
}

void DevLog::Log(std::string_view category, std::string_view format, Args args) {
    Log(LogKind::Log, category, FormatSafely(format, args));
}

void DevLog::LogError(std::string_view category, std::string_view format, Args args) {
    Log(LogKind::Error, category, FormatSafely(format, args));
}

std::string DevLog::FormatSafely(std::optional<std::string_view> format, std::optional<Args> args) {
    try {
        return Platform::FormatNullable(nullptr, format, args);
    } catch (const Platform::FormatArgumentError& e) {
        if (format) {
            // The format is passed as an argument, so braces in it are printed and not parsed a
            // second time.
            return Platform::FormatWith("{0} (ARGUMENT NULL EXCEPTION: {1})", *format, e.what());
        }
        return Platform::FormatWith("(ARGUMENT NULL EXCEPTION: {0})", e.what());
    } catch (const Platform::FormatError& e) {
        return Platform::FormatWith("{0} (FORMAT EXCEPTION: {1})", format.value_or(std::string_view()),
                                    e.what());
    }
}

}  // namespace Fennowcraft

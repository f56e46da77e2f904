#pragma once
// The framework's tagged developer log.
//
// Every line gets the tag "[" + app tag + "][" + category + "]", where the app tag is the last
// dotted part of the application id in upper case ("com.maker.game" gives "GAME"). Only
// errors, assertions and exceptions reach the platform log and the `OnSevereLog` handlers;
// warnings and informational lines are accepted and discarded (formatted overloads still format
// them first). Main thread only.

#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/event.hpp"
#include "platform/format/format_arg.hpp"
#include "platform/system/log.hpp"

namespace Fennowcraft {

using LogKind = Platform::LogKind;

// `OnSevereLog` handlers get (kind, line tag without the ": ", message).
using LogEvent = Platform::Event<LogKind, const std::string&, const std::string&>;

class DevLog {
public:
    using Args = std::span<const Platform::FormatArg>;

    static void Log(LogKind logType, std::string_view category, std::string_view message);
    static void Log(std::string_view category, std::string_view message);
    static void LogWarning(std::string_view category, std::string_view message);
    static void LogError(std::string_view category, std::string_view message);

    // Formatted overloads: `format` uses numbered placeholders ({0}, {1}, ...) of the platform's
    // composite formatting, in the current culture; a bad format never fails (see
    // `FormatSafely`).
    static void Log(LogKind logType, std::string_view category, std::string_view format, Args args);
    static void Log(std::string_view category, std::string_view format, Args args);
    static void LogError(std::string_view category, std::string_view format, Args args);

    template <class A0, class... A>
    static void Log(LogKind logType, std::string_view category, std::string_view format, const A0& arg0,
                    const A&... args) {
        const Platform::FormatArg list[] = {Platform::MakeFormatArg(arg0), Platform::MakeFormatArg(args)...};
        Log(logType, category, format, Args(list));
    }
    template <class A0, class... A>
    requires(!std::is_convertible_v<const A0&, Args>) static void Log(std::string_view category,
                                                                      std::string_view format, const A0& arg0,
                                                                      const A&... args) {
        const Platform::FormatArg list[] = {Platform::MakeFormatArg(arg0), Platform::MakeFormatArg(args)...};
        Log(LogKind::Log, category, format, Args(list));
    }
    template <class A0, class... A>
    requires(!std::is_convertible_v<const A0&, Args>) static void LogError(std::string_view category,
                                                                           std::string_view format,
                                                                           const A0& arg0, const A&... args) {
        const Platform::FormatArg list[] = {Platform::MakeFormatArg(arg0), Platform::MakeFormatArg(args)...};
        Log(LogKind::Error, category, format, Args(list));
    }

    // The composite format of `format` with `args`. An absent format or argument list gives
    // "{format} (ARGUMENT NULL EXCEPTION: {reason})" (or "(ARGUMENT NULL EXCEPTION: {reason})"
    // without a format); a malformed format, or a placeholder past the arguments, gives
    // "{format} (FORMAT EXCEPTION: {reason})". Other errors propagate.
    static std::string FormatSafely(std::optional<std::string_view> format, std::optional<Args> args);

    // Hands the exception to the platform log (which never filters it), then tells the
    // `OnSevereLog` handlers with kind `Exception` and the exception's full text.
    static void LogException(std::string_view category, const std::exception& exception);
    static void LogException(std::string_view category, const std::exception_ptr& exception);

    // Raised for every line that passes: handlers run synchronously inside the logging call, in
    // the order added; an error a handler raises reaches the caller of the logging operation.
    static LogEvent& OnSevereLog();

    // The app tag made from an application id: upper case, the part after the last ".".
    static std::string MakeTag(std::string_view applicationId);

private:
    static const std::string& Tag();
    static std::string LineTag(std::string_view category);
};

}  // namespace Fennowcraft

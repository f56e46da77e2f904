#pragma once
// The platform log: where every line of the app ends up (standard error by default).
//
// A line has a kind, a tag and a message and is written as one line "tag: message" (the message
// alone when the tag is empty). Lines whose kind does not pass the kind filter are dropped;
// exception lines always pass. Each kind has a stack-trace mode: `Full` appends the native call
// stack of the writing thread to the line; `ScriptOnly` and `None` append nothing (there is no
// separate script stack here).
//
// The debug channel carries lines that help a developer follow a run (the loader's progress
// steps) but are not part of the app's log output: they are written, as "tag: message", only
// while the channel is on (the game's `--verbose`). It is off by default.
//
// Main thread only, like all game state; the output stream is not locked.

#include <cstdint>
#include <exception>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace Platform {

// Severity codes. Values outside 0..4 may reach `Write`; they are filtered like `Log`.
enum class LogKind : std::int32_t { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

enum class StackTraceMode : std::int32_t { None = 0, ScriptOnly = 1, Full = 2 };

class Log {
public:
    // Writes "tag: message" when `kind` passes the filter.
    static void Write(LogKind kind, std::string_view tag, std::string_view message);
    // Writes "tag: message" when the debug channel is on, whatever the kind filter.
    static void Debug(std::string_view tag, std::string_view message);
    static void SetDebugChannel(bool on);
    static bool DebugChannel();
    // Writes the exception's full text (see `ExceptionText`); never filtered.
    static void WriteException(const std::exception& exception);

    // The full text of an exception: its demangled type name, ": " and its message, then the
    // texts of any nested exceptions, one per line.
    static std::string ExceptionText(const std::exception& exception);

    // Lines of kind k pass when k is `Exception`, or when k is not more verbose than `filter`
    // in the order Error, Assert, Warning, Log. The default filter `Log` passes everything.
    static void SetFilter(LogKind filter);
    static LogKind Filter();
    static bool Passes(LogKind kind);

    static void SetStackTraceMode(LogKind kind, StackTraceMode mode);
    // Kinds outside 0..4 report `None`.
    static StackTraceMode GetStackTraceMode(LogKind kind);

    // Redirects output (tests, tools). The stream must outlive its use; nullptr restores stderr.
    static void SetOutput(std::ostream* output);
    static std::ostream& Output();
};

// Captures the platform log's output for the lifetime of the object and restores the previous
// stream afterwards.
class ScopedLogCapture {
public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

    std::string Text() const;
    void Clear();

private:
    struct State;
    std::unique_ptr<State> _state;  // opaque so this header need not include <sstream>
};

// Turns the debug channel on for the lifetime of the object and restores it afterwards.
class ScopedDebugChannel {
public:
    ScopedDebugChannel() : _previous(Log::DebugChannel()) { Log::SetDebugChannel(true); }
    ~ScopedDebugChannel() { Log::SetDebugChannel(_previous); }
    ScopedDebugChannel(const ScopedDebugChannel&) = delete;
    ScopedDebugChannel& operator=(const ScopedDebugChannel&) = delete;

private:
    bool _previous;
};

}  // namespace Platform

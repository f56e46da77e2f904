/*
 * Filters, formats and writes log lines to one output stream, with an optional stack trace per
 * kind. Write drops what Passes rejects, Debug checks only its own switch, and WriteException
 * skips the filter; all three end in WriteLine, which picks the stream and the trace mode. These
 * settings sit in one process-wide state that no lock guards. ScopedLogCapture swaps the output
 * for a string stream during its lifetime.
 */
#include "platform/system/log.hpp"

#include <cxxabi.h>
#include <execinfo.h>

#include <array>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <typeinfo>

#include "platform/core/run_state.hpp"

namespace Platform {

namespace {

struct LogState {
    LogKind filter = LogKind::Log;
    std::array<StackTraceMode, 5> modes{StackTraceMode::ScriptOnly, StackTraceMode::ScriptOnly,
                                        StackTraceMode::ScriptOnly, StackTraceMode::ScriptOnly,
                                        StackTraceMode::ScriptOnly};
    // Not owned; null stands for std::cerr, and a stream set here must outlive its use.
    std::ostream* output = nullptr;
    bool debugChannel = false;
};

LogState& State() {
    static LogState state;
    return state;
}

// A run starts with the default filter and stack-trace modes (Core sets its own at boot); the
// output and the debug channel belong to the process (their scoped owners, the command line).
const RunState::Reset RESET_LOG_LEVELS{[] {
    LogState& state = State();
    const LogState fresh;
    state.filter = fresh.filter;
    state.modes = fresh.modes;
}};

// Guards the indexing of the five-entry mode table, as a cast can give a LogKind any value.
bool IsKnownKind(LogKind kind) {
    const auto value = static_cast<std::int32_t>(kind);
    return value >= 0 && value <= 4;
}

std::string Demangle(const char* name) {
    int status = 0;
    // The demangler returns a malloc'ed buffer, hence std::free; if it fails, the raw name is
    // used.
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(name);
}

// Recurses once per nested exception, giving for example "A: x", then " ---> B: y" on its own
// line. An exception with nothing nested makes rethrow_if_nested return, which ends the chain; one
// not derived from std::exception ends it too.
void AppendNested(std::string& text, const std::exception& exception) {
    try {
        std::rethrow_if_nested(exception);
    } catch (const std::exception& inner) {
        text += "\n ---> ";
        text += Demangle(typeid(inner).name());
        text += ": ";
        text += inner.what();
        AppendNested(text, inner);
    } catch (...) {
        text += "\n ---> unknown exception";
    }
}

void WriteStackTrace(std::ostream& out) {
    std::array<void*, 64> frames{};
    const int count = backtrace(frames.data(), static_cast<int>(frames.size()));
    // The symbols come as one malloc'ed block, so a single free releases the array and its
    // strings.
    std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames.data(), count), &std::free);
    if (!symbols) {
        return;
    }
    // Frame 0 is this function and frame 1 the log entry point: skip both.
    for (int i = 2; i < count; ++i) {
        out << "  at " << symbols.get()[i] << '\n';
    }
}

void WriteLine(LogKind kind, std::string_view line) {
    std::ostream& out = Log::Output();
    out << line << '\n';
    if (Log::GetStackTraceMode(kind) == StackTraceMode::Full) {
        WriteStackTrace(out);
    }
    // Flushed per line so that the text is out even if the process dies right after.
    out.flush();
}

}  // namespace

void Log::Write(LogKind kind, std::string_view tag, std::string_view message) {
    if (!Passes(kind)) {
        return;
    }
    std::string line;
    line.reserve(tag.size() + 2 + message.size());
    if (!tag.empty()) {
        line.append(tag).append(": ");
    }
    line.append(message);
    WriteLine(kind, line);
}

void Log::Debug(std::string_view tag, std::string_view message) {
    if (!State().debugChannel) {
        return;
    }
    std::string line;
    line.reserve(tag.size() + 2 + message.size());
    line.append(tag).append(": ").append(message);
    // Goes out whatever the filter says, but with the stack-trace mode of ordinary lines.
    WriteLine(LogKind::Log, line);
}

void Log::SetDebugChannel(bool on) { State().debugChannel = on; }

bool Log::DebugChannel() { return State().debugChannel; }

void Log::WriteException(const std::exception& exception) {
    WriteLine(LogKind::Exception, ExceptionText(exception));
}

std::string Log::ExceptionText(const std::exception& exception) {
    std::string text = Demangle(typeid(exception).name());
    text += ": ";
    text += exception.what();
    AppendNested(text, exception);
    return text;
}

void Log::SetFilter(LogKind filter) { State().filter = filter; }

LogKind Log::Filter() { return State().filter; }

bool Log::Passes(LogKind kind) {
    if (kind == LogKind::Exception) {
        return true;
    }
    const LogKind filter = State().filter;
    // Needed because the numeric comparison below would let other kinds through; with this filter
    // only exceptions pass.
    if (filter == LogKind::Exception) {
        return false;
    }
    // Kinds outside the known range count as ordinary lines.
    const LogKind effective = IsKnownKind(kind) ? kind : LogKind::Log;
    return static_cast<std::int32_t>(effective) <= static_cast<std::int32_t>(filter);
}

void Log::SetStackTraceMode(LogKind kind, StackTraceMode mode) {
    if (IsKnownKind(kind)) {
        State().modes[static_cast<std::size_t>(kind)] = mode;
    }
}

StackTraceMode Log::GetStackTraceMode(LogKind kind) {
    // Unknown kinds get no trace, even though Passes treats them as ordinary lines.
    return IsKnownKind(kind) ? State().modes[static_cast<std::size_t>(kind)] : StackTraceMode::None;
}

void Log::SetOutput(std::ostream* output) { State().output = output; }

std::ostream& Log::Output() {
    std::ostream* output = State().output;
    return output != nullptr ? *output : std::cerr;
}

struct ScopedLogCapture::State {
    std::ostringstream stream;
    std::ostream* previous = nullptr;
};

ScopedLogCapture::ScopedLogCapture() : _state(std::make_unique<State>()) {
    // Taken before the swap, so captures can nest if they end in reverse order.
    _state->previous = &Log::Output();
    Log::SetOutput(&_state->stream);
}

ScopedLogCapture::~ScopedLogCapture() {
    // Output() turned a null setting into std::cerr, so this turns it back into null. The stream
    // dies only after this body, when the output no longer points at it.
    Log::SetOutput(_state->previous == &std::cerr ? nullptr : _state->previous);
}

std::string ScopedLogCapture::Text() const { return _state->stream.str(); }

void ScopedLogCapture::Clear() { _state->stream.str({}); }

}  // namespace Platform

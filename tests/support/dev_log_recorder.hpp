#pragma once
// Records the developer log's severe lines for a test and keeps them, and the platform log's
// output, off the test's own output.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "framework/log/dev_log.hpp"
#include "platform/core/event.hpp"
#include "platform/system/log.hpp"

namespace Fennowcraft::Testing {

class LogRecorder {
public:
    struct Line {
        LogKind kind;
        std::string tag;
        std::string message;
    };

    LogRecorder() {
        _token = DevLog::OnSevereLog().Add(
            [this](LogKind kind, const std::string& tag, const std::string& message) {
                lines.push_back({kind, tag, message});
            });
    }
    ~LogRecorder() { DevLog::OnSevereLog().Remove(_token); }
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    // Lines whose message contains `fragment`.
    std::size_t Count(std::string_view fragment) const {
        std::size_t n = 0;
        for (const Line& line : lines) n += line.message.find(fragment) != std::string::npos ? 1U : 0U;
        return n;
    }
    std::string Text() const {
        std::string text;
        for (const Line& line : lines) text += line.tag + ": " + line.message + "\n";
        return text;
    }
    std::string PlatformOutput() const { return _capture.Text(); }

    std::vector<Line> lines;

private:
    Platform::ScopedLogCapture _capture;
    Platform::EventToken _token;
};

}  // namespace Fennowcraft::Testing

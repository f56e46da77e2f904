#pragma once
// Shared pieces of the fuzz targets: quiet logs, input splitting, a scratch folder for readers
// that only read files, and property checks that stop the run like a crash.

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/codec/bytes.hpp"
#include "platform/system/log.hpp"

namespace Fuzz {

// Set ZH_FUZZ_VERBOSE to see them when reproducing a finding.
inline bool Verbose() { return std::getenv("ZH_FUZZ_VERBOSE") != nullptr; }

// Readers log every rejected input; writing those lines would make the log the bottleneck.
inline void SilenceLogs() {
    if (Verbose()) return;
    static std::ostream nowhere(nullptr);  // no buffer: every write is dropped
    Platform::Log::SetOutput(&nowhere);
}

// Readers and the engine that report on the standard streams (build-list trouble, option
// errors) would make those the bottleneck too. libFuzzer and the sanitizers write to the
// process's stderr directly and still show.
inline void SilenceStreams() {
    if (Verbose()) return;
    static std::ostream nowhere(nullptr);
    std::cout.rdbuf(nowhere.rdbuf());
    std::cerr.rdbuf(nowhere.rdbuf());
    std::clog.rdbuf(nowhere.rdbuf());
}

// A folder of this process for the inputs of readers that take a file: in memory (/dev/shm)
// where the machine has it, so that writing an input per run costs no disk. Removed at exit;
// the folders of runs that ended in a finding (no exit handlers) go when the next run starts.
inline const std::filesystem::path& ScratchDirectory() {
    static const std::filesystem::path directory = [] {
        std::error_code error;
        std::filesystem::path base = "/dev/shm";
        if (!std::filesystem::is_directory(base, error)) base = std::filesystem::temp_directory_path();
        constexpr std::string_view prefix = "zh-fuzz-";
        for (const auto& entry : std::filesystem::directory_iterator(base, error)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) != 0) continue;
            const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
            if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
                std::filesystem::remove_all(entry.path(), error);
            }
        }
        std::filesystem::path made = base / (std::string(prefix) + std::to_string(::getpid()));
        std::filesystem::remove_all(made, error);
        std::filesystem::create_directories(made);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ScratchDirectory(), ignored);
        });
        return made;
    }();
    return directory;
}

inline void WriteFile(const std::filesystem::path& file, std::string_view content) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", file.c_str());
        std::abort();
    }
}

// A broken property is a finding: report it and abort so that libFuzzer keeps the input.
[[noreturn]] inline void Fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property violated: %s\n", file, line, what);
    std::abort();
}

#define ZH_FUZZ_CHECK(condition) \
    ((condition) ? static_cast<void>(0) : ::Fuzz::Fail(#condition, __FILE__, __LINE__))

// The input as bytes and as text.
inline Platform::ByteView Bytes(const std::uint8_t* data, std::size_t size) { return {data, size}; }
inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return Platform::AsText(Bytes(data, size));
}

// Inputs that start with a mode byte: the byte, then the rest. An empty input is mode 0.
struct Moded {
    std::uint8_t mode = 0;
    Platform::ByteView rest;
};

inline Moded SplitMode(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return {};
    return {data[0], Bytes(data + 1, size - 1)};
}

}  // namespace Fuzz

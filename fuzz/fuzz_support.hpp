#pragma once
// Shared pieces of the fuzz targets: quiet logs, the fixed cipher of the slot readers, input
// splitting and property checks that stop the run like a crash.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <streambuf>
#include <string_view>

#include "platform/codec/bytes.hpp"
#include "platform/system/log.hpp"

namespace Fuzz {

// Readers log every rejected input; writing those lines would make the log the bottleneck.
inline void SilenceLogs() {
    static std::ostream nowhere(nullptr);  // no buffer: every write is dropped
    Platform::Log::SetOutput(&nowhere);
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

#pragma once
// Byte containers shared by the codecs.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace Platform {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

inline ByteView AsBytes(std::string_view text) noexcept {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline std::string_view AsText(ByteView bytes) noexcept {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A growable in-memory byte stream with a read/write position (the position is where the next
// reader starts; writers append or replace the whole content).
struct ByteBuffer {
    Bytes bytes;
    std::size_t position = 0;

    void Assign(ByteView content) {
        bytes.assign(content.begin(), content.end());
        position = 0;
    }
    void Append(ByteView content) { bytes.insert(bytes.end(), content.begin(), content.end()); }
    // The bytes from the position to the end.
    ByteView Remaining() const noexcept {
        return position >= bytes.size() ? ByteView() : ByteView(bytes).subspan(position);
    }
};

}  // namespace Platform

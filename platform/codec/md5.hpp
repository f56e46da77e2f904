#pragma once
// MD5 digest (RFC 1321). Used for content checksums, not for security.

#include <array>
#include <cstdint>

#include "platform/codec/bytes.hpp"

namespace Platform {

class Md5 {
public:
    using Digest = std::array<std::uint8_t, 16>;
    static Digest Compute(ByteView bytes);
};

}  // namespace Platform

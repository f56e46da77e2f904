#pragma once
// Cryptographically strong random bytes (for keys and vectors; not for gameplay).

#include <cstddef>

#include "platform/codec/bytes.hpp"

namespace Platform {

class SecureRandom {
public:
    // Raises `CodecError` when the system source is not available.
    static Bytes Generate(std::size_t count);
};

}  // namespace Platform

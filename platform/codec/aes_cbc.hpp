#pragma once
// AES (128-bit block) in CBC mode with PKCS#7 padding.
//
// Keys are 16, 24 or 32 bytes, vectors 16 bytes; other sizes, cipher text that is not a
// non-empty multiple of 16 bytes, and padding that does not check out raise `CodecError`.

#include "platform/codec/bytes.hpp"

namespace Platform {

class AesCbc {
public:
    static constexpr std::size_t BLOCK_SIZE = 16;
    static bool IsValidKeySize(std::size_t size) noexcept { return size == 16 || size == 24 || size == 32; }

    // The whole cipher text: a multiple of 16 bytes, at least 16.
    static Bytes Encrypt(ByteView key, ByteView iv, ByteView plain);
    static Bytes Decrypt(ByteView key, ByteView iv, ByteView cipher);
};

}  // namespace Platform

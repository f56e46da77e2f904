#pragma once
// The cipher the slot fuzzers and their seed maker share: a fixed AES-256 key and vector, so
// that committed encrypted seeds stay readable. A test key, never a project's.

#include <cstdint>

#include "framework/serialization/aes_encryption.hpp"

namespace Fuzz {

inline const Fennowcraft::AesConfiguration& SlotCipher() {
    static const Fennowcraft::AesConfiguration cipher = [] {
        Platform::Bytes key(32);
        Platform::Bytes iv(16);
        for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(0xA0 + i);
        for (std::size_t i = 0; i < iv.size(); ++i) iv[i] = static_cast<std::uint8_t>(0x10 + 3 * i);
        return Fennowcraft::AesConfiguration(std::move(key), std::move(iv));
    }();
    return cipher;
}

// Mode byte of the slot and wrapper inputs.
enum SlotMode : std::uint8_t {
    Compressed = 1,  // gzip inside
    Encrypted = 2,   // AES around the (compressed) XML
    RawBytes = 4,    // the input is the decoded bytes, not Base64 text
};

}  // namespace Fuzz

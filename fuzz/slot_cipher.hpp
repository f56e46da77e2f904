#pragma once
// The cipher the slot fuzzers and their seed maker share: a fixed AES-256 key and vector, so
// that committed encrypted seeds stay readable. A test key, never a project's.

#include <cstdint>
#include <string>

#include "framework/serialization/aes_encryption.hpp"
#include "platform/codec/base64.hpp"

namespace Fuzz {

inline const Fennowcraft::AESConfiguration& SlotCipher() {
    static const Fennowcraft::AESConfiguration cipher = [] {
        Platform::Bytes key(32);
        Platform::Bytes iv(16);
        for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(0xA0 + i);
        for (std::size_t i = 0; i < iv.size(); ++i) iv[i] = static_cast<std::uint8_t>(0x10 + 3 * i);
        return Fennowcraft::AESConfiguration(std::move(key), std::move(iv));
    }();
    return cipher;
}

// Key material (`key1`) that unmixes with `SlotMixingText()` (`key2`) to `SlotCipher()`, for the
// fuzzers that drive the storage through its settings as the game does.
inline const char* SlotMixingText() { return "FuzzMixing"; }

inline const std::string& SlotKeyMaterial() {
    static const std::string material = [] {
        const Fennowcraft::AESConfiguration& cipher = SlotCipher();
        const std::string text =
            Platform::Base64::Encode(cipher.Key) + "|" + Platform::Base64::Encode(cipher.IV);
        const std::string mixing = SlotMixingText();
        Platform::Bytes mixed(text.begin(), text.end());
        for (std::size_t i = 0; i < mixed.size(); ++i)
            mixed[i] =
                static_cast<std::uint8_t>(mixed[i] ^ static_cast<std::uint8_t>(mixing[i % mixing.size()]));
        return Platform::Base64::Encode(mixed);
    }();
    return material;
}

// Mode byte of the slot and wrapper inputs.
enum SlotMode : std::uint8_t {
    Compressed = 1,  // gzip inside
    Encrypted = 2,   // AES around the (compressed) XML
    RawBytes = 4,    // the input is the decoded bytes, not Base64 text
};

}  // namespace Fuzz

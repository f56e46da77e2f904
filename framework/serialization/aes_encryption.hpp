#pragma once
// The save system's cipher: AES-CBC with PKCS#7 padding under a key loaded from key material.
//
// Key material (`key1` of the storage settings) is Base64 text. Decoded, its bytes are XOR-mixed
// with the ASCII bytes of a mixing text (`key2`; byte j with byte j mod length), and the result
// reads as "<Base64 key>|<Base64 vector>" with a 16, 24 or 32-byte key and a 16-byte vector.

#include <optional>
#include <string>
#include <string_view>

#include "platform/codec/bytes.hpp"

namespace Fennowcraft {

// A cipher configuration: key and initialisation vector. Wiped from memory when destroyed.
struct AESConfiguration {
    Platform::Bytes Key;
    Platform::Bytes IV;

    AESConfiguration() = default;
    AESConfiguration(Platform::Bytes key, Platform::Bytes iv);
    AESConfiguration(const AESConfiguration& other) = default;
    AESConfiguration(AESConfiguration&& other) noexcept = default;
    AESConfiguration& operator=(const AESConfiguration& other);
    AESConfiguration& operator=(AESConfiguration&& other) noexcept;
    ~AESConfiguration();
};

class AESEncryption {
public:
    // The loaded configuration, or none.
    std::optional<AESConfiguration> encryption;

    // Loads the key from key material and mixing text. Returns false (and holds no key) for empty
    // material, material that does not unmix to two Base64 parts separated by "|", or wrong key
    // or vector sizes. Material that is not valid Base64 raises `Platform::CodecError`.
    bool LoadData(std::string_view key, std::string_view unique);

    const AESConfiguration* Configuration() const { return encryption ? &*encryption : nullptr; }

    static Platform::Bytes Encrypt(Platform::ByteView plainTextBytes, const AESConfiguration& symmetricKey);
    // With no configuration the data comes back unchanged. Raises `Platform::CodecError` for a
    // wrong key or damaged data.
    static Platform::Bytes Decrypt(Platform::ByteView encryptedData, const AESConfiguration* symmetricKey);
    // Reads "<Base64 key>|<Base64 vector>" (UTF-8 bytes); further "|" parts are ignored. Raises
    // `Platform::CodecError` when the form or the sizes are wrong.
    static AESConfiguration GetRijndaelKey(Platform::ByteView keyBytes);
    // Replaces the whole buffer by its encryption and rewinds it; no configuration: no change.
    static void EncryptStream(Platform::ByteBuffer& ms, const AESConfiguration* encryption);

    // Fresh key material for a mixing text: a random AES-256 key and vector from the system's
    // secure source, in the form `LoadData` reads. Raises `std::invalid_argument` when the mixing
    // text is empty or not printable ASCII without blanks.
    static std::string CreateKeyMaterial(std::string_view unique);

private:
    static void XorKeyBytes(Platform::Bytes& key, std::string_view unique);
};

}  // namespace Fennowcraft

/*
 * Turns stored key material into an AES key and vector, and encrypts or decrypts byte buffers with
 * them. Loading decodes the Base64 text, undoes the XOR mix and parses the two parts; creating
 * material runs the same steps backwards. The static cipher calls take the configuration as an
 * argument, so `LoadData` must have succeeded before `Configuration` has one to give them. Buffers
 * that held key bytes are overwritten before they are released.
 */
#include "framework/serialization/aes_encryption.hpp"

#include <openssl/crypto.h>

#include <stdexcept>
#include <utility>

#include "platform/codec/aes_cbc.hpp"
#include "platform/codec/base64.hpp"
#include "platform/codec/codec_error.hpp"
#include "platform/codec/secure_random.hpp"

namespace Fennowcraft {

namespace {

// OPENSSL_cleanse is used because a compiler may drop a plain memset on memory that is about to be
// freed.
void Wipe(Platform::Bytes& bytes) {
    if (!bytes.empty()) {
        OPENSSL_cleanse(bytes.data(), bytes.size());
    }
}

// The ASCII bytes of a UTF-8 text: each character outside ASCII becomes one "?".
Platform::Bytes AsciiBytes(std::string_view text) {
    Platform::Bytes bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            bytes.push_back(c);
            ++i;
            continue;
        }
        bytes.push_back('?');
        // The lead byte tells how many bytes the character takes, so "é" (C3 A9) is skipped whole
        // after one "?". The loop stops early at a byte that is not a continuation byte, which
        // keeps a cut-off sequence from swallowing the next character.
        std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        ++i;
        while (--length > 0 && i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) {
            ++i;
        }
    }
    return bytes;
}

}  // namespace

AESConfiguration::AESConfiguration(Platform::Bytes key, Platform::Bytes iv)
    : Key(std::move(key)), IV(std::move(iv)) {}

// The old bytes are wiped first, since assigning may free or shorten their buffer and leave them
// in memory. Without the self-check an object assigned to itself would wipe its own key.
AESConfiguration& AESConfiguration::operator=(const AESConfiguration& other) {
    if (this != &other) {
        Wipe(Key);
        Wipe(IV);
        Key = other.Key;
        IV = other.IV;
    }
    return *this;
}

AESConfiguration& AESConfiguration::operator=(AESConfiguration&& other) noexcept {
    if (this != &other) {
        Wipe(Key);
        Wipe(IV);
        Key = std::move(other.Key);
        IV = std::move(other.IV);
    }
    return *this;
}

AESConfiguration::~AESConfiguration() {
    Wipe(Key);
    Wipe(IV);
}

bool AESEncryption::LoadData(std::string_view key, std::string_view unique) {
    // Dropping the old key first means that every failure below, including a throw from the Base64
    // decoder, leaves no key loaded.
    encryption.reset();
    if (key.empty()) {
        return false;
    }
    Platform::Bytes bytes = Platform::Base64::Decode(key);  // a bad text is the caller's error
    if (bytes.empty() || unique.empty()) {
        return false;
    }
    XorKeyBytes(bytes, unique);
    try {
        // Mixing text that does not match the material usually shows up here as a missing bar, bad
        // Base64 or a wrong size; those errors become a false result.
        encryption = GetRijndaelKey(bytes);
    } catch (const std::exception&) {
        encryption.reset();
    }
    Wipe(bytes);
    return encryption.has_value();
}

// XOR is its own inverse, so this one method both mixes and unmixes. With the mixing text "ab",
// bytes 0, 2, 4 are combined with "a" and bytes 1, 3, 5 with "b".
void AESEncryption::XorKeyBytes(Platform::Bytes& key, std::string_view unique) {
    const Platform::Bytes mix = AsciiBytes(unique);
    if (mix.empty()) {
        return;
    }
    for (std::size_t j = 0; j < key.size(); ++j) {
        key[j] = static_cast<std::uint8_t>(key[j] ^ mix[j % mix.size()]);
    }
}

AESConfiguration AESEncryption::GetRijndaelKey(Platform::ByteView keyBytes) {
    const std::string_view text = Platform::AsText(keyBytes);
    const auto bar = text.find('|');
    if (bar == std::string_view::npos) {
        throw Platform::CodecError("key material has no \"|\" between key and vector");
    }
    const std::string_view rest = text.substr(bar + 1);
    // Without a second bar, find gives npos and substr takes the whole rest.
    const std::string_view ivText = rest.substr(0, rest.find('|'));
    AESConfiguration configuration(Platform::Base64::Decode(text.substr(0, bar)),
                                   Platform::Base64::Decode(ivText));
    if (!Platform::AesCbc::IsValidKeySize(configuration.Key.size())) {
        throw Platform::CodecError("AES key must be 16, 24 or 32 bytes");
    }
    if (configuration.IV.size() != Platform::AesCbc::BLOCK_SIZE) {
        throw Platform::CodecError("AES initialisation vector must be 16 bytes");
    }
    return configuration;
}

Platform::Bytes AESEncryption::Encrypt(Platform::ByteView plainTextBytes,
                                       const AESConfiguration& symmetricKey) {
    return Platform::AesCbc::Encrypt(symmetricKey.Key, symmetricKey.IV, plainTextBytes);
}

Platform::Bytes AESEncryption::Decrypt(Platform::ByteView encryptedData,
                                       const AESConfiguration* symmetricKey) {
    if (symmetricKey == nullptr) {
        return Platform::Bytes(encryptedData.begin(), encryptedData.end());
    }
    return Platform::AesCbc::Decrypt(symmetricKey->Key, symmetricKey->IV, encryptedData);
}

void AESEncryption::EncryptStream(Platform::ByteBuffer& ms, const AESConfiguration* encryption) {
    if (encryption == nullptr) {
        return;
    }
    // `Encrypt` returns a new buffer, so the plain bytes stay readable until its result replaces
    // them.
    ms.bytes = Encrypt(ms.bytes, *encryption);
    ms.position = 0;
}

std::string AESEncryption::CreateKeyMaterial(std::string_view unique) {
    if (unique.empty()) {
        throw std::invalid_argument("the mixing text (key2) must not be empty");
    }
    // Within this range `AsciiBytes` copies each character as it is, so none is reduced to "?" in
    // the mix.
    for (const char c : unique) {
        if (c <= ' ' || c > '~') {
            throw std::invalid_argument("the mixing text (key2) must be printable ASCII without blanks");
        }
    }
    Platform::Bytes key = Platform::SecureRandom::Generate(32);
    Platform::Bytes iv = Platform::SecureRandom::Generate(16);
    // The 32 and 16 random bytes become 44 and 24 Base64 characters, 69 with the bar; after
    // mixing, the second encoding makes 92.
    std::string text = Platform::Base64::Encode(key) + "|" + Platform::Base64::Encode(iv);
    Wipe(key);
    Wipe(iv);
    Platform::Bytes mixed(text.begin(), text.end());
    // This text holds the key in readable form, so it is wiped as soon as its copy exists.
    OPENSSL_cleanse(text.data(), text.size());
    XorKeyBytes(mixed, unique);
    std::string material = Platform::Base64::Encode(mixed);
    Wipe(mixed);
    return material;
}

}  // namespace Fennowcraft

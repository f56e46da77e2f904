#include "platform/codec/base64.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <array>

#include "platform/codec/codec_error.hpp"

namespace Platform {

namespace {

constexpr std::array<bool, 256> MakeAlphabet() {
    std::array<bool, 256> table{};
    for (char c = 'A'; c <= 'Z'; ++c) {
        table[static_cast<unsigned char>(c)] = true;
    }
    for (char c = 'a'; c <= 'z'; ++c) {
        table[static_cast<unsigned char>(c)] = true;
    }
    for (char c = '0'; c <= '9'; ++c) {
        table[static_cast<unsigned char>(c)] = true;
    }
    table[static_cast<unsigned char>('+')] = true;
    table[static_cast<unsigned char>('/')] = true;
    return table;
}

constexpr std::array<bool, 256> ALPHABET = MakeAlphabet();

// Number of "=" at the end, or -1 when the text is not valid Base64.
int PaddingOf(std::string_view text) noexcept {
    if (text.size() % 4 != 0) {
        return -1;
    }
    std::size_t end = text.size();
    int padding = 0;
    while (padding < 2 && end > 0 && text[end - 1] == '=') {
        --end;
        ++padding;
    }
    for (std::size_t i = 0; i < end; ++i) {
        if (!ALPHABET[static_cast<unsigned char>(text[i])]) {
            return -1;
        }
    }
    return padding;
}

// OpenSSL's block functions take int lengths; larger inputs go through in pieces.
constexpr std::size_t CHUNK = 3U * 1024U * 1024U * 64U;  // a multiple of 3 and of 4

}  // namespace

std::string Base64::Encode(ByteView bytes) {
    std::string text(((bytes.size() + 2) / 3) * 4, '\0');
    std::size_t written = 0;
    for (std::size_t offset = 0; offset < bytes.size(); offset += CHUNK) {
        const std::size_t n = std::min(CHUNK, bytes.size() - offset);
        const int produced = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data() + written),
                                             bytes.data() + offset, static_cast<int>(n));
        written += static_cast<std::size_t>(produced);
    }
    text.resize(written);
    return text;
}

bool Base64::IsValid(std::string_view text) noexcept { return PaddingOf(text) >= 0; }

Bytes Base64::Decode(std::string_view text) {
    const int padding = PaddingOf(text);
    if (padding < 0) {
        throw CodecError("the text is not valid Base64");
    }
    Bytes bytes((text.size() / 4) * 3);
    std::size_t written = 0;
    for (std::size_t offset = 0; offset < text.size(); offset += CHUNK) {
        const std::size_t n = std::min(CHUNK, text.size() - offset);
        const int produced = EVP_DecodeBlock(bytes.data() + written,
                                             reinterpret_cast<const unsigned char*>(text.data() + offset),
                                             static_cast<int>(n));
        if (produced < 0) {
            throw CodecError("the text is not valid Base64");
        }
        written += static_cast<std::size_t>(produced);
    }
    // The block decoder counts the padding characters as zero bytes.
    bytes.resize(written - static_cast<std::size_t>(padding));
    return bytes;
}

}  // namespace Platform

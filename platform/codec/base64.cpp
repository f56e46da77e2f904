/*
 * Encodes bytes as Base64 and decodes or validates Base64 text, with OpenSSL doing the block
 * conversion. Decoding first scans the whole text, which settles validity and counts the padding,
 * then drops blanks, converts, and trims the result by that count. Validation is the same scan
 * alone, so both accept the same alphabet, blanks and padding. Long inputs are converted in pieces
 * that end on group boundaries.
 */
#include "platform/codec/base64.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/codec/codec_error.hpp"

namespace Platform {

namespace {

// Indexes go through unsigned char because a plain char may be signed, and a byte above 127 would
// then index below the table.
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

// The blanks a decoder skips.
constexpr bool IsBlank(char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The text without blanks; `storage` holds the copy when one is needed.
std::string_view WithoutBlanks(std::string_view text, std::string& storage) {
    // The result points into either the input or storage, so both must outlive it. Text without
    // blanks is not copied.
    if (std::none_of(text.begin(), text.end(), IsBlank)) {
        return text;
    }
    storage.reserve(text.size());
    std::copy_if(text.begin(), text.end(), std::back_inserter(storage), [](char c) { return !IsBlank(c); });
    return storage;
}

// Number of "=" at the end, or -1 when the text (blanks aside) is not valid Base64.
int PaddingOf(std::string_view text) noexcept {
    std::size_t significant = 0;
    int padding = 0;
    for (const char c : text) {
        if (IsBlank(c)) {
            continue;
        }
        if (c == '=') {
            // At most two "=" may appear, and nothing but blanks or another "=" may follow the
            // first, so "QQ=A" is refused.
            if (++padding > 2) {
                return -1;
            }
        } else if (padding > 0 || !ALPHABET[static_cast<unsigned char>(c)]) {
            return -1;
        }
        ++significant;
    }
    // Padding counts toward the groups of four: "QQ==" returns 2, while "QQ=" has three
    // significant characters and returns -1. Empty or all-blank text returns 0 and is valid.
    return significant % 4 == 0 ? padding : -1;
}

// OpenSSL's block functions take int lengths; larger inputs go through in pieces.
constexpr std::size_t CHUNK = 3U * 1024U * 1024U * 64U;  // a multiple of 3 and of 4

}  // namespace

std::string Base64::Encode(ByteView bytes) {
    std::string text(((bytes.size() + 2) / 3) * 4, '\0');
    std::size_t written = 0;
    // Each piece but the last is a multiple of 3 bytes, so "=" can arise only at the very end.
    // OpenSSL also writes a closing NUL after each piece; the next piece overwrites it, and the
    // last one lands on the string's own terminator.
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

Bytes Base64::Decode(std::string_view input) {
    const int padding = PaddingOf(input);
    if (padding < 0) {
        throw CodecError("the text is not valid Base64");
    }
    std::string storage;
    const std::string_view text = WithoutBlanks(input, storage);
    // Room for three bytes per group, padding included: "QQ==" decodes to 3 bytes here and is cut
    // to 1 at the end.
    Bytes bytes((text.size() / 4) * 3);
    std::size_t written = 0;
    // Blanks are already gone, so each step of CHUNK characters starts on a group of four.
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

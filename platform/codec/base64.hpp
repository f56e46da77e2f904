#pragma once
// Standard Base64 (RFC 4648 alphabet with "+", "/" and "=" padding, no line breaks).
//
// Decoding skips blanks (space, tab, carriage return, line feed) wherever they stand, so a text
// wrapped into lines or pasted with surrounding blanks reads as the same bytes. What remains must
// be a whole number of 4-character groups of the alphabet with "=" only as the final one or two
// characters; anything else is rejected with `CodecError`.

#include <string>
#include <string_view>

#include "platform/codec/bytes.hpp"

namespace Platform {

class Base64 {
public:
    static std::string Encode(ByteView bytes);
    static Bytes Decode(std::string_view text);
    static bool IsValid(std::string_view text) noexcept;
};

}  // namespace Platform

#pragma once
// Names of powers of a thousand and the compact notations built on them.
//
// `Exponents` is the fixed table of 104 entries (exponents 0 to 309 in steps of three, short
// and long English names); `GetExponent` maps any exponent to its entry. Two notations:
//  - letter notation (`To_aa_Notation`): mantissa truncated to three decimals and cut to five
//    characters, then K, M, B, T and the letter codes a..z, aa..zz;
//  - short notation (`GetExponentShort`): mantissa with up to three decimals, then K, M, B, T
//    and the letter codes from b on.
// A letter code outside a..zz is an error (`std::out_of_range`), which both notations pass on
// for numbers past their last code. An absent format falls back to the notation's fixed form
// ("{0:0.000} {1}" for letters, "{0,6:#.#} {1}" for the short notation); an absent culture
// is the invariant culture. Stateless; safe from any thread.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/format/culture.hpp"

namespace Fennowcraft {

class BigInt;

struct ExponentName {
    constexpr ExponentName(int aDigits, std::string_view aAbbr, std::string_view aName) noexcept
        : digits(aDigits), abbr(aAbbr), name(aName) {}

    int digits;             // the decimal exponent named (a multiple of 3)
    std::string_view abbr;  // short name, appended to mantissas
    std::string_view name;  // long name
};

class Exponent {
public:
    static constexpr int ExponentMax = 309;
    static constexpr std::string_view LETTER_FORMAT = "{0:0.000} {1}";
    static constexpr std::string_view SHORT_FORMAT = "{0,6:#.#} {1}";

    static const std::array<ExponentName, 104>& Exponents() noexcept;
    // (999, ".INF", "Infinity"): every exponent above 308.
    static const ExponentName& Infinity() noexcept;

    // Entry 0 for exponents <= 0, entry exponent / 3 for 1..308, `Infinity` from 309 on.
    static const ExponentName& GetExponent(int exponent) noexcept;

    // Letter notation of mantissa x 10^exponent.
    static std::string To_aa_Notation(double mantissa, int exponent,
                                      std::optional<std::string_view> format = LETTER_FORMAT,
                                      const Platform::Culture* culture = nullptr);
    // Letter notation of an integer: its "E4" text in the current culture read back as mantissa
    // and exponent; values from 10,000 on always use the fixed form in the invariant culture.
    static std::string To_aa_Notation(const BigInt& value,
                                      std::optional<std::string_view> format = LETTER_FORMAT,
                                      const Platform::Culture* culture = nullptr);

    // "a".."z" for 0..25, "aa".."zz" for 26..701; anything else throws std::out_of_range.
    static std::string GetEasyExponent(int index);
    static char GetBase26Letter(int i) noexcept { return static_cast<char>('a' + i); }

    // floor(log10(value) + 1) with the logarithm taken through single precision, so 9,999,999
    // counts as 8 digits. Values <= 0 have no digits here and give 0.
    static int GetDigitCount(std::int64_t value) noexcept;

    // Short notation of an integer: "0" for 0; grouped en-US digits ("#,#") below
    // `simpleBelowXdigits` digits (and for every negative value); otherwise the short notation
    // of its leading digits with `SHORT_FORMAT`.
    static std::string GetExponentShort(std::int32_t value, int simpleBelowXdigits);
    static std::string GetExponentShort(std::int64_t value, int simpleBelowXdigits);
    // Short notation of mantissa x 10^exponent; exponents <= 3 print the mantissa alone.
    static std::string GetExponentShort(float mantissa, int exponent, std::optional<std::string_view> format,
                                        const Platform::Culture* culture);
};

}  // namespace Fennowcraft

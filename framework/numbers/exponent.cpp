/*
 * Turns powers of ten into names and letter codes, and numbers into short text. The named table
 * answers lookups by exponent, while the two notations use K, M, B and T and then switch to
 * generated letter codes. Both notations split the exponent by three: the quotient picks the
 * suffix and the remainder is multiplied back into the mantissa. The integer overloads only derive
 * a mantissa and an exponent and pass them on to the overload that writes the text. A null culture
 * means the invariant one throughout.
 */
#include "framework/numbers/exponent.hpp"

#include <cmath>
#include <stdexcept>

#include "framework/numbers/big_int.hpp"
#include "platform/format/format.hpp"
#include "platform/format/number_parse.hpp"

namespace Fennowcraft {

namespace {

// GetExponent uses exponent / 3 as the index, so the rows must rise in steps of 3 from 0 without a
// gap. The last row, 309, sits at index 103, which makes 104 rows; a new row also changes the
// array size here and in Exponents.
constexpr std::array<ExponentName, 104> EXPONENTS{{
    {0, "", ""},
    {3, "K", "Thousand"},
    {6, "M", "Million"},
    {9, "B", "Billion"},
    {12, "T", "Trillion"},
    {15, "Qn", "Quadrillion"},
    {18, "Qt", "Quintillion"},
    {21, "Sx", "Sextillion"},
    {24, "Sp", "Septillion"},
    {27, "Oc", "Octillion"},
    {30, "No", "Nonillion"},
    {33, "Dc", "Decillion"},
    {36, "Und", "Undecillion"},
    {39, "Dud", "Duodecillion"},
    {42, "Trd", "Tredecillion"},
    {45, "Qtd", "Quattuordecillion"},
    {48, "Qnd", "Quindecillion"},
    {51, "Sxd", "Sexdecillion"},
    {54, "Spd", "Septendecillion"},
    {57, "Ocd", "Octodecillion"},
    {60, "Nod", "Novendecillion"},
    {63, "Vig", "Vigintillion"},
    {66, "Unv", "Unvigintillion"},
    {69, "Duv", "Duovigintillion"},
    {72, "Trv", "Trevigintillion"},
    {75, "Qtv", "Quattuorvigintillion"},
    {78, "Qnv", "Quinquavigintillion"},
    {81, "Sxv", "Sexvigintillion"},
    {84, "Spv", "Septemvigintillion"},
    {87, "Ocv", "Octovigintillion"},
    {90, "Nov", "Novemvigintillion"},
    {93, "Trg", "Trigintillion"},
    {96, "Unt", "Untrigintillion"},
    {99, "Dut", "Duotrigintillion"},
    {102, "Trt", "Tretrigintillion"},
    {105, "Qtt", "Quattuortrigintillion"},
    {108, "Qnt", "Quinquatrigintillion"},
    {111, "Sxt", "Sextrigintillion"},
    {114, "Spt", "Septentrigintillion"},
    {117, "Oct", "Octotrigintillion"},
    {120, "Nvt", "Noventrigintillion"},
    {123, "Qug", "Quadragintillion"},
    {126, "Unq", "Unquadragintillion"},
    {129, "Duq", "Duoquadragintillion"},
    {132, "Trq", "Trequadragintillion"},
    {135, "Qtq", "Quattuorquadragintillion"},
    {138, "Qnq", "Quinquaquadragintillion"},
    {141, "Sxq", "Sexquadragintillion"},
    {144, "Spq", "Septenquadragintillion"},
    {147, "Ocq", "Octoquadragintillion"},
    {150, "Nvq", "Novenquadragintillion"},
    {153, "Qng", "Quinquagintillion"},
    {156, "Unu", "Unquinquagintillion"},
    {159, "Duu", "Duoquinquagintillion"},
    {162, "Tru", "Trequinquagintillion"},
    {165, "Qtu", "Quattuorquinquagintillion"},
    {168, "Qnu", "Quinquaquinquagintillion"},
    {171, "Sxu", "Sexquinquagintillion"},
    {174, "Spu", "Septenquinquagintillion"},
    {177, "Ocu", "Octoquinquagintillion"},
    {180, "Nvu", "Novenquinquagintillion"},
    {183, "Sxg", "Sexagintillion"},
    {186, "Uns", "Unsexagintillion"},
    {189, "Dus", "Duosexagintillio"},
    {192, "Trs", "Tresexagintillion"},
    {195, "Qts", "Quattuorsexagintillion"},
    {198, "Qns", "Quinquasexagintillion"},
    {201, "Sxs", "Sexsexagintillion"},
    {204, "Sps", "Septensexagintillion"},
    {207, "Ocs", "Octosexagintillion"},
    {210, "Nvs", "Novensexagintillion"},
    {213, "Seg", "Septuagintillion"},
    {216, "Unp", "Unseptuagintillion"},
    {219, "Dup", "Duoseptuagintillion"},
    {222, "Trp", "Treseptuagintillion"},
    {225, "Qtp", "Quattuorseptuagintillion"},
    {228, "Qnp", "Quinquaseptuagintillion"},
    {231, "Sxp", "Sexseptuagintillion"},
    {234, "Spp", "Septenseptuagintillion"},
    {237, "Ocp", "Octoseptuagintillion"},
    {240, "Nvp", "Novenseptuagintillion"},
    {243, "Ocg", "Octogintillion"},
    {246, "Uno", "Unoctogintillion"},
    {249, "Duo", "Duooctogintillion"},
    {252, "Tro", "Treoctogintillion"},
    {255, "Qto", "Quattuoroctogintillion"},
    {258, "Qno", "Quinquaoctogintillion"},
    {261, "Sxo", "Sexoctogintillion"},
    {264, "Spo", "Septenoctogintillion"},
    {267, "Oco", "Octooctogintillion"},
    {270, "Nvo", "Novenoctogintillion"},
    {273, "Nog", "Nonagintillion"},
    {276, "Unn", "Unnonagintillion"},
    {279, "Dun", "Duononagintillion"},
    {282, "Trn", "Trenonagintillion"},
    {285, "Qtn", "Quattuornonagintillion"},
    {288, "Qnn", "Quinquanonagintillion"},
    {291, "Sxn", "Sexnonagintillion"},
    {294, "Spn", "Septennonagintillion"},
    {297, "Ocn", "Octononagintillion"},
    {300, "Nvn", "Novennonagintillion"},
    {303, "Cen", "Centillion"},
    {306, "Uncn", "Uncentillion"},
    {309, "Ducn", "Duocentillion"},
}};

// Kept outside the table because its exponent does not follow the step of three and would break
// the index rule.
constexpr ExponentName INFINITY_ENTRY{999, ".INF", "Infinity"};

// Indexed by exponent / 3, so 10^12 is the last power with a suffix here. Both notations test for
// a quotient of at most 4 before reading it.
constexpr std::string_view FIRST_SUFFIXES[] = {"", "K", "M", "B", "T"};

const Platform::Culture& Or(const Platform::Culture* culture) {
    return culture ? *culture : Platform::Culture::Invariant();
}

// At most `count` characters (not bytes) of UTF-8 text.
std::string_view FirstCharacters(std::string_view text, std::size_t count) {
    // UTF-8 continuation bytes have the top bits 10 and are not counted, so the cut falls only in
    // front of a whole character. This matters where a culture's decimal separator takes several
    // bytes. The result is a view into the argument, which has to outlive it.
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (seen == count) return text.substr(0, i);
            ++seen;
        }
    }
    return text;
}

float PowerOfTen(int exponent) { return std::pow(10.0f, static_cast<float>(exponent)); }

}  // namespace

const std::array<ExponentName, 104>& Exponent::Exponents() noexcept { return EXPONENTS; }

const ExponentName& Exponent::Infinity() noexcept { return INFINITY_ENTRY; }

const ExponentName& Exponent::GetExponent(int exponent) noexcept {
    // Zero and negative exponents share the first row, whose names are empty.
    if (exponent <= 0) return EXPONENTS[0];
    if (exponent >= ExponentMax) return INFINITY_ENTRY;
    // Exponents between two rows take the lower one: 5 / 3 = 1 gives K. The index stays within the
    // 104 rows as long as ExponentMax is no more than 312.
    return EXPONENTS[static_cast<std::size_t>(exponent / 3)];
}

std::string Exponent::GetEasyExponent(int index) {
    // There are 26 single letters and 26 x 26 pairs, 702 codes in all, which is 26 x 27.
    if (index < 0 || index >= 26 * 27)
        throw std::out_of_range("Letter code index " + std::to_string(index) + " is outside 0 to 701.");
    if (index < 26) return std::string(1, GetBase26Letter(index));
    // The - 1 makes pairs start again at the first letter: index 26 gives letters 0 and 0, and
    // index 701 gives 25 and 25. The braces build a string of two characters; parentheses would
    // select the constructor that takes a count and a character.
    return std::string{GetBase26Letter(index / 26 - 1), GetBase26Letter(index % 26)};
}

std::string Exponent::To_aa_Notation(double mantissa, int exponent, std::optional<std::string_view> format,
                                     const Platform::Culture* culture) {
    double scaled = mantissa;
    int suffix = 0;
    // Below 10^3 there is no suffix, so the whole exponent goes into the mantissa: 1.5 at exponent
    // 2 becomes 150.
    if (exponent < 3) {
        scaled = mantissa * static_cast<double>(PowerOfTen(exponent));
    } else {
        suffix = exponent / 3;
        // The suffix covers only multiples of three, so the rest scales the mantissa: 1.23456 at
        // exponent 16 has quotient 5 and remainder 1, and becomes 12.3456.
        if (const int r = exponent % 3; r != 0) scaled = mantissa * static_cast<double>(PowerOfTen(r));
    }
    // Cutting to three decimals keeps the four-decimal format from rounding up: 999.99999 stays
    // 999.999 instead of showing as 1000.
    const double truncated = std::trunc(scaled * 1000.0) / 1000.0;
    const Platform::Culture& used = Or(culture);
    const std::string digits = Platform::ToString(truncated, "0.####", used);
    // Five characters include the separator and a minus sign, so 12.345 becomes 12.34. The view
    // points into digits, which therefore has to stay alive until the text is built.
    const std::string_view text = FirstCharacters(digits, 5);
    if (suffix == 0) return std::string(text);
    // Letter codes start at quotient 5, which is 10^15, with index 0. GetEasyExponent throws for
    // an index above 701, so exponents from 2121 on end in an exception.
    const std::string letters =
        suffix <= 4 ? std::string(FIRST_SUFFIXES[suffix]) : GetEasyExponent(suffix - 5);
    return Platform::FormatWith(used, format.value_or(LETTER_FORMAT), text, letters);
}

std::string Exponent::To_aa_Notation(const BigInt& value, std::optional<std::string_view> format,
                                     const Platform::Culture* culture) {
    const Platform::Culture& current = Platform::Culture::Current();
    // The scientific text is the source of both parts: 2.5000E+006 splits into mantissa 2.5 and
    // exponent 6. It is written and parsed with the same culture, so the decimal separator
    // matches.
    const std::string text = value.ToString("E4", current);
    float mantissa = 0.0f;
    int exponent = 0;
    const auto plus = text.rfind('+');
    // Without a plus sign there is no exponent to read, so the whole text is taken as the mantissa
    // at exponent 0. A failed parse counts as 0.
    if (plus == std::string::npos) {
        mantissa = Platform::ParseFloat(text, current).value_or(0.0f);
        format = LETTER_FORMAT;
        culture = &Platform::Culture::Invariant();
    } else {
        exponent = Platform::ParseInt32(std::string_view(text).substr(plus + 1)).value_or(0);
        const auto letter = text.find_first_of("Ee");
        mantissa = Platform::ParseFloat(std::string_view(text).substr(0, letter), current).value_or(0.0f);
        // Above 10^3 the caller's format and culture are replaced by the letter format and the
        // invariant culture; up to 10^3 they are passed on.
        if (exponent > 3) {
            format = LETTER_FORMAT;
            culture = &Platform::Culture::Invariant();
        }
    }
    return To_aa_Notation(static_cast<double>(mantissa), exponent, format, culture);
}

int Exponent::GetDigitCount(std::int64_t value) noexcept {
    // The logarithm needs a positive number, so zero and negative values report 0 digits.
    if (value <= 0) return 0;
    const auto logarithm = static_cast<float>(std::log10(static_cast<double>(value)));
    // 999 has a logarithm just under 3 and gives 3 digits, while 1000 reaches 3 exactly and gives
    // 4.
    return static_cast<int>(std::floor(logarithm + 1.0f));
}

std::string Exponent::GetExponentShort(std::int32_t value, int simpleBelowXdigits) {
    // The cast selects the 64-bit overload; without it this function would call itself.
    return GetExponentShort(static_cast<std::int64_t>(value), simpleBelowXdigits);
}

std::string Exponent::GetExponentShort(std::int64_t value, int simpleBelowXdigits) {
    if (value == 0) return "0";
    const int digits = GetDigitCount(value);
    // The sign has a test of its own because GetDigitCount reports 0 for negative values, and a
    // limit of zero or less would otherwise let them through to the short form. The grouped digits
    // follow en-US whatever the current culture is.
    if (value < 0 || digits < simpleBelowXdigits)
        return Platform::ToString(value, "#,#", *Platform::Culture::Find("en-US"));
    // Leaves one digit before the separator: 12345678 has 8 digits, so it is divided by 10^7 to
    // give about 1.2345678 at exponent 7.
    const float mantissa = static_cast<float>(value) / PowerOfTen(digits - 1);
    return GetExponentShort(mantissa, digits - 1, SHORT_FORMAT, nullptr);
}

std::string Exponent::GetExponentShort(float mantissa, int exponent, std::optional<std::string_view> format,
                                       const Platform::Culture* culture) {
    const Platform::Culture& used = Or(culture);
    if (exponent <= 3) return Platform::ToString(mantissa, "#.###", used);
    const int q = exponent / 3;
    // Continuing with 1.2345678 at exponent 7, the quotient 2 selects M and the remainder 1 raises
    // the mantissa to about 12.345678. This has to happen before the mantissa is turned into text.
    if (const int r = exponent % 3; r != 0) mantissa *= PowerOfTen(r);
    const std::string letters = q <= 4 ? std::string(FIRST_SUFFIXES[q]) : GetEasyExponent(q - 4);
    const std::string text = Platform::ToString(mantissa, "#.###", used);
    return Platform::FormatWith(used, format.value_or(SHORT_FORMAT), text, letters);
}

}  // namespace Fennowcraft

/*
 * Keeps a fixed table of number cultures and finds one by name, by POSIX locale or from
 * environment variables. Lookups pass through `Normalise` and then scan the table in order, so
 * they depend on both the spelling rules there and the order of the rows. `Current` asks two
 * function-local statics in turn: the override left by `SetCurrent`, then a cached pointer into
 * the table that it fills at first use. `ResetCurrent` empties both.
 */
#include "platform/format/culture.hpp"

#include <array>
#include <cstdlib>
#include <optional>
#include <utility>

namespace Platform {

namespace {

constexpr const char* NO_BREAK_SPACE = "\u00A0";
constexpr const char* NARROW_NO_BREAK_SPACE = "\u202F";

// Row order matters. Row 0 must stay the invariant culture, and the first row of a language is the
// one `FromLocale` falls back to, so "es-AR" gives es-MX and "pt-AO" gives pt-BR. The array size
// must equal the number of rows, because `Culture` has no default constructor to fill a gap.
struct CultureTable {
    std::array<Culture, 33> entries{{
        Culture("", ".", ",", " "),
        Culture("en-US", ".", ",", " "),
        Culture("en-GB", ".", ",", ""),
        Culture("en-AU", ".", ",", ""),
        Culture("en-CA", ".", ",", ""),
        Culture("en-IE", ".", ",", ""),
        Culture("en-NZ", ".", ",", ""),
        Culture("ja-JP", ".", ",", ""),
        Culture("zh-CN", ".", ",", ""),
        Culture("zh-TW", ".", ",", ""),
        Culture("ko-KR", ".", ",", ""),
        Culture("th-TH", ".", ",", ""),
        Culture("he-IL", ".", ",", ""),
        Culture("es-MX", ".", ",", ""),
        Culture("de-DE", ",", ".", NO_BREAK_SPACE),
        Culture("de-AT", ",", NO_BREAK_SPACE, NO_BREAK_SPACE),
        Culture("de-CH", ".", "\u2019", ""),
        Culture("es-ES", ",", ".", NO_BREAK_SPACE),
        Culture("it-IT", ",", ".", ""),
        Culture("nl-NL", ",", ".", ""),
        Culture("pt-BR", ",", ".", ""),
        Culture("id-ID", ",", ".", ""),
        Culture("tr-TR", ",", ".", ""),
        Culture("da-DK", ",", ".", NO_BREAK_SPACE),
        Culture("fr-FR", ",", NARROW_NO_BREAK_SPACE, NARROW_NO_BREAK_SPACE),
        Culture("fr-CA", ",", NO_BREAK_SPACE, NO_BREAK_SPACE),
        Culture("pt-PT", ",", NO_BREAK_SPACE, ""),
        Culture("ru-RU", ",", NO_BREAK_SPACE, NO_BREAK_SPACE),
        Culture("uk-UA", ",", NO_BREAK_SPACE, ""),
        Culture("pl-PL", ",", NO_BREAK_SPACE, ""),
        Culture("cs-CZ", ",", NO_BREAK_SPACE, NO_BREAK_SPACE),
        Culture("sv-SE", ",", NO_BREAK_SPACE, NO_BREAK_SPACE),
        Culture("fi-FI", ",", NO_BREAK_SPACE, NO_BREAK_SPACE),
    }};
};

const CultureTable& Table() {
    static const CultureTable table;
    return table;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// "de_DE.UTF-8@euro" / "DE-de" -> "de-de" (language and region only, lower case).
std::string Normalise(std::string_view name) {
    // Whichever of the two marks comes first ends the name, so the encoding and modifier are
    // dropped in either order.
    const auto cut = name.find_first_of(".@");
    if (cut != std::string_view::npos) name = name.substr(0, cut);
    std::string out;
    out.reserve(name.size());
    for (char c : name) out.push_back(c == '_' ? '-' : Lower(c));
    return out;
}

// The first argument must already be lower case, since only the table's name is lowered here.
bool SameName(const std::string& normalised, const std::string& cultureName) {
    if (normalised.size() != cultureName.size()) return false;
    for (std::size_t i = 0; i < normalised.size(); ++i)
        if (normalised[i] != Lower(cultureName[i])) return false;
    return true;
}

std::optional<Culture>& Override() {
    static std::optional<Culture> value;
    return value;
}

// Null means "not read yet". An unknown locale is cached as well, because it resolves to the
// invariant row and not to null.
const Culture*& CachedEnvironment() {
    static const Culture* value = nullptr;
    return value;
}

}  // namespace

Culture::Culture(std::string name, std::string decimalSeparator, std::string groupSeparator,
                 std::string percentSpacing, std::string negativeSign, std::string percentSymbol)
    : _name(std::move(name)),
      _decimal(std::move(decimalSeparator)),
      _group(std::move(groupSeparator)),
      _negative(std::move(negativeSign)),
      _percent(std::move(percentSymbol)),
      _percentSpacing(std::move(percentSpacing)) {}

const Culture& Culture::Invariant() { return Table().entries[0]; }

// Unlike `FromLocale`, this gives "C" no special meaning, so that name returns nullptr.
const Culture* Culture::Find(std::string_view name) {
    const std::string key = Normalise(name);
    for (const Culture& c : Table().entries)
        if (SameName(key, c._name)) return &c;
    return nullptr;
}

const Culture& Culture::FromLocale(std::string_view posixLocale) {
    const std::string key = Normalise(posixLocale);
    if (key.empty() || key == "c" || key == "posix") return Invariant();
    if (const Culture* exact = Find(key)) return *exact;
    // Without a '-' the search gives npos and the whole key is the language, so plain "de" reaches
    // the loop and finds de-DE.
    const std::string language = key.substr(0, key.find('-'));
    if (language.size() < 2) return Invariant();
    for (const Culture& c : Table().entries) {
        // The '-' must sit right after the language, which stops partial matches: "fra" does not
        // match "fr-FR", whose character at index 3 is 'F'. The size test comes first because it
        // guards that index.
        if (c._name.size() > language.size() && c._name[language.size()] == '-' &&
            SameName(language, c._name.substr(0, language.size())))
            return c;
    }
    return Invariant();
}

const Culture& Culture::FromEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(variable);
        // The first non-empty variable decides even when its locale is unknown: LC_ALL=xx_YY gives
        // the invariant culture although LANG may be de_DE.
        if (value != nullptr && *value != '\0') return FromLocale(value);
    }
    return Invariant();
}

const Culture& Culture::Current() {
    if (const auto& chosen = Override()) return *chosen;
    const Culture*& cached = CachedEnvironment();
    // `cached` is a reference to the static pointer, so this assignment is what later calls see.
    if (cached == nullptr) cached = &FromEnvironment();
    return *cached;
}

// Stores a copy, so the caller's object need not outlive the call.
void Culture::SetCurrent(const Culture& culture) { Override() = culture; }

void Culture::ResetCurrent() {
    Override().reset();
    CachedEnvironment() = nullptr;
}

}  // namespace Platform

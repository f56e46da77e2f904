#include "platform/format/culture.hpp"

#include <array>
#include <cstdlib>
#include <optional>
#include <utility>

namespace Platform {

namespace {

constexpr const char* kNoBreakSpace = "\u00A0";
constexpr const char* kNarrowNoBreakSpace = "\u202F";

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
        Culture("de-DE", ",", ".", kNoBreakSpace),
        Culture("de-AT", ",", kNoBreakSpace, kNoBreakSpace),
        Culture("de-CH", ".", "\u2019", ""),
        Culture("es-ES", ",", ".", kNoBreakSpace),
        Culture("it-IT", ",", ".", ""),
        Culture("nl-NL", ",", ".", ""),
        Culture("pt-BR", ",", ".", ""),
        Culture("id-ID", ",", ".", ""),
        Culture("tr-TR", ",", ".", ""),
        Culture("da-DK", ",", ".", kNoBreakSpace),
        Culture("fr-FR", ",", kNarrowNoBreakSpace, kNarrowNoBreakSpace),
        Culture("fr-CA", ",", kNoBreakSpace, kNoBreakSpace),
        Culture("pt-PT", ",", kNoBreakSpace, ""),
        Culture("ru-RU", ",", kNoBreakSpace, kNoBreakSpace),
        Culture("uk-UA", ",", kNoBreakSpace, ""),
        Culture("pl-PL", ",", kNoBreakSpace, ""),
        Culture("cs-CZ", ",", kNoBreakSpace, kNoBreakSpace),
        Culture("sv-SE", ",", kNoBreakSpace, kNoBreakSpace),
        Culture("fi-FI", ",", kNoBreakSpace, kNoBreakSpace),
    }};
};

const CultureTable& Table() {
    static const CultureTable table;
    return table;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// "de_DE.UTF-8@euro" / "DE-de" -> "de-de" (language and region only, lower case).
std::string Normalise(std::string_view name) {
    const auto cut = name.find_first_of(".@");
    if (cut != std::string_view::npos) name = name.substr(0, cut);
    std::string out;
    out.reserve(name.size());
    for (char c : name) out.push_back(c == '_' ? '-' : Lower(c));
    return out;
}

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

const Culture*& CachedEnvironment() {
    static const Culture* value = nullptr;
    return value;
}

}  // namespace

Culture::Culture(std::string name, std::string decimalSeparator, std::string groupSeparator,
                 std::string percentSpacing, std::string negativeSign, std::string percentSymbol)
    : name_(std::move(name)),
      decimal_(std::move(decimalSeparator)),
      group_(std::move(groupSeparator)),
      negative_(std::move(negativeSign)),
      percent_(std::move(percentSymbol)),
      percentSpacing_(std::move(percentSpacing)) {}

const Culture& Culture::Invariant() { return Table().entries[0]; }

const Culture* Culture::Find(std::string_view name) {
    const std::string key = Normalise(name);
    for (const Culture& c : Table().entries)
        if (SameName(key, c.name_)) return &c;
    return nullptr;
}

const Culture& Culture::FromLocale(std::string_view posixLocale) {
    const std::string key = Normalise(posixLocale);
    if (key.empty() || key == "c" || key == "posix") return Invariant();
    if (const Culture* exact = Find(key)) return *exact;
    const std::string language = key.substr(0, key.find('-'));
    if (language.size() < 2) return Invariant();
    for (const Culture& c : Table().entries) {
        if (c.name_.size() > language.size() && c.name_[language.size()] == '-' &&
            SameName(language, c.name_.substr(0, language.size())))
            return c;
    }
    return Invariant();
}

const Culture& Culture::FromEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return FromLocale(value);
    }
    return Invariant();
}

const Culture& Culture::Current() {
    if (const auto& chosen = Override()) return *chosen;
    const Culture*& cached = CachedEnvironment();
    if (cached == nullptr) cached = &FromEnvironment();
    return *cached;
}

void Culture::SetCurrent(const Culture& culture) { Override() = culture; }

void Culture::ResetCurrent() {
    Override().reset();
    CachedEnvironment() = nullptr;
}

}  // namespace Platform

#pragma once
// Number cultures: the separators and symbols a formatted number uses.
//
// A `Culture` is a small immutable value. The known cultures live in a static table, so the
// references handed out by `Invariant`, `Find` and `Current` stay valid for the whole run.
// `Current` is the device's number culture, read once from the environment (LC_ALL, then
// LC_NUMERIC, then LANG; "C", "POSIX", unset or unknown give the invariant culture) unless the
// app overrides it with `SetCurrent`. Main thread only, like all engine state.

#include <string>
#include <string_view>

namespace Platform {

class Culture {
public:
    // A custom culture; the known ones come from `Invariant`, `Find` and `FromLocale`.
    // `percentSpacing` goes between the number and the percent symbol of the "P" pattern.
    Culture(std::string name, std::string decimalSeparator, std::string groupSeparator,
            std::string percentSpacing = " ", std::string negativeSign = "-",
            std::string percentSymbol = "%");

    // Point as decimal separator, comma as group separator; the name is empty text.
    static const Culture& Invariant();
    // The culture of a name such as "de-DE", "de_DE" or "de_DE.UTF-8" (case-insensitive),
    // or nullptr when the name is not known. "" is the invariant culture.
    static const Culture* Find(std::string_view name);
    // A POSIX locale name ("fr_FR.UTF-8@euro", "C", "") to its culture. An exact culture is
    // preferred; an unknown region falls back to the language's main culture; anything
    // else (including "C" and "POSIX") is the invariant culture.
    static const Culture& FromLocale(std::string_view posixLocale);
    // Reads LC_ALL, LC_NUMERIC, LANG now (the first one set and not empty wins).
    static const Culture& FromEnvironment();

    // The device's culture: `FromEnvironment` at first use, or the last `SetCurrent`.
    static const Culture& Current();
    static void SetCurrent(const Culture& culture);
    // Forgets any override; the next `Current` reads the environment again.
    static void ResetCurrent();

    const std::string& Name() const noexcept { return _name; }
    const std::string& DecimalSeparator() const noexcept { return _decimal; }
    const std::string& GroupSeparator() const noexcept { return _group; }
    const std::string& NegativeSign() const noexcept { return _negative; }
    const std::string& PercentSymbol() const noexcept { return _percent; }
    const std::string& PercentSpacing() const noexcept { return _percentSpacing; }
    const std::string& NaNSymbol() const noexcept { return _nan; }
    const std::string& PositiveInfinitySymbol() const noexcept { return _positiveInfinity; }
    const std::string& NegativeInfinitySymbol() const noexcept { return _negativeInfinity; }

    friend bool operator==(const Culture& a, const Culture& b) noexcept { return a._name == b._name; }

private:
    std::string _name;
    std::string _decimal;
    std::string _group;
    std::string _negative;
    std::string _percent;
    std::string _percentSpacing;
    std::string _nan = "NaN";
    std::string _positiveInfinity = "Infinity";
    std::string _negativeInfinity = "-Infinity";
};

}  // namespace Platform

#pragma once
// Numeric command-line options: a value is a plain decimal number inside the option's type and
// range, or a usage error. The parser's own conversion takes "-5" for an unsigned option as its
// wrapped value, saturates "99999999999999999999999", reads "010" as octal and lets "nan" pass
// a range check; `NumberIn` refuses all of those and hands the number on in plain decimal.
//
//   app.add_option("--seed", seed)->transform(NumberIn<std::uint64_t>());

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>
#include <type_traits>

template <class T>
std::string NumberText(T value) {
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

// A transform (it rewrites the value), so it goes on with `->transform`, not `->check`.
template <class T>
CLI::Validator NumberIn(T min = std::numeric_limits<T>::lowest(), T max = std::numeric_limits<T>::max()) {
    static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
    // Help shows the range only where it is one a reader would look up.
    const bool openEnded = max == std::numeric_limits<T>::max();
    const std::string range = NumberText(min) + " to " + NumberText(max);
    return CLI::Validator(
        [min, max, range](std::string& text) -> std::string {
            T value{};
            const char* end = text.data() + text.size();
            const auto [stop, error] = std::from_chars(text.data(), end, value);
            bool valid = !text.empty() && error == std::errc() && stop == end;
            if constexpr (std::is_floating_point_v<T>) valid = valid && std::isfinite(value);
            if (!valid || value < min || value > max) {
                return std::string(std::is_integral_v<T> ? "expected a whole number" : "expected a number") +
                       " from " + range + ", got \"" + text + "\"";
            }
            text = NumberText(value);
            return {};
        },
        openEnded ? std::string() : "in [" + NumberText(min) + " - " + NumberText(max) + "]");
}

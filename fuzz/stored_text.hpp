#pragma once
// What a text becomes after the save pipeline writes and reads it: XML reads a carriage return
// (alone or before a line feed) as a line feed, and the writer leaves carriage returns as they
// are, so those are the one change a stored text may show.

#include <optional>
#include <string>
#include <string_view>

#include "framework/serialization/ordered_map.hpp"

namespace Fuzz {

inline std::string AsStored(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out += text[i];
        } else if (i + 1 >= text.size() || text[i + 1] != '\n') {
            out += '\n';
        }
    }
    return out;
}

inline std::optional<std::string> AsStoredRecord(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return AsStored(*text);
}

// The map as it reads back after storing; none when two keys become the same (the reader then
// stops at the repeated key), which only keys with carriage returns can cause.
template <class Map>
std::optional<Map> AsStoredMap(const Map& map) {
    Map stored;
    for (const auto& [key, value] : map) {
        if (!stored.Add(AsStored(key), AsStored(value))) return std::nullopt;
    }
    return stored;
}

}  // namespace Fuzz

#pragma once
// What a text becomes after the save pipeline writes and reads it: the writer stores a carriage
// return (alone or before a line feed) as a line feed, the one change a stored text may show.
// A text holding a character XML cannot carry is not written at all (see `Storable`).

#include <optional>
#include <string>
#include <string_view>

#include "framework/serialization/ordered_map.hpp"
#include "platform/codec/xml.hpp"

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

// Whether the writer takes every text of the map. A reader may hand out texts it does not (from
// a character reference such as "&#1;"); writing such a map fails and logs instead.
template <class Map>
bool Storable(const Map& map) {
    for (const auto& [key, value] : map) {
        if (!Platform::Xml::CanCarry(key) || !Platform::Xml::CanCarry(value)) return false;
    }
    return true;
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

#pragma once
// JSON: nlohmann/json, used directly. `OrderedJson` keeps members in insertion order, which the
// save documents rely on.

#include <nlohmann/json.hpp>

namespace Platform {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Compact text (no blanks between tokens); invalid UTF-8 in strings is replaced rather than
// raising.
inline std::string ToCompactJson(const OrderedJson& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace Platform

#pragma once
// JSON: nlohmann/json, used directly. `OrderedJson` keeps members in insertion order, which the
// save documents rely on.
//
// Data files (scenes, templates, settings assets, the build list) are read with `ParseJson`, the
// one place that turns every way a text can fail to be JSON into a `JsonReadError` naming where
// the fault is. Parsing a text directly with the library lets a number too large for a double
// ("1e400") escape as the library's own range error instead of a parse error.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/codec/codec_error.hpp"

namespace Platform {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Compact text (no blanks between tokens); invalid UTF-8 in strings is replaced rather than
// raising.
inline std::string ToCompactJson(const OrderedJson& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A text that `ParseJson` cannot read. For a bad value inside the document (a number out of
// range) `location` is the path of members and indices to the object holding it and `field` its
// member, with the indices below that member: `{"objects": [{"weights": [1, 1e400]}]}` gives
// location "objects[0]" and field "weights[1]". Both are empty for a fault of the text as a whole
// (malformed, cut short), whose problem carries the line and column instead.
class JsonReadError : public CodecError {
public:
    JsonReadError(std::string location, std::string field, std::string problem);

    const std::string& location() const { return _location; }
    const std::string& field() const { return _field; }
    const std::string& problem() const { return _problem; }

private:
    std::string _location;
    std::string _field;
    std::string _problem;
};

// Arrays and objects nested deeper than this are refused: building, copying and freeing a tree
// recurse once per level, so a text nested without limit would exhaust the stack.
inline constexpr int MAX_JSON_DEPTH = 256;

// Parses a data file's text. Comments are allowed. Throws `JsonReadError` for malformed text
// (a NUL byte anywhere included), nesting deeper than `maxDepth`, and numbers no double can hold
// ("1e400", "-1e400").
Json ParseJson(std::string_view text, int maxDepth = MAX_JSON_DEPTH);

}  // namespace Platform

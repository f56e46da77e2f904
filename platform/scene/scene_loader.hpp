#pragma once
// Engine internals: building object trees from scene and template files.
//
// Object entry format (scenes list them under "objects"; a template file is one entry):
//   {"name": "Prop", "tag": "Untagged", "layer": 0, "active": true,
//    "position": [0, 0, 0], "rotation": [0, 45, 0], "scale": [1, 1, 1],
//    "components": [{"type": "Spinner", "enabled": true, "speed": 90}],
//    "children": [ ...entries... ]}
// or an instance of a template, with optional overrides:
//   {"template": "Zombie", "name": "Zombie 1", "position": [2, 0, 5],
//    "overrides": [{"object": "Body", "type": "Spinner", "speed": 10}],
//    "components": [...extra components...], "children": [...extra children...]}
// In a component entry every key other than "type" and "enabled" is a field; a field whose name
// collides with those may be given in a "fields" object instead. Override entries likewise
// reserve "object" (path below the instance root; empty for the root), "type", "index" (which
// component of that type, default 0), "enabled" and "fields".

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/game_object.hpp"

namespace Platform::Detail {

// Names of scenes, templates and settings assets become file names: only letters, digits, space,
// '_', '-' and '.', not starting with '.', so that a name can never reach outside its folder.
bool IsSafeAssetName(std::string_view name);
// assets/<folder>/<name>.json; throws LoadError for an unsafe name.
std::filesystem::path AssetFile(std::string_view folder, std::string_view name);
std::string DisplayPath(const std::filesystem::path& file);

// Throws LoadError for a missing file or a text `ParseJson` refuses (malformed, nested more than
// `MAX_JSON_DEPTH` levels deep, a number out of range); the error's object path and field are
// then the JSON members leading to the bad value ("objects[0].components[1]", "speed").
// Comments are allowed.
nlohmann::json ParseJsonFile(const std::filesystem::path& file);
nlohmann::json ParseJsonText(std::string_view text, const std::string& displayName);

// Detached objects of a scene document (parents before children), fields and references set.
std::vector<std::unique_ptr<GameObject>> BuildScene(const nlohmann::json& document,
                                                    const std::string& displayName);
// Detached objects of a template document (its root first).
std::vector<std::unique_ptr<GameObject>> BuildTemplate(const nlohmann::json& document,
                                                       const std::string& displayName);

}  // namespace Platform::Detail

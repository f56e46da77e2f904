#pragma once
// Engine internals: deep copies of fields and of object trees.

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/scene/field_json.hpp"
#include "platform/scene/field_visitor.hpp"

namespace Platform {
class GameObject;
class Object;
}  // namespace Platform

namespace Platform::Detail {

// Original object or component -> its copy, for remapping references into a cloned tree.
using ObjectRemap = std::unordered_map<const Object*, Object*>;

// Copies every field of `from` into `to` (same type). References found in `remap` are
// redirected to the mapped object; others are copied as they are.
void CopyFields(FieldTarget from, FieldTarget to, const ObjectRemap* remap);

// Detached deep copy of `original` and its subtree (parents before children). Component fields
// are copied with references into the subtree remapped; the copy's objects belong to no world.
std::vector<std::unique_ptr<GameObject>> CloneTree(const GameObject& original,
                                                   ObjectRemap* remapOut = nullptr);

}  // namespace Platform::Detail

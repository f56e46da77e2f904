#pragma once
// Templates: object trees held outside any scene, cloned with `Instantiate`.
//
// A template file assets/templates/<Name>.json holds one object entry (with its components and
// children) in the same format as scene objects. Templates load once per run on first use and
// stay loaded until the engine shuts down. Their objects are data: they get no lifecycle calls,
// no sequences, and finds never see them.

#include <string>
#include <string_view>

namespace Platform {

class GameObject;

class Templates {
public:
    // The template's root object, loading it on first use. Throws LoadError.
    static GameObject& Get(std::string_view name);
    static GameObject* FindLoaded(std::string_view name);
    // A new empty template built in code (tests); throws std::logic_error if the name is taken.
    static GameObject& Create(std::string name);
    // A new child object below `parent`, an object of a template built in code.
    static GameObject& CreateChild(GameObject& parent, std::string name);
    static void UnloadAll();
};

}  // namespace Platform

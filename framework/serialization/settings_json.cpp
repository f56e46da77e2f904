/*
 * Fills the save manager's settings from the Core asset. The file is read whole and parsed, and
 * its `save` member goes to `Read`, which walks the manager's field list.
 */
#include "framework/serialization/settings_json.hpp"

#include <fstream>
#include <sstream>

#include "framework/serialization/save_game_manager.hpp"
#include "platform/core/app_paths.hpp"

namespace Fennowcraft {

std::filesystem::path SettingsJson::CoreAssetPath() {
    return Platform::AppPaths::AssetsDirectory() / "settings" / "Core.json";
}

void SettingsJson::LoadSaveSettings(const std::filesystem::path& coreAsset, SaveGameManager& manager) {
    std::ifstream file(coreAsset, std::ios::binary);
    if (!file) {
        throw SettingsError(coreAsset.string() + ": cannot be read");
    }
    std::ostringstream text;
    text << file.rdbuf();
    Platform::Json document;
    try {
        document = Platform::ParseJson(text.str());
    } catch (const Platform::JsonReadError& e) {
        // Rewrapped so that callers catch one type and see which file is malformed.
        throw SettingsError(coreAsset.string() + ": " + e.what());
    }
    if (!document.is_object()) {
        throw SettingsError(coreAsset.string() + ": expected an object");
    }
    const auto save = document.find("save");
    if (save == document.end()) {
        return;  // a Core asset without save settings uses the defaults
    }
    // Field names are appended to this path, so a wrong kind in field `x` reports "Core.json:
    // save.x: expected an integer" after the directory.
    Read(*save, manager, coreAsset.string() + ": save");
}

}  // namespace Fennowcraft

#pragma once
// Where the app keeps its files on this device.
//
// The data directory holds the preference store and the analytics events. It defaults to the
// user's data folder ($XDG_DATA_HOME/zombie-horde, else ~/.local/share/zombie-horde) and is set
// once at start-up from `--data-dir`; tests always set a fresh temporary one.

#include <filesystem>

namespace Platform {

class AppPaths {
public:
    static const std::filesystem::path& DataDirectory();
    static void SetDataDirectory(std::filesystem::path directory);
    // The folder holding scenes, templates and settings assets.
    static const std::filesystem::path& AssetsDirectory();
    static void SetAssetsDirectory(std::filesystem::path directory);
};

}  // namespace Platform

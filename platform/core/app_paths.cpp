/*
 * Holds two process-wide directories, each computed from the environment on first use and
 * replaceable through its setter. Nothing here creates them on disk.
 */
#include "platform/core/app_paths.hpp"

#include <cstdlib>

namespace Platform {

namespace {

// An empty variable counts as unset. With only HOME=/home/u set, the result is
// /home/u/.local/share/zombie-horde.
std::filesystem::path DefaultDataDirectory() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return std::filesystem::path(xdg) / "zombie-horde";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / "zombie-horde";
    }
    return std::filesystem::current_path() / "zombie-horde-data";
}

std::filesystem::path DefaultAssetsDirectory() {
    if (const char* dir = std::getenv("ZH_ASSETS_DIR"); dir && *dir) return dir;
#ifdef ZH_DEFAULT_ASSETS_DIR
    return ZH_DEFAULT_ASSETS_DIR;
#else
    return std::filesystem::current_path() / "assets";
#endif
}

// The static is initialised once, so later environment changes have no effect. Callers hold a
// reference to it and therefore see a new value after the setter runs.
std::filesystem::path& DataDir() {
    static std::filesystem::path dir = DefaultDataDirectory();
    return dir;
}

std::filesystem::path& AssetsDir() {
    static std::filesystem::path dir = DefaultAssetsDirectory();
    return dir;
}

}  // namespace

const std::filesystem::path& AppPaths::DataDirectory() { return DataDir(); }
void AppPaths::SetDataDirectory(std::filesystem::path directory) { DataDir() = std::move(directory); }
const std::filesystem::path& AppPaths::AssetsDirectory() { return AssetsDir(); }
void AppPaths::SetAssetsDirectory(std::filesystem::path directory) { AssetsDir() = std::move(directory); }

}  // namespace Platform

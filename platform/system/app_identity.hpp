#pragma once
// Who the running app is and what it runs on.
//
// The application id and version are set once at start-up by the executable (defaults: the
// game's id and the project version); the platform is fixed at build time and the device model
// is read from the running system once.

#include <string>

namespace Platform {

enum class RuntimePlatform { Linux, Windows, MacOS, Android, IPhone, Other };

class AppIdentity {
public:
    // A dotted name such as a reverse-domain package name.
    static const std::string& ApplicationId();
    static void SetApplicationId(std::string id);

    static const std::string& Version();
    static void SetVersion(std::string version);

    static RuntimePlatform Platform();

    // The product name the firmware reports (/sys/class/dmi/id/product_name), else the
    // machine and system from uname ("x86_64 Linux"), else "Unknown".
    static const std::string& DeviceModel();
};

}  // namespace Platform

/*
 * Holds the app's id and version in one process-wide record and answers what platform and device
 * it runs on. The record is built with its defaults on first use; the setters change its strings
 * in place without a lock, so references handed out earlier show the new text. The platform is
 * chosen by the preprocessor, while the device model is looked up once and cached.
 */
#include "platform/system/app_identity.hpp"

#include <sys/utsname.h>

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

#include <fstream>
#include <utility>

#ifndef ZH_APP_VERSION
#define ZH_APP_VERSION "0.0.0"
#endif

namespace Platform {

namespace {

struct Identity {
    std::string applicationId = "com.fennowcraft.zombiehorde";
    std::string version = ZH_APP_VERSION;
};

Identity& State() {
    static Identity identity;
    return identity;
}

std::string Trimmed(std::string text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // Blank text has to leave here, since substr would throw on npos.
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string ReadDeviceModel() {
    std::ifstream file("/sys/class/dmi/id/product_name");
    std::string line;
    if (file && std::getline(file, line)) {
        line = Trimmed(std::move(line));
        if (!line.empty()) {
            return line;
        }
    }
    // Reached when the file is missing, unreadable or has a blank first line.
    utsname names{};
    if (uname(&names) == 0) {
        return std::string(names.machine) + " " + names.sysname;
    }
    return "Unknown";
}

}  // namespace

const std::string& AppIdentity::ApplicationId() { return State().applicationId; }

void AppIdentity::SetApplicationId(std::string id) { State().applicationId = std::move(id); }

const std::string& AppIdentity::Version() { return State().version; }

void AppIdentity::SetVersion(std::string version) { State().version = std::move(version); }

RuntimePlatform AppIdentity::Platform() {
#if defined(__ANDROID__)
    // Android toolchains define __linux__ as well, so this test has to come before the Linux one.
    return RuntimePlatform::Android;
#elif defined(__APPLE__)
#if TARGET_OS_IPHONE
    return RuntimePlatform::IPhone;
#else
    return RuntimePlatform::MacOS;
#endif
#elif defined(_WIN32)
    return RuntimePlatform::Windows;
#elif defined(__linux__)
    return RuntimePlatform::Linux;
#else
    return RuntimePlatform::Other;
#endif
}

const std::string& AppIdentity::DeviceModel() {
    static const std::string model = ReadDeviceModel();
    return model;
}

}  // namespace Platform

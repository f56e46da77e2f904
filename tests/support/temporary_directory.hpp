#pragma once
// A fresh directory under the system's temporary folder, removed with everything in it when the
// object goes away.

#include <filesystem>
#include <string_view>

namespace Platform::Testing {

class TemporaryDirectory {
public:
    explicit TemporaryDirectory(std::string_view prefix = "zh-test");
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const { return _path; }
    // Writes `text` to `relativePath` below the directory, creating folders as needed.
    std::filesystem::path Write(std::string_view relativePath, std::string_view text) const;

private:
    std::filesystem::path _path;
};

}  // namespace Platform::Testing

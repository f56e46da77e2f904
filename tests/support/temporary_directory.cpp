/*
 * Makes a uniquely named directory through mkdtemp, keeps its path for the object's life, writes
 * test files below it and deletes the whole tree in the destructor.
 */
#include "tests/support/temporary_directory.hpp"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace Platform::Testing {

TemporaryDirectory::TemporaryDirectory(std::string_view prefix) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    // mkdtemp replaces the six X characters in place, so it needs a writable, null-terminated
    // copy; afterwards the buffer holds the real name.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("cannot create a temporary directory");
    _path = buffer.data();
}

TemporaryDirectory::~TemporaryDirectory() {
    // With an error_code a failed removal is reported, not thrown; an exception leaving a
    // destructor would terminate the program.
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
}

std::filesystem::path TemporaryDirectory::Write(std::string_view relativePath, std::string_view text) const {
    const std::filesystem::path file = _path / relativePath;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
    return file;
}

}  // namespace Platform::Testing

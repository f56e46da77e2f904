#pragma once
// The log scene tests read hooks back from: test components append what they were called
// with, and each test clears it first (in its fixture's SetUp).

#include <string>
#include <vector>

namespace SceneTests {

using Log = std::vector<std::string>;

inline Log& Events() {
    static Log log;
    return log;
}

}  // namespace SceneTests

#pragma once
// Runs a test in a fixed current culture and restores the environment's afterwards.

#include <gtest/gtest.h>

#include "platform/format/culture.hpp"

namespace Fennowcraft::Testing {

class InCulture : public ::testing::Test {
protected:
    void SetUp() override { Platform::Culture::SetCurrent(*Platform::Culture::Find("en-US")); }
    void TearDown() override { Platform::Culture::ResetCurrent(); }
    static void Use(const char* name) { Platform::Culture::SetCurrent(*Platform::Culture::Find(name)); }
};

}  // namespace Fennowcraft::Testing

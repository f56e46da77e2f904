/*
 * Checks that AppIdentity reports usable values on the running system and that its application id
 * can be overridden.
 */
#include "platform/system/app_identity.hpp"

#include <gtest/gtest.h>

namespace {

using Platform::AppIdentity;

TEST(AppIdentity, ReportsTheRunningAppAndDevice) {
    const std::string id = AppIdentity::ApplicationId();
    EXPECT_NE(id.find('.'), std::string::npos);
    // The override is static state, so the id read above is put back afterwards for later tests.
    AppIdentity::SetApplicationId("org.example.test");
    EXPECT_EQ(AppIdentity::ApplicationId(), "org.example.test");
    AppIdentity::SetApplicationId(id);

    EXPECT_FALSE(AppIdentity::Version().empty());
    EXPECT_FALSE(AppIdentity::DeviceModel().empty());
    EXPECT_EQ(AppIdentity::DeviceModel().find('\n'), std::string::npos);
#if defined(__linux__) && !defined(__ANDROID__)
    EXPECT_EQ(AppIdentity::Platform(), Platform::RuntimePlatform::Linux);
#endif
}

}  // namespace

/*
 * Checks that adding a DebugOnly component writes one line to the platform log, and that Show and
 * SetActive, called on a component, switch its whole game object.
 */
#include "framework/core/debug_only.hpp"

#include <gtest/gtest.h>

#include "framework/core/component_extensions.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/system/log.hpp"

namespace Fennowcraft {
namespace {

TEST(DebugOnly, AnnouncesItselfStraightToThePlatformLog) {
    Platform::Engine engine;
    Platform::ScopedLogCapture capture;
    Platform::GameObject& parent = Platform::GameObject::Create("Menu");
    Platform::GameObject& cheats = Platform::GameObject::Create("Cheats");
    // The parent is there to show that the message names the object alone, 'Cheats', and not a
    // path through 'Menu'.
    cheats.transform().SetParent(&parent.transform());
    cheats.AddComponent<DebugOnly>();
    EXPECT_EQ(capture.Text(), "[Debug Only] object 'Cheats' is present and enabled in this build.\n");
}

TEST(ComponentExtensions, ShowAndSetActiveSwitchTheObject) {
    Platform::Engine engine;
    Platform::ScopedLogCapture capture;
    Platform::GameObject& object = Platform::GameObject::Create("Panel");
    DebugOnly& component = object.AddComponent<DebugOnly>();
    Show(component, false);
    EXPECT_FALSE(object.activeSelf());
    // Starts from the inactive state left by Show, so a call that did nothing would fail here.
    SetActive(component, true);
    EXPECT_TRUE(object.activeSelf());
    SetActive(component, false);
    EXPECT_FALSE(object.activeSelf());
}

}  // namespace
}  // namespace Fennowcraft

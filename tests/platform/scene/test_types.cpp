/*
 * Registers the component and settings types by name, so that "type" entries in the tests' JSON
 * can refer to them.
 */
#include "tests/platform/scene/test_types.hpp"

#include "platform/scene/type_registry.hpp"

ZH_REGISTER_TYPE(SceneTests::Everything, "Everything")
ZH_REGISTER_TYPE(SceneTests::Special, "Special", SceneTests::Everything)
ZH_REGISTER_TYPE(SceneTests::Marker, "Marker")
ZH_REGISTER_TYPE(SceneTests::TestSettings, "TestSettings")
ZH_REGISTER_TYPE(SceneTests::OtherSettings, "OtherSettings")

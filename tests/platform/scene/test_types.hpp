/*
 * Supplies the types that the data tests load, list, edit and clone. Each type with data passes
 * its fields by name to a FieldVisitor, and that single list serves reading and writing alike.
 * Everything gathers the field kinds, Special extends it, and the settings types stand behind its
 * settings link. Counters such as awakeCalls are kept out of the lists, so they record only what
 * happened to that one object.
 */
#pragma once
// Component and settings types used by the data-file tests: one field of every supported kind.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/settings_asset.hpp"

namespace SceneTests {

// The values have gaps, so a mix-up of value and position shows: Angry is the second entry but has
// the value 3.
enum class Mood : std::uint8_t { Calm = 0, Angry = 3, Sleepy = 7 };

// The unnamed argument only selects the overload. The table is static because the returned span
// does not own it and must stay valid after the call.
inline std::span<const Platform::EnumEntry> DescribeEnum(Mood) {
    static constexpr Platform::EnumEntry ENTRIES[] = {{"Calm", 0}, {"Angry", 3}, {"Sleepy", 7}};
    return ENTRIES;
}

struct Range {
    float min = 0.0f;
    float max = 1.0f;
    void VisitFields(Platform::FieldVisitor& v) {
        v.Field("min", min);
        v.Field("max", max);
    }
    // Lets whole vectors of Range be compared with ==, as the cloning test does.
    friend bool operator==(const Range&, const Range&) = default;
};

class IThing {
public:
    virtual ~IThing() = default;
    virtual std::string Describe() const = 0;
};

class TestSettings : public Platform::SettingsAsset {
public:
    int level = 1;
    std::string title = "untitled";
    Platform::Ref<TestSettings> fallback;
    int loadedCalls = 0;
    void VisitFields(Platform::FieldVisitor& v) override {
        v.Field("level", level);
        v.Field("title", title);
        v.Field("fallback", fallback);
    }
    void OnLoaded() override { ++loadedCalls; }
};

// Has no data of its own; it serves as the wrong type to ask for under a name that holds
// TestSettings.
class OtherSettings : public Platform::SettingsAsset {};

// Every field kind, with defaults that differ from zero.
class Everything : public Platform::Component, public IThing {
public:
    bool flag = true;
    std::int32_t count = 3;
    std::int64_t big = 5;
    float speed = 1.5f;
    double precise = 0.25;
    std::string label = "default";
    Mood mood = Mood::Calm;
    Platform::Vector2 size{1.0f, 2.0f};
    Platform::Vector3 offset{0.0f, 1.0f, 0.0f};
    Platform::Quaternion turn{1.0f, 0.0f, 0.0f, 0.0f};
    Platform::Color tint = Platform::Color::White();
    std::vector<float> weights{1.0f};
    Range range;
    std::vector<Range> ranges;
    Platform::Ref<Platform::GameObject> target;
    Platform::Ref<Everything> partner;
    Platform::Ref<IThing> thing;
    Platform::Ref<TestSettings> settings;
    std::vector<Platform::Ref<Platform::GameObject>> targets;

    int awakeCalls = 0;
    void Awake() override { ++awakeCalls; }
    std::string Describe() const override { return label; }

    // The order here is the order in which fields are listed. A member added to the class without
    // a line here is neither read from JSON nor listed.
    void VisitFields(Platform::FieldVisitor& v) override {
        v.Field("flag", flag);
        v.Field("count", count);
        v.Field("big", big);
        v.Field("speed", speed);
        v.Field("precise", precise);
        v.Field("label", label);
        v.Field("mood", mood);
        v.Field("size", size);
        v.Field("offset", offset);
        v.Field("turn", turn);
        v.Field("tint", tint);
        v.Field("weights", weights);
        v.Field("range", range);
        v.Field("ranges", ranges);
        v.Field("target", target);
        v.Field("partner", partner);
        v.Field("thing", thing);
        v.Field("settings", settings);
        v.Field("targets", targets);
    }
};

// A subclass, to show that base fields come first and that lookups match the base.
class Special : public Everything {
public:
    float extra = 9.0f;
    void VisitFields(Platform::FieldVisitor& v) override {
        // Without this call a Special would lose every inherited field; making it first keeps
        // "extra" last.
        Everything::VisitFields(v);
        v.Field("extra", extra);
    }
};

class Marker : public Platform::Component {};

}  // namespace SceneTests

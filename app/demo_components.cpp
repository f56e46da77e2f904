// The two behaviours of the demo scene: a prop that spins and a timed sequence that reports now
// and then. They show the smallest useful component and sequence, and give headless runs of the
// demo something to do.

#include <cstdio>
#include <iostream>

#include "platform/core/time.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/field_visitor.hpp"
#include "platform/scene/sequence.hpp"
#include "platform/scene/type_registry.hpp"

namespace Demo {

// Turns its object about `axis` (local) at `speed` degrees per second of game time.
class Spinner : public Platform::Component {
public:
    float speed = 90.0f;
    Platform::Vector3 axis{0.0f, 1.0f, 0.0f};

    void VisitFields(Platform::FieldVisitor& v) override {
        v.Field("speed", speed);
        v.Field("axis", axis);
    }

    void Update() override { transform().Rotate(axis, speed * Platform::Time::deltaTime()); }
};

// Every `interval` seconds writes one line with the tick number, the game time and the yaw of
// `watched` (when set).
class Announcer : public Platform::Component {
public:
    float interval = 2.0f;
    std::string message = "demo";
    Platform::Ref<Platform::GameObject> watched;

    void VisitFields(Platform::FieldVisitor& v) override {
        v.Field("interval", interval);
        v.Field("message", message);
        v.Field("watched", watched);
    }

    void Start() override { StartSequence(Announce(this)); }

private:
    static Platform::Sequence Announce(Platform::Ref<Announcer> self) {
        for (int tick = 1; self; ++tick) {
            co_await Platform::WaitForSeconds(self->interval);
            if (!self) co_return;
            char line[160];
            if (Platform::GameObject* target = self->watched.Get()) {
                std::snprintf(line, sizeof line, "%s: tick %d at %.2f s, \"%s\" yaw %.1f",
                              self->message.c_str(), tick, Platform::Time::timeAsDouble(),
                              target->name().c_str(),
                              static_cast<double>(target->transform().eulerAngles().y));
            } else {
                std::snprintf(line, sizeof line, "%s: tick %d at %.2f s", self->message.c_str(), tick,
                              Platform::Time::timeAsDouble());
            }
            std::cout << line << '\n';
        }
    }
};

}  // namespace Demo

ZH_REGISTER_TYPE(Demo::Spinner, "Spinner")
ZH_REGISTER_TYPE(Demo::Announcer, "Announcer")

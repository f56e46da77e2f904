#pragma once
// The registry of framework services, created and driven by Core:
//   construction (creators) -> AddService (InjectServices handlers) -> Initialize ->
//   UpdateServices every frame, GetService<T> at any time, RestartServices on restart,
//   DisableServices once at shutdown.
//
// A service is registered at most once, in the order of its first registration, which is the
// order of every call on the services. Services are never removed. Main thread only.

#include <algorithm>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/i_fennow_service.hpp"
#include "framework/core/i_updatable.hpp"
#include "framework/core/type_names.hpp"
#include "platform/scene/frame_hooks.hpp"

namespace Fennowcraft {

class ServiceCreator;

// A service's Initialize raised an error; the cause is nested (std::rethrow_if_nested).
class ServiceInitializationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// More than one registered service matches the type asked for.
class AmbiguousServiceError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class ServiceLocator {
public:
    static constexpr std::string_view CATEGORY = "Core";

    // Registers the service of each creator, in order. A missing creator, or one that makes no
    // service, is logged as an error and skipped.
    explicit ServiceLocator(std::span<ServiceCreator* const> serviceCreators);
    ServiceLocator(const ServiceLocator&) = delete;
    ServiceLocator& operator=(const ServiceLocator&) = delete;

    // Adds `service` unless it is already registered; an `IUpdatable` service is also ticked.
    // The shared form keeps the service alive with the registry; the reference form does not
    // (the caller keeps it alive while Core runs).
    void AddService(std::shared_ptr<IFennowService> service);
    void AddService(IFennowService& service);

    // Calls every service's Initialize in order. When one raises an error the rest are skipped
    // and `ServiceInitializationError` "Core Service failed to initialize: <class name>" is
    // raised with the cause nested.
    void Initialize();

    // The one registered service that is a T (the class, a subclass, or an implementation of
    // the interface T). None, with the error "Service of type <T> could not be found!" logged
    // (category "Core"), when there is none; `AmbiguousServiceError` when there are several.
    template <typename T>
    T* GetService() const;

    void RestartServices();
    void DisableServices();
    // Ticks the `IUpdatable` services in order, through the frame's hook lists
    // (platform/scene/frame_hooks.hpp); one registered while they tick is ticked in that round.
    // Allocates nothing.
    void UpdateServices();

    std::span<IFennowService* const> Services() const { return _services; }

private:
    void CreateServices(std::span<ServiceCreator* const> serviceCreators);
    static void ReportNotFound(const std::string& typeName);
    [[noreturn]] static void ReportAmbiguous(const std::string& typeName);

    std::vector<IFennowService*> _services;
    // Keyed by the place in `_services`.
    Platform::FrameHooks<IUpdatable> _updatableServices;
    std::vector<std::shared_ptr<IFennowService>> _owned;
};

template <typename T>
T* ServiceLocator::GetService() const {
    T* found = nullptr;
    for (IFennowService* service : _services) {
        if (auto* match = dynamic_cast<T*>(service)) {
            if (found != nullptr) ReportAmbiguous(SimpleTypeName<T>());
            found = match;
        }
    }
    if (found == nullptr) ReportNotFound(SimpleTypeName<T>());
    return found;
}

}  // namespace Fennowcraft

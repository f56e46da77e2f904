/*
 * Collects services into one ordered list and drives their initialise, restart, disable and update
 * calls from it. The shared AddService records ownership in `_owned` and passes a new service on
 * to the reference form, which fills `_services` with raw pointers and hooks updatable services
 * into the frame list. Apart from updates, the calls walk the list by index, so a service
 * registered during a walk is reached by it.
 */
#include "framework/core/service_locator.hpp"

#include <exception>
#include <typeinfo>

#include "framework/core/i_restartable.hpp"
#include "framework/core/service_creator.hpp"
#include "framework/log/dev_log.hpp"

namespace Fennowcraft {

ServiceLocator::ServiceLocator(std::span<ServiceCreator* const> serviceCreators) {
    CreateServices(serviceCreators);
}

void ServiceLocator::CreateServices(std::span<ServiceCreator* const> serviceCreators) {
    for (std::size_t i = 0; i < serviceCreators.size(); ++i) {
        ServiceCreator* creator = serviceCreators[i];
        if (creator == nullptr) {
            DevLog::LogError(CATEGORY, "Service creator {0} is missing; it is skipped", i);
            continue;
        }
        std::shared_ptr<IFennowService> service = creator->CreateService();
        if (service == nullptr) {
            // typeid of the dereferenced pointer names the creator's own class rather than
            // ServiceCreator.
            DevLog::LogError(CATEGORY, "Service creator {0} ({1}) created no service; it is skipped", i,
                             SimpleTypeName(typeid(*creator)));
            continue;
        }
        AddService(std::move(service));
    }
}

void ServiceLocator::AddService(std::shared_ptr<IFennowService> service) {
    if (service == nullptr) return;
    // Taken before the move below, which leaves `service` empty.
    IFennowService* raw = service.get();
    if (std::find(_services.begin(), _services.end(), raw) != _services.end()) return;
    _owned.push_back(std::move(service));
    AddService(*raw);
}

void ServiceLocator::AddService(IFennowService& service) {
    // Duplicates are judged by address, so two objects of one class both register, and GetService
    // then throws for that class.
    if (std::find(_services.begin(), _services.end(), &service) != _services.end()) return;
    _services.push_back(&service);
    // The key is read after the push: the first service gets 1, and keys keep rising in
    // registration order, with gaps for services that are not updatable.
    if (auto* updatable = dynamic_cast<IUpdatable*>(&service))
        _updatableServices.Add(updatable, _services.size());
}

void ServiceLocator::Initialize() {
    // By index: a service may add services while it initialises; they are initialised too.
    for (std::size_t i = 0; i < _services.size(); ++i) {
        // Refers to the service itself, not to the vector's slot, so it stays valid for the error
        // message if Initialize adds services and the vector reallocates.
        IFennowService& service = *_services[i];
        try {
            service.Initialize();
        } catch (...) {
            std::throw_with_nested(ServiceInitializationError("Core Service failed to initialize: " +
                                                              SimpleTypeName(typeid(service))));
        }
    }
}

void ServiceLocator::RestartServices() {
    for (std::size_t i = 0; i < _services.size(); ++i) {
        if (auto* restartable = dynamic_cast<IRestartable*>(_services[i])) restartable->Restart();
    }
}

// Runs in registration order, not in reverse, so a service is disabled before those registered
// after it.
void ServiceLocator::DisableServices() {
    for (std::size_t i = 0; i < _services.size(); ++i) _services[i]->Disable();
}

void ServiceLocator::UpdateServices() {
    _updatableServices.Run([](IUpdatable& service) { service.Update(); });
}

// Only logs, so GetService goes on to return null; ReportAmbiguous throws instead.
void ServiceLocator::ReportNotFound(const std::string& typeName) {
    DevLog::LogError(CATEGORY, "Service of type {0} could not be found!", typeName);
}

void ServiceLocator::ReportAmbiguous(const std::string& typeName) {
    throw AmbiguousServiceError("More than one service of type " + typeName + " is registered");
}

}  // namespace Fennowcraft

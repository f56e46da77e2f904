/*
 * Drives a ServiceLocator built from creators and checks what its services are told, and in what
 * order. The services write their calls into the shared _journal, so a test compares one expected
 * list, while messages about missing services and creators are read from _log. Make wraps each
 * service in a FixedCreator that returns that same object, which lets the tests compare addresses
 * and hold on to a service while the locator works on it.
 */
#include "framework/core/service_locator.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core_test_support.hpp"
#include "framework/core/service_creator.hpp"

namespace Fennowcraft {
namespace {

using CoreTest::FixedCreator;
using CoreTest::Journal;
using CoreTest::JournalService;
using CoreTest::RestartableService;
using CoreTest::UpdatableService;

// Adds no behaviour, only a distinct class: the lookup test needs a subclass to find through its
// base, and the tick test a second updatable type.
class OtherUpdatable : public UpdatableService {
public:
    using UpdatableService::UpdatableService;
};

class ServiceLocatorTest : public ::testing::Test {
protected:
    // A locator over creators of `services`, in order.
    std::unique_ptr<ServiceLocator> Make(const std::vector<std::shared_ptr<IFennowService>>& services) {
        std::vector<ServiceCreator*> pointers;
        for (const auto& service : services) {
            // A service listed twice gets two creators, which is how a test sets up a duplicate.
            _creators.push_back(std::make_unique<FixedCreator>(service));
            pointers.push_back(_creators.back().get());
        }
        return std::make_unique<ServiceLocator>(pointers);
    }

    Journal _journal;
    CoreTest::LogRecorder _log;

private:
    // The locator is built from raw pointers, so the fixture keeps the creators alive. Holding
    // them by unique_ptr keeps their addresses fixed when the vector grows.
    std::vector<std::unique_ptr<FixedCreator>> _creators;
};

TEST_F(ServiceLocatorTest, ServiceMadeByTwoCreatorsIsRegisteredInitialisedTickedAndDisabledOnce) {
    auto shared = std::make_shared<UpdatableService>("Shared", _journal);
    auto other = std::make_shared<JournalService>("Other", _journal);
    auto locator = Make({shared, other, shared});
    locator->AddService(*shared);  // also by reference: still once
    // Four registrations of two objects leave two entries; the journal below shows that the first
    // registration sets the place, Shared before Other.
    ASSERT_EQ(locator->Services().size(), 2U);

    locator->Initialize();
    locator->UpdateServices();
    locator->DisableServices();
    EXPECT_EQ(_journal, (Journal{"Shared.Initialize", "Other.Initialize", "Shared.Update", "Shared.Disable",
                                 "Other.Disable"}));
}

TEST_F(ServiceLocatorTest, OnlyUpdatableServicesAreTickedInRegistrationOrder) {
    auto first = std::make_shared<UpdatableService>("First", _journal);
    auto plain = std::make_shared<JournalService>("Plain", _journal);
    auto second = std::make_shared<OtherUpdatable>("Second", _journal);
    auto locator = Make({first, plain});
    locator->AddService(second);
    // Initialize is not called: ticking does not depend on it. Second joined after construction
    // and still follows First in both rounds.
    for (int frame = 0; frame < 2; ++frame) locator->UpdateServices();
    EXPECT_EQ(_journal, (Journal{"First.Update", "Second.Update", "First.Update", "Second.Update"}));
}

// A service registered by another's tick is ticked in that same round, after the others.
TEST_F(ServiceLocatorTest, ServiceRegisteredDuringTheTickIsTickedInThatRound) {
    class Registering : public UpdatableService {
    public:
        using UpdatableService::UpdatableService;
        void Update() override {
            UpdatableService::Update();
            // The exchange empties late as it hands the service over, so only the first tick
            // registers it and the second round just ticks all three.
            if (locator != nullptr && late != nullptr) locator->AddService(std::exchange(late, nullptr));
        }
        ServiceLocator* locator = nullptr;
        std::shared_ptr<IFennowService> late;
    };
    auto registering = std::make_shared<Registering>("First", _journal);
    auto locator = Make({registering, std::make_shared<UpdatableService>("Second", _journal)});
    // Can be set only now, since the locator is built from this very service; nothing has called
    // Update yet.
    registering->locator = locator.get();
    registering->late = std::make_shared<UpdatableService>("Late", _journal);
    locator->UpdateServices();
    locator->UpdateServices();
    EXPECT_EQ(_journal, (Journal{"First.Update", "Second.Update", "Late.Update", "First.Update",
                                 "Second.Update", "Late.Update"}));
}

TEST_F(ServiceLocatorTest, RestartTellsOnlyRestartableServices) {
    auto locator = Make({std::make_shared<JournalService>("Plain", _journal),
                         std::make_shared<RestartableService>("R", _journal)});
    locator->RestartServices();
    EXPECT_EQ(_journal, (Journal{"R.Restart"}));
}

TEST_F(ServiceLocatorTest, FailingInitializeStopsAtOnceWithTheClassNameAndCause) {
    auto failing = std::make_shared<RestartableService>("Failing", _journal);
    // Thrown after the service has journaled its call, which is why "Failing.Initialize" still
    // appears in the list below.
    failing->onInitialize = [] { throw std::invalid_argument("bad settings"); };
    auto locator = Make({std::make_shared<JournalService>("A", _journal), failing,
                         std::make_shared<JournalService>("C", _journal)});
    try {
        locator->Initialize();
        FAIL() << "Initialize should raise";
    } catch (const ServiceInitializationError& error) {
        // The message carries the class name, not the instance name "Failing".
        EXPECT_STREQ(error.what(), "Core Service failed to initialize: RestartableService");
        // Throws the exception carried inside the error; were nothing nested, it would return
        // quietly and the expectation would fail.
        EXPECT_THROW(std::rethrow_if_nested(error), std::invalid_argument);
    }
    // C has no entry because the failure ends the round before its turn.
    EXPECT_EQ(_journal, (Journal{"A.Initialize", "Failing.Initialize"}));
}

TEST_F(ServiceLocatorTest, ServiceAddedWhileInitialisingIsInitialisedToo) {
    auto late = std::make_shared<JournalService>("Late", _journal);
    auto first = std::make_shared<UpdatableService>("First", _journal);
    std::unique_ptr<ServiceLocator> locator;
    // Captures the still empty pointer by reference; Make fills it before Initialize runs the
    // lambda.
    first->onInitialize = [&] { locator->AddService(late); };
    locator = Make({first});
    locator->Initialize();
    EXPECT_EQ(_journal, (Journal{"First.Initialize", "Late.Initialize"}));
}

TEST_F(ServiceLocatorTest, LookupMatchesClassesSubclassesAndInterfaces) {
    auto plain = std::make_shared<JournalService>("Plain", _journal);
    auto updatable = std::make_shared<OtherUpdatable>("Updatable", _journal);
    auto locator = Make({plain, updatable});

    EXPECT_EQ(locator->GetService<OtherUpdatable>(), updatable.get());
    EXPECT_EQ(locator->GetService<UpdatableService>(), updatable.get()) << "a subclass matches its base";
    // The comparison converts both sides to IUpdatable*, so it does not matter where that base
    // lies within the object.
    EXPECT_EQ(locator->GetService<IUpdatable>(), updatable.get())
        << "an implementation matches its interface";
    EXPECT_TRUE(_log.lines.empty()) << _log.Text();

    // A miss is not an exception: the caller gets null and one log line naming the requested type.
    // Two matches do throw, as shown below.
    EXPECT_EQ(locator->GetService<RestartableService>(), nullptr);
    ASSERT_EQ(_log.lines.size(), 1U);
    EXPECT_EQ(_log.lines[0].message, "Service of type RestartableService could not be found!");
    EXPECT_NE(_log.lines[0].tag.find("][Core]"), std::string::npos);

    // Both are JournalServices: the caller sees the ambiguity.
    EXPECT_THROW(locator->GetService<JournalService>(), AmbiguousServiceError);
    EXPECT_THROW(locator->GetService<IFennowService>(), AmbiguousServiceError);
}

TEST_F(ServiceLocatorTest, MissingCreatorsAndCreatorsWithoutServiceAreSkipped) {
    FixedCreator empty;
    auto real = std::make_shared<JournalService>("Real", _journal);
    FixedCreator working(real);
    // The messages count positions in this array, with the null entry as 0 and empty as 1, while
    // the one real service comes first in Services.
    ServiceCreator* const creators[] = {nullptr, &empty, &working};
    ServiceLocator locator(creators);
    ASSERT_EQ(locator.Services().size(), 1U);
    EXPECT_EQ(locator.Services()[0], real.get());
    EXPECT_EQ(_log.Count("Service creator 0 is missing"), 1U) << _log.Text();
    EXPECT_EQ(_log.Count("Service creator 1 (FixedCreator) created no service"), 1U) << _log.Text();
}

}  // namespace
}  // namespace Fennowcraft

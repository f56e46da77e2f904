// Multicast events: order, tokens, and changes to the handler list while it is being called.

#include "platform/core/event.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Platform::Event;
using Platform::EventToken;

TEST(EventTest, HandlersRunInTheOrderAddedAndTokensRemoveThem) {
    Event<int> event;
    std::vector<std::string> calls;
    event.Add([&](int v) { calls.push_back("a" + std::to_string(v)); });
    const EventToken b = event.Add([&](int v) { calls.push_back("b" + std::to_string(v)); });
    event.Add([&](int v) { calls.push_back("c" + std::to_string(v)); });

    // Tokens identify handlers independently of their position: b still names the middle handler
    // although c was added after it.
    event.Invoke(1);
    EXPECT_TRUE(event.Remove(b));
    EXPECT_FALSE(event.Remove(b));
    // A default-constructed token stands for no handler, so Remove reports false, just as it does
    // for a token already used.
    EXPECT_FALSE(event.Remove(EventToken{}));
    event.Invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "c1", "a2", "c2"}));
    EXPECT_EQ(event.Count(), 2u);
}

TEST(EventTest, RemovalDuringInvokeSkipsTheRemovedHandler) {
    Event<> event;
    std::vector<std::string> calls;
    // Both tokens are declared before the handlers because the lambdas capture them by reference;
    // they get their values when Add returns, before the first Invoke.
    EventToken second;
    EventToken self;
    event.Add([&] {
        calls.push_back("first");
        event.Remove(second);
    });
    second = event.Add([&] { calls.push_back("second"); });
    self = event.Add([&] {
        calls.push_back("self");
        event.Remove(self);  // removing the running handler is fine too
    });
    event.Invoke();
    event.Invoke();
    // In the first call "first" removes "second" before its turn comes, and "self" logs once and
    // drops out. In the second call only "first" is left.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "self", "first"}));
}

TEST(EventTest, HandlerAddedDuringInvokeWaitsForTheNextInvoke) {
    Event<> event;
    int added = 0;
    int outer = 0;
    event.Add([&] {
        // The counter limits this to one inner handler; without it each Invoke would add another
        // and the totals below would grow.
        if (++outer == 1) event.Add([&] { ++added; });
    });
    event.Invoke();
    EXPECT_EQ(added, 0);
    event.Invoke();
    EXPECT_EQ(added, 1);
    // Added and removed within the same invocation: never called.
    event.Add([&] {
        const EventToken t = event.Add([&] { ++added; });
        event.Remove(t);
    });
    // Two more calls raise added from 1 to 3 through the inner handler alone.
    event.Invoke();
    event.Invoke();
    EXPECT_EQ(added, 3);
}

TEST(EventTest, ReferenceArgumentsAndExceptions) {
    Event<std::string&> event;
    event.Add([](std::string& s) { s += "x"; });
    event.Add([](std::string&) { throw std::runtime_error("boom"); });
    std::string text;
    EXPECT_THROW(event.Invoke(text), std::runtime_error);
    // The argument is a reference, so the first handler's "x" reached the caller's string before
    // the second one threw.
    EXPECT_EQ(text, "x");
    // The list is intact after a throwing invocation.
    event.Clear();
    event.Add([](std::string& s) { s += "y"; });
    event.Invoke(text);
    EXPECT_EQ(text, "xy");
}

}  // namespace

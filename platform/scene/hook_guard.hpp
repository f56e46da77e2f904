#pragma once
// Engine internals: calling component hooks so that one failing component cannot take the frame
// loop down. An exception escaping a hook is logged to stderr and the loop goes on; a LoadError
// (bad data, which the host reports and exits on) passes through.

#include <exception>
#include <iostream>
#include <string_view>

#include "platform/scene/component.hpp"
#include "platform/scene/load_error.hpp"

namespace Platform::Detail {

void LogHookFailure(const Component& component, std::string_view hook, const char* what);

template <typename F>
void GuardedHook(Component& component, std::string_view hook, F&& call) {
    try {
        call();
    } catch (const LoadError&) {
        throw;
    } catch (const std::exception& e) {
        LogHookFailure(component, hook, e.what());
    } catch (...) {
        LogHookFailure(component, hook, "unknown exception");
    }
}

}  // namespace Platform::Detail

/*
 * Keeps a list of named debug options from a provider, runs or sets them by name, and shows them
 * in an ImGui window. Refresh rebuilds _options, and ReadCurrent fills _current beside it, index
 * for index. Run and Choose look an option up, call its callback and leave a message or an error
 * for Draw to show. Draw only notes a click while it walks the list, then acts on it through the
 * same Run and Choose.
 */
#include "platform/window/debug_panel.hpp"

#include <imgui.h>

#include <algorithm>
#include <exception>
#include <utility>

namespace Platform {

namespace {

// A static inside a function is built on first use, so the default can be set even while other
// units' globals are still being initialised.
DebugOptionsProvider& DefaultProvider() {
    static DebugOptionsProvider provider;
    return provider;
}

}  // namespace

void SetDefaultDebugOptionsProvider(DebugOptionsProvider provider) {
    DefaultProvider() = std::move(provider);
}

const DebugOptionsProvider& DefaultDebugOptionsProvider() { return DefaultProvider(); }

// The default is read once, here; replacing it later does not reach a panel that already exists.
DebugPanel::DebugPanel(DebugOptionsProvider provider)
    : _provider(provider ? std::move(provider) : DefaultDebugOptionsProvider()) {}

// Gives every option a slot, so that an index into _options is valid in _current too. The slot is
// -1 for commands, for choices without a getter and for those whose getter throws.
void DebugPanel::ReadCurrent() {
    _current.assign(_options.size(), -1);
    for (std::size_t i = 0; i < _options.size(); ++i) {
        const DebugOption& option = _options[i];
        if (option.kind != DebugOption::Kind::Choice || !option.get) continue;
        // Caught per option, so one failing getter does not keep the others from being read.
        try {
            _current[i] = option.get();
        } catch (const std::exception&) {
            _current[i] = -1;
        }
    }
}

void DebugPanel::Toggle() { SetOpen(!_open); }

void DebugPanel::SetOpen(bool open) {
    // Only the step from closed to open lists the options again; opening an open panel keeps its
    // list.
    if (open && !_open) Refresh();
    _open = open;
}

void DebugPanel::Refresh() {
    // Set before the provider runs: if it throws, Options does not call it again on each query or
    // frame, and the next try waits for another Refresh.
    _listed = true;
    _options.clear();
    _error.clear();
    if (_provider) {
        try {
            _options = _provider();
        } catch (const std::exception& e) {
            _error = std::string("cannot list the debug options: ") + e.what();
        }
    }
    // Also needed after a failure, when the list is empty and the old values must go with it.
    ReadCurrent();
}

const std::vector<DebugOption>& DebugPanel::Options() {
    if (!_listed) Refresh();
    return _options;
}

// The first option with the name wins. The pointer leads into _options, so it holds only until the
// next Refresh.
DebugOption* DebugPanel::Find(const std::string& name) {
    Options();
    for (DebugOption& option : _options) {
        if (option.name == name) return &option;
    }
    return nullptr;
}

// An unknown name, a choice and a command without a callback all fail with the same error. A
// callback that throws a standard exception is reported under the command's name.
bool DebugPanel::Run(const std::string& name) {
    DebugOption* option = Find(name);
    if (option == nullptr || option->kind != DebugOption::Kind::Command || !option->run) {
        _error = "no debug command \"" + name + "\"";
        return false;
    }
    try {
        option->run();
        _error.clear();
        _message = name + " done";
        // One command can change what several getters report, so all choices are read again; the
        // list itself is not rebuilt.
        ReadCurrent();
        return true;
    } catch (const std::exception& e) {
        _error = name + ": " + e.what();
        return false;
    }
}

bool DebugPanel::Choose(const std::string& name, int index) {
    DebugOption* option = Find(name);
    if (option == nullptr || option->kind != DebugOption::Kind::Choice || !option->set) {
        _error = "no debug setting \"" + name + "\"";
        return false;
    }
    // With three choices the valid indexes are 0 to 2; -1 or 3 sets the error and the setter is
    // not called.
    if (index < 0 || static_cast<std::size_t>(index) >= option->choices.size()) {
        _error = name + ": no entry " + std::to_string(index);
        return false;
    }
    try {
        option->set(index);
        _error.clear();
        _message = name + " = " + option->choices[static_cast<std::size_t>(index)];
        // The panel then shows what the getter reports, which may differ from the index asked for.
        ReadCurrent();
        return true;
    } catch (const std::exception& e) {
        _error = name + ": " + e.what();
        return false;
    }
}

// Returns -1 for an unknown name as well as for an option without a readable value.
int DebugPanel::Current(const std::string& name) {
    Options();
    for (std::size_t i = 0; i < _options.size(); ++i) {
        if (_options[i].name == name) return _current[i];
    }
    return -1;
}

void DebugPanel::Draw(float scale) {
    if (!_open) return;
    const ImGuiIO& io = ImGui::GetIO();
    // Centred near the top, but only when the window appears, so it stays where the user drags it
    // while open.
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, 40.0f * scale), ImGuiCond_Appearing,
                            ImVec2(0.5f, 0.0f));
    // The width is 340 scaled pixels or what the display leaves after a margin: at scale 1, a
    // display 320 wide gives 304. A height of 0 fits the content.
    ImGui::SetNextWindowSize(ImVec2(std::min(io.DisplaySize.x - 16.0f * scale, 340.0f * scale), 0.0f),
                             ImGuiCond_Appearing);
    ImGui::SetNextWindowBgAlpha(0.92f);
    bool keepOpen = true;
    if (ImGui::Begin("Debug options", &keepOpen,
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse)) {
        Options();
        if (_options.empty()) ImGui::TextDisabled("No debug options in this build.");
        // Groups in the order their first option appears; the general group first.
        std::vector<std::string> categories{""};
        for (const DebugOption& option : _options) {
            if (std::find(categories.begin(), categories.end(), option.category) == categories.end()) {
                categories.push_back(option.category);
            }
        }
        // A click is kept by name, not by pointer, because the Refresh button below may rebuild
        // the list before the click is handled.
        std::string pending;
        int pendingChoice = -1;
        bool pendingIsChoice = false;
        for (const std::string& category : categories) {
            bool any = false;
            for (const DebugOption& option : _options) any = any || option.category == category;
            // The general group is put in the list without a check, so it may have no options.
            if (!any) continue;
            if (!category.empty()) {
                ImGui::Spacing();
                ImGui::TextDisabled("%s", category.c_str());
                ImGui::Separator();
            }
            for (std::size_t index = 0; index < _options.size(); ++index) {
                DebugOption& option = _options[index];
                if (option.category != category) continue;
                ImGui::PushID(option.name.c_str());
                if (option.kind == DebugOption::Kind::Command) {
                    if (ImGui::Button(option.name.c_str(), ImVec2(-1.0f, 0.0f))) pending = option.name;
                } else {
                    const int current = _current[index];
                    // An index of -1, or one past the choices, shows a dash instead of reading
                    // outside the list.
                    const char* preview =
                        current >= 0 && static_cast<std::size_t>(current) < option.choices.size()
                            ? option.choices[static_cast<std::size_t>(current)].c_str()
                            : "-";
                    // A negative width stops that far short of the right edge, which leaves room
                    // for the label ImGui draws after the box.
                    ImGui::SetNextItemWidth(-ImGui::CalcTextSize(option.name.c_str()).x - 12.0f * scale);
                    if (ImGui::BeginCombo(option.name.c_str(), preview)) {
                        for (std::size_t i = 0; i < option.choices.size(); ++i) {
                            const bool selected = static_cast<int>(i) == current;
                            if (ImGui::Selectable(option.choices[i].c_str(), selected)) {
                                pending = option.name;
                                pendingChoice = static_cast<int>(i);
                                pendingIsChoice = true;
                            }
                        }
                        ImGui::EndCombo();
                    }
                }
                ImGui::PopID();
            }
        }
        ImGui::Separator();
        // Stands after the loops, where no reference into _options is in use any more.
        if (ImGui::SmallButton("Refresh")) Refresh();
        ImGui::SameLine();
        ImGui::TextDisabled("` or three fingers: close");
        // An error hides the last success message, which stays stored until a later success
        // replaces it.
        if (!_error.empty()) {
            ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.45f, 0.4f, 1.0f));
            ImGui::TextWrapped("%s", _error.c_str());
            ImGui::PopStyleColor();
        } else if (!_message.empty()) {
            ImGui::TextDisabled("%s", _message.c_str());
        }
        // Run after the loop: a command may change the scene and the option list with it.
        if (!pending.empty()) {
            if (pendingIsChoice) {
                Choose(pending, pendingChoice);
            } else {
                Run(pending);
            }
        }
    }
    // ImGui requires End even when Begin returned false, so it stands outside the condition.
    ImGui::End();
    if (!keepOpen) _open = false;
}

}  // namespace Platform
